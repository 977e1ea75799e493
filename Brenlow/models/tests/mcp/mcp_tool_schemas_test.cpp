// The raster tools' input schemas against their handlers: every verb a
// schema offers is one its handler carries out, and a call that leaves out
// what a handler requires does not validate (Ajv's strict mode, when the
// MCP peers are installed, judges the schemas as a client does).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/models/mcp/WexoMCPTool.h"
#include "Brenlow/models/mcp/mcp_adjust_tools.h"
#include "Brenlow/models/mcp/mcp_channel_tools.h"
#include "Brenlow/models/mcp/mcp_geometry_tools.h"
#include "Brenlow/models/mcp/mcp_paint_tools.h"
#include "Brenlow/models/mcp/mcp_selection_tools.h"
#include "Brenlow/models/mcp/mcp_transform_tools.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

class ToolSchemas : public testing::MCPToolFixture {
 protected:
  // Answers a tool's input schema from the catalogue. An unknown name is reported but does not
  // stop the test, so a reference must still be returned; `none` is static so that it stays valid
  // after the call.
  const json& schema(const std::string& tool) {
    const WexoMCPTool* found = WexoMCPTool::named(WexoMCPTool::catalog(), tool);
    EXPECT_NE(found, nullptr) << tool;
    static const json none = json::object();
    return found ? found->inputSchema : none;
  }
};

TEST_F(ToolSchemas, every_verb_a_schema_offers_is_one_its_handler_carries_out) {
  using Handler = std::function<json(const json&)>;
  // Each row names the member that carries the tool's verb, since the tools differ: `op`, `id`,
  // `target` or `action`. The handlers are wrapped to one signature, as mcp_select_tool takes no
  // window.
  const struct {
    const char* tool;
    const char* verb;
    Handler handler;
  } tools[] = {
      {"bq_adjust", "op", [this](const json& a) { return mcp_adjust_tool(*model, a, window); }},
      {"bq_filter", "id", [this](const json& a) { return mcp_filter_tool(*model, a, window); }},
      {"bq_mode", "target", [this](const json& a) { return mcp_mode_tool(*model, a, window); }},
      {"bq_rotate_flip", "action", [this](const json& a) { return mcp_rotate_flip_tool(*model, a, window); }},
      {"bq_transform", "action", [this](const json& a) { return mcp_transform_tool(*model, a, window); }},
      {"bq_channels", "action", [this](const json& a) { return mcp_channels_tool(*model, a, window); }},
      {"bq_clipboard", "action", [this](const json& a) { return mcp_clipboard_tool(*model, a, window); }},
      {"bq_select", "action", [this](const json& a) { return mcp_select_tool(*model, a); }},
  };
  for (const auto& t : tools) {
    const json& offered = schema(t.tool)["properties"][t.verb];
    // Without this an empty enum would pass, because the loop over the verbs would check nothing.
    ASSERT_TRUE(offered.contains("enum") && offered["enum"].is_array() && !offered["enum"].empty())
        << t.tool << "." << t.verb << " lists no verbs: " << offered.dump();
    // The refusal of a verb the handler does not know, with the verb in it.
    const json refused = t.handler({{t.verb, "no_such_verb"}});
    ASSERT_EQ(refused.value("ok", true), false) << t.tool;
    const std::string unknown = refused.value("error", std::string());
    for (const json& verb : offered["enum"]) {
      std::string not_known = unknown;
      // Puts the offered verb where the made-up one stood, 12 characters long, which gives the
      // sentence the handler would answer if it did not know this verb. For "expand",
      // 'no_such_verb' in the text becomes 'expand'. A refusal that does not quote the verb is
      // compared unchanged.
      if (const std::size_t at = not_known.find("no_such_verb"); at != std::string::npos) {
        not_known.replace(at, 12, verb.get<std::string>());
      }
      // The verb is sent with no other member, so a refusal for something missing is fine; only
      // the unknown-verb sentence fails. A verb that succeeds may change the document, and the
      // later ones run on what it left.
      const json reply = t.handler({{t.verb, verb}});
      EXPECT_NE(reply.value("error", std::string()), not_known) << t.tool << " " << verb;
    }
  }
  // The filters a call may name are the catalogue's, all of them.
  std::set<std::string> offered, catalogue;
  // Comparing sets catches a filter missing on either side, while order does not matter.
  for (const json& id : schema("bq_filter")["properties"]["id"]["enum"]) offered.insert(id.get<std::string>());
  for (const auto& spec : skiabridge::FiltersJob::filterRegistry()) catalogue.insert(spec.id);
  EXPECT_EQ(offered, catalogue);
}

// What the handlers refuse for a missing member, the schemas refuse too;
// the calls beside them, which the handlers take, validate.
TEST_F(ToolSchemas, calls_a_strict_validator_accepts_are_those_the_handlers_take) {
  const std::filesystem::path peers = "/usr/local/lib/korvi-peers";
  // The check needs both the node program and the Ajv package; with either absent the test is
  // skipped, not failed.
  if (!korvi::testing::program_on_path("node") || !std::filesystem::exists(peers / "node_modules/ajv")) {
    GTEST_SKIP() << "Ajv is not installed (scripts/install-deps)";
  }
  // Several rows come in pairs that differ in what decides the verdict. `levels` may be a list of
  // nine numbers for color_balance or a single number for posterize, an effect may be 1 or true
  // but not "on", and contracting by 0 is refused.
  const struct {
    const char* tool;
    json args;
    bool valid;
  } calls[] = {
      {"bq_text", {{"text", "Hi"}}, false},
      {"bq_text", {{"action", "create"}, {"x", 1}, {"y", 2}}, false},
      {"bq_text", {{"text", "Hi"}, {"x", 1}, {"y", 2}}, true},
      {"bq_text", {{"action", "edit"}, {"id", 3}, {"size", 20}}, true},
      {"bq_calculate", json::object(), false},
      {"bq_calculate", {{"action", "run"}, {"scale", 1000}}, false},
      {"bq_calculate", {{"op", "multiply"}}, true},
      {"bq_calculate", {{"action", "list_sources"}}, true},
      {"bq_mode", json::object(), false},
      {"bq_mode", {{"bits_per_channel", 16}}, true},
      {"bq_adjust", {{"op", "sepia"}}, false},
      {"bq_adjust", {{"op", "color_balance"}, {"levels", {1, 2, 3, 0, 0, 0, 0, 0, 0}}}, true},
      {"bq_adjust", {{"op", "posterize"}, {"levels", 4}}, true},
      {"bq_layer_effects", {{"action", "set"}, {"effects", {{"ds", 1}, {"st", true}}}}, true},
      {"bq_layer_effects", {{"action", "set"}, {"effects", {{"ds", "on"}}}}, false},
      {"bq_filter", {{"id", "gaussian_blur"}, {"args", {{"radius", 2}}}}, true},
      {"bq_filter", {{"id", "blurry"}}, false},
      {"bq_select", {{"action", "expand"}, {"by", 3}}, true},
      {"bq_select", {{"action", "contract"}, {"by", 0}}, false},
      {"bq_export", {{"path", "out.tif"}, {"compression", "zip"}}, true},
      {"bq_export", {{"path", "out.tif"}, {"compression", "rle"}}, false},
  };
  korvi::testing::TempDir dir;
  json asked = json::array();
  // The braces make a two-element array of tool name and arguments, which the script takes apart
  // as `[t, a]`.
  for (const auto& c : calls) asked.push_back({c.tool, c.args});
  std::ofstream(dir / "calls.json") << asked.dump();
  // The script lies in the temp folder, so it resolves Ajv from the peers folder through
  // createRequire. Each schema is compiled in its own try, so the error list names every schema
  // that fails. The .cjs ending makes node accept `require`.
  std::ofstream(dir / "check.cjs")
      << "const path = require('path'); const { createRequire } = require('module');\n"
         "const peers = createRequire(path.join(process.argv[2], 'package.json')); const Ajv = peers('ajv');\n"
         "const fs = require('fs'); const tools = {};\n"
         "for (const t of JSON.parse(fs.readFileSync(process.argv[3], 'utf8')).tools) tools[t.name] = t.input_schema;\n"
         "const ajv = new Ajv({ strict: true }); const errors = [];\n"
         "for (const name in tools) { try { ajv.compile(tools[name]); } catch (e) { errors.push(name + ': ' + e.message); } }\n"
         "const calls = JSON.parse(fs.readFileSync(process.argv[4], 'utf8'));\n"
         "process.stdout.write(JSON.stringify({ errors: errors, valid: calls.map(([t, a]) => ajv.validate(tools[t], a)) }));\n";
  std::string output;
  // The order of the arguments is fixed by the script: argv[2] is the peers folder, argv[3] the
  // tool catalogue and argv[4] the calls.
  ASSERT_TRUE(korvi::testing::run_program_output({"node", (dir / "check.cjs").string(), peers.string(),
                                                  WexoMCPTool::catalogFile().string(), (dir / "calls.json").string()},
                                                 &output))
      << output;
  // With exceptions turned off, output that is not JSON gives a discarded value, so the next check
  // fails and prints the raw output.
  const json seen = json::parse(output, nullptr, false);
  ASSERT_TRUE(seen.is_object()) << output;
  EXPECT_EQ(seen["errors"], json::array());
  // The verdicts carry no names and are matched to the calls by position, so the counts must agree
  // before the loop indexes them.
  ASSERT_EQ(seen["valid"].size(), std::size(calls));
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    EXPECT_EQ(seen["valid"][i], calls[i].valid) << calls[i].tool << " " << calls[i].args.dump();
  }
}

}  // namespace
}  // namespace brenlow

// Every raster tool's smallest call its schema takes, one for each verb the
// schema lists, through a window's dispatcher: the tool carries it out or
// refuses it for the document's state, never for a member the schema did
// not ask for. The calls are made from the schemas as a client makes them:
// the required members, then what each "if" asks for in its "then".

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoMCPToolRoads.h"
#include "Brenlow/models/mcp/WexoMCPTool.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/main_queue.h"
#include "testing/temp_dir.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

void fill(const json& root, const json& clause, json& args);

// A member's value in the smallest call: the first a schema allows.
json sample(const json& root, const json& property) {
  if (property.contains("$ref")) {
    const std::string ref = property["$ref"].get<std::string>();
    const std::string prefix = "#/properties/";
    if (ref.rfind(prefix, 0) == 0) return sample(root, root["properties"][ref.substr(prefix.size())]);
  }
  if (property.contains("const")) return property["const"];
  if (property.contains("enum")) return property["enum"][0];
  if (property.contains("anyOf")) return sample(root, property["anyOf"][0]);
  const json type = property.contains("type") ? property["type"] : json("string");
  const std::string kind = type.is_array() ? type[0].get<std::string>() : type.get<std::string>();
  if (kind == "integer" || kind == "number") {
    const double least = property.contains("minimum") ? property["minimum"].get<double>() : 1;
    return kind == "integer" ? json(std::int64_t(least)) : json(least);
  }
  if (kind == "boolean") return false;
  if (kind == "object") {
    json members = json::object();
    fill(property, property, members);
    return members;
  }
  if (kind == "array") {
    json items = json::array();
    const std::size_t count = property.value("minItems", std::size_t(0));
    for (std::size_t i = 0; i < count; ++i) items.push_back(sample(root, property.value("items", json::object())));
    return items;
  }
  return "x";
}

// Whether `args` meets an "if": its required members and their const or enum.
bool meets(const json& condition, const json& args) {
  for (const json& key : condition.value("required", json::array())) {
    if (!args.contains(key.get<std::string>())) return false;
  }
  const json properties = condition.value("properties", json::object());
  for (const auto& [key, rule] : properties.items()) {
    if (!args.contains(key)) continue;
    if (rule.contains("const") && args[key] != rule["const"]) return false;
    if (rule.contains("enum") && std::find(rule["enum"].begin(), rule["enum"].end(), args[key]) == rule["enum"].end()) {
      return false;
    }
  }
  return true;
}

// A file a call names: inside the folder the test lets the tools write to.
std::string g_folder;

// The required members of `clause` that `args` lacks, filled in (of an
// "anyOf", the first choice's).
void fill(const json& root, const json& clause, json& args) {
  if (clause.contains("anyOf")) fill(root, clause["anyOf"][0], args);
  for (const json& key : clause.value("required", json::array())) {
    const std::string name = key.get<std::string>();
    if (args.contains(name)) continue;
    const json& own = clause.contains("properties") && clause["properties"].contains(name) ? clause["properties"][name]
                                                                                          : root["properties"][name];
    args[name] = name == "path" ? json(g_folder + "/x") : sample(root, own);
  }
}

json smallest_call(const json& schema, json args) {
  fill(schema, schema, args);
  std::vector<json> conditions{schema};
  for (const json& part : schema.value("allOf", json::array())) conditions.push_back(part);
  for (int round = 0; round < 4; ++round) {
    for (const json& c : conditions) {
      if (!c.contains("if")) continue;
      if (meets(c["if"], args)) {
        if (c.contains("then")) fill(schema, c["then"], args);
      } else if (c.contains("else")) {
        fill(schema, c["else"], args);
      }
    }
  }
  return args;
}

// Whether every object member of `args` has the members its schema asks
// for at least; a schema that names none of them leaves no smallest call.
bool makeable(const json& schema, const json& args) {
  for (const auto& [key, value] : args.items()) {
    const json& own = schema["properties"].contains(key) ? schema["properties"][key] : json::object();
    if (value.is_object() && value.size() < own.value("minProperties", std::size_t(0))) return false;
  }
  return true;
}

// The member a tool's calls choose what it does by: its verb.
std::string verb_of(const json& schema) {
  for (const char* verb : {"action", "op", "id", "target"}) {
    const json& p = schema.value("properties", json::object());
    if (p.contains(verb) && p[verb].contains("enum")) return verb;
  }
  return {};
}

class MinimalCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    platform::drain_main_queue();
    controller_ = std::make_shared<WexoDocManager>();
    controller_->view().set_settings_source([] { return utilities::CRSettings{}; });
  }
  void TearDown() override {
    controller_.reset();
    platform::drain_main_queue();
  }
  void open_document() {
    std::string error;
    ASSERT_TRUE(
        controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(16, 12, 72, 3, 1, 0xFFFFFF, &error))
        << error;
  }
  std::shared_ptr<WexoDocManager> controller_;
};

TEST_F(MinimalCalls, every_raster_tools_smallest_call_is_carried_out_or_refused_for_the_document) {
  // Not the window's dispatcher's, or not to be made here.
  const std::set<std::string> elsewhere = {
      "svg_guide", "run_script", "script_document_summary",   // the server's own
      "bq_new_document", "bq_open", "bq_run_script",         // the raster entry's own
      "bq_print",                                            // the system's printer
      "bq_close",                                            // ends the document the rest work on
      "bq_ai_isolate_background", "bq_depth_map",            // the image server
  };
  // A refusal that names a member the call lacks, or one it gave as the
  // schema's smallest value allows.
  const std::regex missing(R"(`\w+`.*(is|are) required|`\w+` (must be|needs)|(\w+, )*\w+ and \w+ are required)");
  korvi::testing::TempDir folder;
  g_folder = folder.path().string();
  std::set<std::string> walked;
  for (const WexoMCPTool& tool : WexoMCPTool::catalog()) {
    if (elsewhere.count(tool.name) > 0) continue;
    const json& schema = tool.inputSchema;
    const std::string verb = verb_of(schema);
    std::vector<json> calls;
    if (verb.empty()) {
      calls.push_back(smallest_call(schema, json::object()));
    } else {
      for (const json& value : schema["properties"][verb]["enum"]) calls.push_back(smallest_call(schema, {{verb, value}}));
    }
    for (const json& args : calls) {
      if (!makeable(schema, args)) continue;
      open_document();
      const json reply = controller_->roads().mcp_tool_roads().dispatch(tool.name, args);
      platform::drain_main_queue();
      walked.insert(tool.name);
      if (reply.value("ok", true)) continue;
      const std::string error = reply.value("error", std::string());
      EXPECT_FALSE(std::regex_search(error, missing)) << tool.name << " " << args.dump() << ": " << error;
    }
  }
  EXPECT_EQ(walked.count("bq_channels"), 1u);
}

}  // namespace
}  // namespace brenlow

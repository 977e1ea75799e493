// The agent's tool table and its renderings, the result and summary texts,
// and every tool body run on a small vector document through the window's
// engine: each call one undo step, the selection kept between calls, bounds
// in SVG user units with the groups' transforms applied.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/WexoAITool.h"
#include "Brenlow/models/engine/WexoSkiaAIConsoleEngine.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/scripts/WexoScriptsVM.h"
#include "Brenlow/models/tests/ai/ai_tool_document.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/WexoSkiaScripting.h"
#include "packages/utilities/app-support/secret_store.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "korvi_build_paths.h"
#include "testing/temp_dir.h"

namespace {

using namespace brenlow::ai;
using json = nlohmann::json;
namespace fs = std::filesystem;

TEST(AITools, table_holds_the_26_tools_in_order_with_their_provider_forms) {
  // The position of a name matters as well as its presence, because the checks further down pick
  // tools by index: 1 is svg_list_elements, 5 svg_create_shape, 7 svg_create_path, 15
  // svg_set_gradient and 22 svg_list_scripts.
  const std::vector<std::string> names = {
      "svg_get_document",   "svg_list_elements", "svg_import",         "svg_set_canvas_size",    "svg_undo",
      "svg_create_shape",   "svg_create_shape_ex", "svg_create_path",  "svg_create_text",        "svg_select",
      "svg_edit_selected",  "svg_transform_selected", "svg_align_selected", "svg_distribute",    "svg_set_style",
      "svg_set_gradient",   "svg_set_pattern",   "svg_text_style",     "svg_pathfinder",         "svg_modify_path",
      "svg_drop_shadow",    "svg_layers",        "svg_list_scripts",   "svg_read_script",        "svg_save_script",
      "svg_run_jsx"};
  std::vector<std::string> seen;
  for (const WexoAITool& t : WexoAITool::all()) {
    seen.push_back(t.name);
    const bool native = t.name == "svg_list_scripts" || t.name == "svg_read_script" || t.name == "svg_save_script";
    EXPECT_EQ(t.native, native) << t.name;
    // The fields of a table row have to agree. A script body exists exactly when some window runs
    // the tool as a script or the row names a body operation, and a command exists exactly when
    // some window sends the tool to the engine. A new row that sets a road without its counterpart
    // fails here.
    const bool scripted =
        t.in_vector == WexoAIToolRoad::script || t.in_raster == WexoAIToolRoad::script || !t.body_op.empty();
    EXPECT_EQ(t.body.empty(), !scripted) << t.name;
    EXPECT_EQ(t.command != nullptr, t.in_vector == WexoAIToolRoad::engine || t.in_raster == WexoAIToolRoad::engine)
        << t.name;
    // A summary that promises the tool everywhere answers in both windows.
    EXPECT_EQ(t.summary.find("Works in vector windows") != std::string::npos,
              t.in_raster == WexoAIToolRoad::vector_only)
        << t.name;
    EXPECT_EQ(t.schema["type"], "object") << t.name;
  }
  EXPECT_EQ(seen, names);

  // A tool without arguments still carries an object schema with empty properties. The Anthropic
  // form passes it on as it is, while the Gemini form leaves out the parameters key altogether, as
  // checked for tools 1 and 22.
  const json empty = {{"type", "object"}, {"properties", json::object()}};
  EXPECT_EQ(WexoAITool::find("svg_list_elements")->schema, empty);
  EXPECT_EQ(WexoAITool::find("svg_list_scripts")->schema, empty);
  // Nothing is required of svg_select because a call without arguments is valid: it reports the
  // current selection.
  EXPECT_FALSE(WexoAITool::find("svg_select")->schema.contains("required"));
  EXPECT_EQ(WexoAITool::find("svg_select")->schema["properties"]["ids"]["items"], json({{"type", "string"}}));

  const json anthropic = WexoAITool::anthropicTools();
  const json chat = WexoAITool::openAIChatTools();
  const json responses = WexoAITool::openAIResponsesTools();
  const json gemini = WexoAITool::geminiFunctionDeclarations();
  // The size is a fatal check since the lines after it index into the array.
  ASSERT_EQ(anthropic.size(), 26u);
  EXPECT_EQ(anthropic[1], json({{"name", "svg_list_elements"},
                                {"description", WexoAITool::all()[1].summary},
                                {"input_schema", empty}}));
  // Both OpenAI forms carry the schema unchanged and differ in where it sits: the chat form nests
  // it under "function", the responses form has it at the top level.
  EXPECT_EQ(chat[7]["function"]["parameters"], WexoAITool::all()[7].schema);
  EXPECT_EQ(responses[7]["parameters"], WexoAITool::all()[7].schema);
  EXPECT_EQ(responses[7]["type"], "function");
  EXPECT_FALSE(gemini[1].contains("parameters"));
  EXPECT_FALSE(gemini[22].contains("parameters"));
  // Gemini's type names are upper case, and the conversion has to reach down through the array
  // into the properties of its items. Lists such as required and enum hold plain values and keep
  // their spelling.
  const json stops = gemini[15]["parameters"]["properties"]["stops"];
  EXPECT_EQ(stops["type"], "ARRAY");
  EXPECT_EQ(stops["items"]["type"], "OBJECT");
  EXPECT_EQ(stops["items"]["properties"]["offset"]["type"], "NUMBER");
  EXPECT_EQ(stops["items"]["properties"]["color"]["type"], "STRING");
  EXPECT_EQ(stops["items"]["required"], json({"offset", "color"}));
  EXPECT_EQ(gemini[5]["parameters"]["properties"]["kind"]["enum"], json({"rect", "ellipse", "circle", "line"}));
}

TEST(AITools, summaries_results_and_error_flags_read_as_the_loops_show_them) {
  EXPECT_EQ(WexoAITool::argsSummary(json::object(), 160), "{}");
  // The keys come out sorted, whatever order they were written in, because the JSON library keeps
  // objects ordered by key.
  EXPECT_EQ(WexoAITool::argsSummary({{"b", 1}, {"a", "x"}}, 160), "{a:\"x\", b:1}");
  const std::string long_text(61, 'q');
  // One long value is shortened on its own, well before the limit of 160 matters. The opening
  // quote and 56 letters stay, 57 characters in all, and the ellipsis replaces the rest together
  // with the closing quote.
  EXPECT_EQ(WexoAITool::argsSummary({{"t", long_text}}, 160), "{t:\"" + std::string(56, 'q') + "\u2026}");
  // No value here is long enough to be cut alone, since the longest takes 52 characters with its
  // quotes, but together they would make 214. The summary is cut as a whole: 159 characters, the
  // ellipsis as the 160th, and then the closing brace, which makes 161.
  const std::string summary = WexoAITool::argsSummary({{"a", std::string(50, 'x')}, {"b", std::string(50, 'y')},
                                                       {"c", std::string(50, 'z')}, {"d", std::string(40, 'w')}},
                                                      160);
  EXPECT_EQ(utilities::user_character_count(summary), 161u);
  EXPECT_TRUE(summary.ends_with("\u2026}"));
  EXPECT_EQ(WexoAITool::argsSummary({{"e", "\U0001F3A8 caf\u00e9"}, {"n", json::array({1, 2})}}, 160),
            "{e:\"\U0001F3A8 caf\u00e9\", n:[1,2]}");

  // Only a JSON object whose "ok" is the boolean false is an error. The string "false", a missing
  // key, text that is not JSON and an object inside an array all count as ordinary results.
  struct Case {
    const char* text;
    bool error;
  };
  for (const Case& c : std::vector<Case>{{R"({"ok":false,"error":"x"})", true},
                                         {R"({"ok":"false"})", false},
                                         {R"({"output":"…"})", false},
                                         {"not json", false},
                                         {R"([{"ok":false}])", false}}) {
    EXPECT_EQ(WexoAITool::resultIsError(c.text), c.error) << c.text;
  }
  EXPECT_EQ(WexoAITool::errorJSON("a \"b\""), R"({"error":"a \"b\"","ok":false})");
}

// A tool engine that runs nothing: the dispatcher's own answers.
class NoScripts final : public WexoAIConsoleEngine {
 public:
  std::optional<std::string> document_svg() override { return std::nullopt; }
  void import_svg(std::string_view) override {}
  void set_svg_string(std::string_view) override {}
  // Notes the script, checks that the dispatcher asks for its 45 second limit, and answers with
  // whatever the test put into next.
  WexoAIToolScriptRun run_tool_script(const std::string& script, double seconds, const std::string&) override {
    scripts.push_back(script);
    EXPECT_EQ(seconds, 45);
    return next;
  }
  std::vector<std::string> scripts;
  WexoAIToolScriptRun next;
};

TEST(AITools, dispatcher_answers_every_failure_as_a_result) {
  NoScripts engine;
  EXPECT_EQ(WexoAITool::run("svg_fly", json::object(), engine), WexoAITool::errorJSON("unknown tool: svg_fly"));
  // A missing, an empty and a non-string code get the same answer, and the empty script list
  // afterwards shows that the arguments are checked before the engine is asked to run anything.
  for (const json& args : {json::object(), json{{"code", ""}}, json{{"code", 3}}})
    EXPECT_EQ(WexoAITool::run("svg_run_jsx", args, engine), WexoAITool::errorJSON("code is required"));
  EXPECT_TRUE(engine.scripts.empty());

  engine.next.timed_out = true;
  EXPECT_EQ(WexoAITool::run("svg_list_elements", json::object(), engine),
            WexoAITool::errorJSON("tool call timed out after 45s"));
  // The canned run is reset between cases; a timeout flag left over from the case before could
  // hide the answer under test.
  engine.next = {};
  engine.next.error = "no webview";
  EXPECT_EQ(WexoAITool::run("svg_select", json::object(), engine), WexoAITool::errorJSON("no webview"));
  engine.next = {};
  // A run that printed something but returned no value is still a result, and the printed text
  // becomes its content.
  engine.next.output = "printed";
  EXPECT_EQ(WexoAITool::run("svg_select", json::object(), engine), R"({"output":"printed"})");
  // The native tools need a library the window does not have here.
  EXPECT_TRUE(WexoAITool::resultIsError(WexoAITool::run("svg_list_scripts", json::object(), engine)));
}

class AIToolBodies : public AIToolDocument {};

TEST_F(AIToolBodies, creation_tools_make_one_undo_step_each_with_the_designed_attributes) {
  struct Case {
    const char* tool;
    json args;
    std::vector<std::string> markup;  // each must appear in the document
  };
  // The cases show the defaults the tools fill in. For a circle x and y are the corner of its box,
  // so 0 plus the radius 10 puts the centre at 10, and it is written as an ellipse. A line without
  // an end runs 100 to the right, from 5 to 105, at the same height. A path is unfilled unless
  // told otherwise, and text has its markup characters escaped.
  const std::vector<Case> cases = {
      {"svg_create_shape", {{"kind", "circle"}, {"x", 0}, {"y", 0}, {"radius", 10}},
       {"<ellipse", "cx=\"10\"", "cy=\"10\"", "rx=\"10\"", "ry=\"10\"", "fill=\"#000000\""}},
      {"svg_create_shape", {{"kind", "line"}, {"x", 5}, {"y", 6}}, {"x2=\"105\"", "y2=\"6\"", "stroke=\"#000000\""}},
      {"svg_create_path", {{"d", "M 10 10 C 40 0, 60 20, 90 10 Z"}, {"stroke_width", 2}},
       {"d=\"M 10 10 C 40 0, 60 20, 90 10 Z\"", "fill=\"none\"", "stroke-width=\"2\""}},
      {"svg_create_text", {{"text", "caf\u00e9 \u2615\U0001F3A8 <b>&"}, {"x", 1}, {"y", 2}, {"anchor", "middle"}},
       {"caf\u00e9 \u2615\U0001F3A8 &lt;b&gt;&amp;", "font-family=\"Helvetica\"", "text-anchor=\"middle\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const std::size_t before = steps();
    const json r = call(c.tool, c.args);
    EXPECT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["engine"], "native");
    ASSERT_TRUE(r["id"].is_string());
    EXPECT_FALSE(r["id"].get<std::string>().empty());
    // The count shows that a call leaves one step however many attributes it sets, and the label
    // shows that the step belongs to this tool.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(engine->undoStackLabels().back(), std::string("AI: ") + c.tool);
    const std::string doc = document();
    for (const std::string& m : c.markup) EXPECT_NE(doc.find(m), std::string::npos) << m << "\n" << doc;
  }
}

TEST_F(AIToolBodies, the_selection_a_tool_sets_is_what_the_next_tools_act_on) {
  // An id that is not in the document is dropped without an error, so the answer lists what was
  // really selected.
  json r = call("svg_select", {{"ids", {"a", "missing"}}});
  EXPECT_EQ(r["ids"], json({"a"}));
  EXPECT_EQ(r["count"], 1);
  EXPECT_EQ(call("svg_select", json::object())["ids"], json({"a"})) << "reporting changes nothing";

  const std::size_t before = steps();
  // Four properties in one call must still make a single undo step, although blur needs a filter
  // in the markup besides the plain attributes.
  r = call("svg_set_style", {{"fill", "#00ff00"}, {"stroke_dasharray", "4,2"}, {"blur", 3}, {"blend_mode", "multiply"}});
  EXPECT_EQ(r, json({{"ok", true}, {"styled", 1}, {"engine", "native"}}));
  EXPECT_EQ(engine->undoStackLabels().back(), "AI: svg_set_style");
  EXPECT_NE(document().find("stdDeviation=\"3\""), std::string::npos) << document();
  EXPECT_NE(document().find("multiply"), std::string::npos) << document();
  EXPECT_EQ(steps(), before + 1);
  EXPECT_NE(document().find("fill=\"#00ff00\""), std::string::npos);

  // The rectangle starts as 10, 10 to 30, 30, so moving by 5 and 7 gives 15, 17 to 35, 37.
  r = call("svg_transform_selected", {{"dx", 5}, {"dy", 7}});
  EXPECT_EQ(r["transformed"], 1);
  json listed = call("svg_list_elements", json::object());
  EXPECT_EQ(element(listed, "a")["bounds"], json({15, 17, 35, 37})) << "y grows down, as the model is told";

  // The centre is (25, 27). Doubling the width of 20 puts the sides 20 away from it, at 5 and 45,
  // and the height stays because a missing scale_y leaves that axis alone.
  r = call("svg_transform_selected", {{"scale_x", 2}});
  listed = call("svg_list_elements", json::object());
  EXPECT_EQ(element(listed, "a")["bounds"], json({5, 17, 45, 37})) << "about the centre, 200 % by 100 %";

  r = call("svg_set_gradient", {{"stops", {{{"offset", 0}, {"color", "#123456"}}, {{"offset", 1}, {"color", "red"}}}}});
  EXPECT_EQ(r["degraded"], false);
  EXPECT_EQ(r["applied"], 1);
  EXPECT_NE(document().find("<linearGradient"), std::string::npos) << "a gradient, not the first stop's flat colour";

  EXPECT_EQ(call("svg_select", {{"mode", "none"}})["count"], 0);
  EXPECT_EQ(call("svg_set_style", {{"fill", "blue"}})["error"], "nothing selected");
  // The count is two and not three, because the group and the rectangle inside it are not both
  // counted.
  EXPECT_EQ(call("svg_select", {{"mode", "all"}})["count"], 2);
  EXPECT_EQ(call("svg_edit_selected", {{"op", "delete"}})["deleted"], 2);
  EXPECT_EQ(document().find("id=\"a\""), std::string::npos);
}

TEST_F(AIToolBodies, listed_bounds_apply_the_transforms_of_the_element_and_its_groups) {
  const json listed = call("svg_list_elements", json::object());
  EXPECT_EQ(listed["count"], listed["elements"].size());
  // The rectangle is 10 by 5. Its own scale makes it 20 by 10, and the group's translation then
  // moves it to 100, 50, so it ends at 120, 60. The scale has to be applied before the
  // translation. The group has the same box because this is its only child.
  EXPECT_EQ(element(listed, "b")["bounds"], json({100, 50, 120, 60}));
  EXPECT_EQ(element(listed, "grp")["bounds"], json({100, 50, 120, 60}));
  EXPECT_EQ(element(listed, "grp")["kind"], "group");
  EXPECT_EQ(element(listed, "a")["fill"], "#ff0000");
  EXPECT_TRUE(element(listed, "a")["stroke"].is_null());
}

TEST_F(AIToolBodies, tools_a_raster_documents_paths_lack_say_so_in_one_sentence_and_change_nothing) {
  auto raster = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(raster->files().newDocumentWithWidth(120, 80, 72, 3, 1, 0xFFFFFF, &error)) << error;
  ASSERT_TRUE(raster->pathsJob().scene()) << "a new document has its paths overlay";
  // The console engine is given the vector engine as well as the raster document, so a tool sent
  // down the wrong road would have something to change, and the comparison at the end would show
  // it.
  brenlow::WexoSkiaAIConsoleEngine overlay(engine, raster);
  // A path is drawn first so that the overlay is not empty: a refused tool that acted anyway would
  // have an object to alter.
  ASSERT_EQ(json::parse(WexoAITool::run("svg_create_path", {{"d", "M 1 1 L 50 40 Z"}}, overlay))["ok"], true);
  const std::string before = raster->pathsJob().aiContextSVG();
  const std::string vector_before = document();
  const std::vector<std::pair<const char*, json>> cases = {
      {"svg_get_document", json::object()},
      {"svg_import", {{"svg", "<svg/>"}}},
      {"svg_set_canvas_size", {{"width", 5}, {"height", 5}}},
      {"svg_undo", {{"action", "undo"}}},
      {"svg_create_shape_ex", {{"kind", "star"}, {"x", 1}, {"y", 1}, {"radius", 4}}},
      {"svg_align_selected", {{"mode", "left"}}},
      {"svg_distribute", {{"type", "hl"}}},
      {"svg_text_style", {{"bold", true}}},
      {"svg_pathfinder", {{"op", "unite"}}},
      {"svg_modify_path", {{"op", "smooth"}}},
      {"svg_drop_shadow", json::object()},
      {"svg_layers", {{"op", "list"}}},
      {"svg_edit_selected", {{"op", "group"}}}};
  for (const auto& [tool, args] : cases) {
    const json r = json::parse(WexoAITool::run(tool, args, overlay));
    // Of svg_edit_selected only the grouping is refused here, so the sentence names the operation
    // too; the other entries are refused as whole tools.
    const std::string what = tool == std::string("svg_edit_selected") ? "svg_edit_selected group" : tool;
    EXPECT_EQ(r, json({{"ok", false}, {"error", what + " works in vector windows; this is a raster document."}}));
  }
  EXPECT_EQ(raster->pathsJob().aiContextSVG(), before);
  EXPECT_EQ(document(), vector_before) << "the vector engine beside the overlay is not reached";

  // The flat style is drawn; the effects are said to need a vector window.
  ASSERT_EQ(json::parse(WexoAITool::run("svg_select", {{"mode", "all"}}, overlay))["count"], 1);
  // A call that is only partly possible is not refused: the fill is applied and counted, and the
  // part that was left out comes back as a warning beside the normal result.
  const json styled = json::parse(WexoAITool::run("svg_set_style", {{"fill", "#0000ff"}, {"blur", 2}}, overlay));
  EXPECT_EQ(styled["styled"], 1) << styled.dump();
  EXPECT_EQ(styled["warning"], "blur and blend_mode work in vector windows; this is a raster document.");
  const std::string overlay_after = raster->pathsJob().aiContextSVG();
  EXPECT_NE(overlay_after.find("#0000ff"), std::string::npos) << overlay_after;
  EXPECT_EQ(overlay_after.find("stdDeviation"), std::string::npos) << overlay_after;
}

TEST_F(AIToolBodies, raw_scripts_run_only_with_the_setting_and_runs_stop_at_their_limit) {
  // SetUp removed the setting, so this first call meets it switched off. The error must name the
  // setting, which tells the reader what to turn on.
  json r = call("svg_run_jsx", {{"code", "1 + 1"}});
  EXPECT_EQ(r["ok"], false);
  EXPECT_NE(r["error"].get<std::string>().find("WexoAIRawScripts"), std::string::npos);
  platform::UserDefaults::shared().set(WexoAITool::kRawScriptsKey, true);
  r = call("svg_run_jsx", {{"code", "$.writeln('hi'); 1 + 1"}});
  // The value is that of the script's last expression, given as text, and what it printed is kept
  // apart from it.
  EXPECT_EQ(r, json({{"value", "2"}, {"output", "hi"}}));

  // A run past its limit is stopped and leaves no trace, and no dialog
  // host reaches a tool script.
  const std::string before = document();
  // The script draws a rectangle before it enters the endless loop, so the unchanged document
  // shows that an edit already made is taken back when the time runs out.
  const WexoAIToolScriptRun stopped = tools->run_tool_script(
      "app.activeDocument.pathItems.rectangle(0, 0, 5, 5); typeof __Wexo_host + (function(){ while (true) {} })()",
      0.3, "AI: loop");
  EXPECT_TRUE(stopped.timed_out);
  EXPECT_EQ(document(), before);
  // In JavaScript, typeof gives "undefined" for a name that was not declared instead of throwing,
  // so the script can report both hosts as absent.
  const WexoAIToolScriptRun hosts = tools->run_tool_script("typeof __Wexo_host + ',' + typeof __PS_host", 5, "AI: x");
  EXPECT_EQ(hosts.value, "undefined,undefined");
}

TEST_F(AIToolBodies, arguments_reach_the_body_unchanged_in_both_decoders) {
  // The text mixes accents, a character outside the basic plane, quotes, a backslash and Chinese,
  // which are the places where wrong escaping or byte-wise decoding would show.
  const json args = {{"text", "\u00e0\u00e9\u00ee \U0001F600 \"q\" \\ \u4e2d"}, {"n", 1.5}};
  const std::string echo = "R = { ok: true, text: A.text, n: A.n };";
  // The wrapper hands the arguments to the body as A and takes the result from R, which comes back
  // as JSON text in the run's value.
  WexoAIToolScriptRun run = tools->run_tool_script(WexoAITool::wrapScript(echo, args), 5, "AI: echo");
  ASSERT_TRUE(run.value) << run.error.value_or("");
  json out = json::parse(*run.value);
  EXPECT_EQ(out["text"], args["text"]);
  EXPECT_EQ(out["n"], 1.5);
  // With an atob of the context's own (written here in the script).
  const std::string atob =
      "var atob = function (s) { var abc = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/', o = '',"
      " b = 0, n = 0; for (var i = 0; i < s.length; i++) { var v = abc.indexOf(s.charAt(i)); if (v < 0) continue;"
      " b = (b << 6) | v; n += 6; if (n >= 8) { n -= 8; o += String.fromCharCode((b >> n) & 255); } } return o; };\n";
  // This atob returns one character for each byte. For "TW" the values 19 and 22 make 1238, and
  // shifting out the 4 spare bits leaves 77, the letter M. Padding signs are not in its alphabet
  // and are skipped. Text beyond ASCII must therefore still come out whole after such a byte
  // string.
  run = tools->run_tool_script(atob + WexoAITool::wrapScript(echo, args), 5, "AI: echo");
  ASSERT_TRUE(run.value) << run.error.value_or("");
  EXPECT_EQ(json::parse(*run.value)["text"], args["text"]);
  // A body that reports failure is still a completed run: its object arrives as the value. A body
  // that leaves R unset is given an error of the wrapper's own.
  const WexoAIToolScriptRun failed = tools->run_tool_script(WexoAITool::wrapScript("R = { ok: false, error: 'x' };", {}),
                                                            5, "AI: f");
  EXPECT_EQ(json::parse(failed.value.value_or("{}")), json({{"ok", false}, {"error", "x"}}));
  const WexoAIToolScriptRun empty = tools->run_tool_script(WexoAITool::wrapScript("", {}), 5, "AI: e");
  EXPECT_EQ(json::parse(empty.value.value_or("{}"))["error"], "tool produced no result");
}

TEST_F(AIToolBodies, on_a_raster_document_the_tools_draw_on_its_paths_overlay) {
  auto raster = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(raster->files().newDocumentWithWidth(120, 80, 72, 3, 1, 0xFFFFFF, &error)) << error;
  ASSERT_TRUE(raster->pathsJob().scene()) << "a new document has its paths overlay";
  // No vector engine is passed here, which shows that the raster document alone is enough for
  // these tools.
  brenlow::WexoSkiaAIConsoleEngine overlay(nullptr, raster);
  const std::string made = WexoAITool::run("svg_create_path", {{"d", "M 1 1 L 50 40 Z"}, {"fill", "#00ff00"}}, overlay);
  const json r = json::parse(made);
  ASSERT_EQ(r["ok"], true) << made;
  EXPECT_EQ(raster->undoLabel(), "AI: svg_create_path");
  EXPECT_NE(raster->pathsJob().aiContextSVG().find("M 1 1 L 50 40 Z"), std::string::npos);
  // The id returned by the first call is used to select the path, and the style call after it
  // names no element, so it depends on the selection lasting from one call to the next.
  EXPECT_EQ(json::parse(WexoAITool::run("svg_select", {{"ids", {r["id"]}}}, overlay))["count"], 1);
  EXPECT_EQ(json::parse(WexoAITool::run("svg_set_style", {{"fill", "#0000ff"}}, overlay))["styled"], 1)
      << "the overlay keeps the selection between calls";
  EXPECT_NE(raster->pathsJob().aiContextSVG().find("#0000ff"), std::string::npos);
  EXPECT_EQ(document().find("M 1 1 L 50 40 Z"), std::string::npos) << "the vector engine is not touched";
}

TEST(AIToolLibrary, native_tools_read_list_and_save_library_scripts) {
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  fs::create_directories(dir / "demo");
  fs::create_directories(dir / "user");
  std::ofstream(dir / "demo" / "duplicate-selection.jsx") << "// demo\n";
  brenlow::WexoScriptsVM scripts;
  scripts.demoFolderOverride = dir / "demo";
  scripts.userFolderOverride = dir / "user";
  std::vector<fs::path> trashed;
  scripts.moveToTrash = [&](const fs::path& p) {
    trashed.push_back(p);
    fs::rename(p, dir / "trashed.jsx");
    return true;
  };
  brenlow::WexoAIScriptsLibrary library(scripts);
  auto native = [&](const char* name, const json& args) {
    return json::parse(WexoAITool::runNative(name, args, &library));
  };
  // A script is found by its title, by its file name without the extension, or by the full file
  // name, in any case.
  for (const char* name : {"Duplicate Selection", "duplicate-selection", "DUPLICATE-SELECTION.JSX"}) {
    const json r = native("svg_read_script", {{"name", name}});
    EXPECT_EQ(r["source"], "// demo\n") << name;
    EXPECT_EQ(r["kind"], "demo");
  }
  // A name that looks like a path is only compared with the names in the library and does not lead
  // to a file outside it.
  EXPECT_EQ(native("svg_read_script", {{"name", "../etc/passwd"}})["error"],
            "no script named '../etc/passwd' in the library (call svg_list_scripts)");
  EXPECT_EQ(native("svg_save_script", {{"name", "Stars"}})["error"], "source is required");
  json r = native("svg_save_script", {{"name", "Stars"}, {"source", "var a = 1;"}});
  ASSERT_EQ(r["ok"], true) << r.dump();
  EXPECT_EQ(r["name"], "Stars.jsx");
  r = native("svg_save_script", {{"name", "Stars"}, {"source", "var a = 2;"}});
  EXPECT_EQ(r["ok"], false) << "an existing script needs overwrite";
  // Reading the file itself shows that the refused save did not write its text before it answered.
  std::ifstream kept(dir / "user" / "Stars.jsx");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "var a = 1;");
  r = native("svg_save_script", {{"name", "Stars"}, {"source", "var a = 3;"}, {"overwrite", true}});
  EXPECT_EQ(r["ok"], true);
  ASSERT_EQ(trashed.size(), 1u) << "the replaced script went to the Trash";
  std::ifstream old(dir / "trashed.jsx");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "var a = 1;");
  const json listed = native("svg_list_scripts", json::object());
  // The two are the demo script and Stars.jsx; saving over a script does not add an entry.
  EXPECT_EQ(listed["count"], 2);
  // With no way to move the old script aside, even an overwrite that was asked for is refused, so
  // replacing depends on the old text being kept first.
  scripts.moveToTrash = nullptr;
  r = native("svg_save_script", {{"name", "Stars"}, {"source", "var a = 4;"}, {"overwrite", true}});
  EXPECT_EQ(r["ok"], false) << "without a Trash the old script stays";
}

}  // namespace

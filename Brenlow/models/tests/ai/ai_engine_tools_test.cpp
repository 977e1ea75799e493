// The tools a vector window's engine answers with its own commands: each
// changes the document as its description says, as one undo step with the
// tool's label that one svg_undo takes back, and answers its record; the
// import keeps everything outside the document out.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "Brenlow/models/scripts/WexoScriptsVM.h"
#include "Brenlow/models/tests/ai/ai_tool_document.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/paths_job.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the vector tools. The base class supplies the document with the red element "a", the
// engine and the `call` helper; this class adds a few shapes and reads results back by running the
// listing tool or searching the document text. Expected numbers in the tests come from these
// coordinates, so moving a shape here changes what the align and distribute cases must expect.
class AIEngineTools : public AIToolDocument {
 protected:
  void SetUp() override {
    // Assigned before the base SetUp, which sets up the document these elements have to be part
    // of. "c", "d" and "e" have different left edges and fills so that a case can tell them apart,
    // and "t" is there for the tools that accept only text.
    extra_artwork =
        "<rect id=\"c\" x=\"60\" y=\"10\" width=\"20\" height=\"20\" fill=\"#00ff00\"/>"
        "<rect id=\"d\" x=\"150\" y=\"40\" width=\"30\" height=\"10\" fill=\"#0000ff\"/>"
        "<rect id=\"e\" x=\"20\" y=\"20\" width=\"20\" height=\"20\" fill=\"#ff00ff\"/>"
        "<text id=\"t\" x=\"5\" y=\"90\" font-family=\"Helvetica\" font-size=\"12\">Hi</text>";
    AIToolDocument::SetUp();
  }
  // Asks the listing tool afresh on each call, so the value is that of the document as it stands
  // now. Index 0 is the left edge and index 1 the top edge.
  json bounds(const std::string& id) { return element(call("svg_list_elements", json::object()), id)["bounds"]; }
  // The document without the node ids the engine marks elements with again
  // after undo and redo.
  std::string unmarked() { return std::regex_replace(document(), std::regex(" data-wexo-nid=\"[0-9]+\""), ""); }
  // Counts plain text matches, not parsed elements: "<g" would also match a longer tag name that
  // begins with g. The search resumes one character after each hit, so overlapping matches count
  // too.
  std::size_t count(const std::string& text) {
    const std::string doc = document();
    std::size_t n = 0;
    for (std::size_t at = doc.find(text); at != std::string::npos; at = doc.find(text, at + 1)) ++n;
    return n;
  }
};

TEST_F(AIEngineTools, each_tool_changes_the_document_as_one_step_that_one_undo_takes_back) {
  struct Case {
    std::vector<std::string> selection;
    const char* tool;
    json args;
    json record;  // fields the answer must hold
    // Run while the change is still in place, before the undo. It returns nothing and reports
    // through EXPECT, so a failure in one case does not stop the ones after it.
    std::function<void()> changed;
  };
  // Expected values refer to the starting document, because the loop undoes each case before the
  // next. In the distribute case the left edges are 10, 60 and 150: the outer two stay, the gap is
  // (150 - 10) / 2 = 70, and "c" moves to 10 + 70 = 80.
  const std::vector<Case> cases = {
      {{"a", "d"}, "svg_align_selected", {{"mode", "top"}}, {{"mode", "top"}},
       [&] { EXPECT_EQ(bounds("d")[1], 10); }},
      {{"c", "d"}, "svg_align_selected", {{"mode", "left"}}, {{"mode", "left"}},
       [&] { EXPECT_EQ(bounds("d")[0], 60) << "to the leftmost edge"; }},
      {{"a", "c", "d"}, "svg_distribute", {{"type", "hl"}}, {{"type", "hl"}},
       [&] { EXPECT_EQ(bounds("c")[0], 80) << "left edges evenly spaced between 10 and 150"; }},
      {{}, "svg_create_shape_ex", {{"kind", "star"}, {"x", 50}, {"y", 50}, {"radius", 20}, {"points", 6}},
       {{"kind", "star"}}, [&] { EXPECT_EQ(count("<path") + count("<polygon"), 1u) << document(); }},
      {{}, "svg_create_shape_ex",
       {{"kind", "roundedrect"}, {"x", 5}, {"y", 6}, {"width", 40}, {"height", 30}, {"corner_radius", 4}},
       {{"kind", "roundedrect"}}, [&] { EXPECT_EQ(count("rx=\"4\""), 1u) << document(); }},
      {{"a", "e"}, "svg_pathfinder", {{"op", "unite"}}, {{"op", "unite"}},
       [&] {
         // The sum accepts either source colour for the united shape, but just one of them: two
         // separate shapes would give 2.
         EXPECT_EQ(count("fill=\"#ff0000\"") + count("fill=\"#ff00ff\""), 1u) << document();
         // Called without ids or a mode, the select tool reports a count of 1 here, so the united
         // shape has taken the place of the two that were selected.
         EXPECT_EQ(json::parse(WexoAITool::run("svg_select", json::object(), *tools))["count"], 1);
       }},
      {{"a"}, "svg_modify_path", {{"op", "offset"}, {"amount", 4}}, {{"op", "offset"}},
       [&] { EXPECT_GE(count("<path"), 1u) << "the offset outline\n" << document(); }},
      {{"a"}, "svg_drop_shadow", {{"dx", 2}, {"dy", 3}, {"opacity", 0}}, {{"removed", false}},
       [&] {
         // The opacity of 0 is passed on purpose: code that treats 0 like an absent argument would
         // write a default in its place. The record's `removed` being false tells this call apart
         // from one that takes a shadow away.
         EXPECT_EQ(count("<feDropShadow"), 1u) << document();
         EXPECT_EQ(count("flood-opacity=\"0\""), 1u) << "a given 0 stays 0\n" << document();
       }},
      {{"t"}, "svg_text_style", {{"bold", true}, {"font_family", "Courier"}},
       {{"applied", {"font_family", "bold"}}},
       [&] {
         // Italic is absent from the arguments, which must differ from passing false or true: the
         // attribute is not written. The `applied` array is compared in order, font family first
         // and bold second, whatever the order of the arguments.
         EXPECT_EQ(count("font-weight=\"bold\""), 1u) << document();
         EXPECT_EQ(count("font-style=\"italic\""), 0u) << "italic kept as it was";
         EXPECT_EQ(count("Courier"), 1u);
       }},
      {{"a"}, "svg_set_gradient",
       {{"type", "radial"},
        {"stops", {{{"offset", 0}, {"color", "#123456"}}, {{"offset", 1}, {"color", "#abcdef"}, {"opacity", 0.5}}}}},
       {{"applied", 1}, {"degraded", false}},
       [&] {
         // Three things have to agree: the gradient definition exists, it carries the given stop
         // colour, and the element's fill points at a definition by url.
         EXPECT_EQ(count("<radialGradient"), 1u) << document();
         EXPECT_EQ(count("#abcdef"), 1u);
         EXPECT_EQ(count("fill=\"url(#"), 1u);
       }},
      {{"a", "c"}, "svg_set_pattern", {{"tile", "stripes"}, {"color", "#654321"}, {"size", 8}},
       {{"applied", 2}, {"degraded", false}},
       [&] {
         // One shared pattern or one for each element would both do, hence "at least 1". The fills
         // are counted exactly, since both selected elements must point at a pattern.
         EXPECT_GE(count("<pattern"), 1u) << document();
         EXPECT_EQ(count("fill=\"url(#"), 2u);
       }},
      {{"a"}, "svg_set_pattern", {{"tile", "dots"}, {"rotation", 30}}, {{"applied", 1}, {"degraded", true}},
       [&] { EXPECT_EQ(count("fill=\"url(#"), 1u) << "drawn upright, and said so"; }},
      {{"a", "c"}, "svg_edit_selected", {{"op", "group"}}, json::object(),
       [&] { EXPECT_EQ(count("<g"), 3u) << document(); }},
      {{"a"}, "svg_edit_selected", {{"op", "duplicate"}}, json::object(),
       [&] { EXPECT_EQ(count("fill=\"#ff0000\""), 2u) << document(); }},
      {{"a"}, "svg_edit_selected", {{"op", "move_to_front"}}, json::object(),
       [&] { EXPECT_LT(document().find("id=\"t\""), document().find("id=\"a\"")); }},
      {{}, "svg_set_canvas_size", {{"width", 320}, {"height", 240}}, {{"width", 320}, {"height", 240}},
       [&] { EXPECT_EQ(count("width=\"320\""), 1u) << document(); }},
      {{}, "svg_layers", {{"op", "create"}, {"name", "Sky"}}, json::object(),
       [&] { EXPECT_EQ(count(">Sky<"), 1u) << document(); }},
      {{}, "svg_layers", {{"op", "set_locked"}, {"name", "Layer 1"}}, {{"locked", true}},
       [&] { EXPECT_EQ(call("svg_layers", {{"op", "list"}})["layers"][0]["locked"], true); }},
      {{}, "svg_import", {{"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle r=\"5\" fill=\"#13579b\"/></svg>"}},
       json::object(), [&] { EXPECT_EQ(count("#13579b"), 1u) << document(); }},
  };
  // Each round selects, records the state, runs the tool, checks it, then goes undo, redo, undo.
  // The last undo is what returns the document to its starting point for the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.args.dump());
    // Comparing the count catches an id that is not in the document, which would otherwise show up
    // later as a puzzling tool failure.
    if (!c.selection.empty()) ASSERT_EQ(call("svg_select", {{"ids", c.selection}})["count"], c.selection.size());
    // Text and cursor are read after the selection is made, so the comparisons below measure the
    // tool call alone.
    const std::string before = document();
    const std::int64_t cursor = engine->native_model->undoCursor();
    const json r = call(c.tool, c.args);
    // An assertion rather than an expectation: after a refused call no step exists, and the undo
    // below would take back something else.
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["engine"], "native");
    // Only the fields named in the case are compared, so an answer may hold more. A case with an
    // empty object checks nothing here and relies on its `changed` function.
    for (auto it = c.record.begin(); it != c.record.end(); ++it) EXPECT_EQ(r[it.key()], it.value()) << r.dump();
    // Exactly one more: a tool that built its result from several edits without joining them would
    // move the cursor further, and a single undo would leave part of it behind.
    EXPECT_EQ(engine->native_model->undoCursor(), cursor + 1);
    EXPECT_EQ(engine->native_model->undoLabel(), std::string("AI: ") + c.tool);
    c.changed();
    const std::string after = unmarked();
    // Catches a tool that answers ok and records a step but leaves the document as it was.
    EXPECT_NE(document(), before);

    EXPECT_EQ(call("svg_undo", {{"action", "undo"}}), json({{"ok", true}, {"action", "undo"}, {"times", 1},
                                                            {"engine", "native"}}));
    // Compares the raw text, node ids included, with what stood before the call.
    EXPECT_EQ(document(), before) << "one step takes the whole call back";
    // Zero times still redoes one step; were it taken literally, the next comparison would find
    // the document without the change.
    call("svg_undo", {{"action", "redo"}, {"times", 0}});
    EXPECT_EQ(unmarked(), after) << "and redoes it whole";
    call("svg_undo", {{"action", "undo"}});
    // Cases with an empty selection skip the select call at the top of the loop, so they depend on
    // this line to start with nothing selected.
    call("svg_select", {{"mode", "none"}});
  }
}

TEST_F(AIEngineTools, reading_tools_answer_without_a_step_and_checks_come_before_changes) {
  const std::size_t steps_before = steps();
  // Both values are compared again at the end, after the reads and the refusals, so one leftover
  // edit anywhere in the test would show.
  const std::string before = document();
  json r = call("svg_get_document", json::object());
  EXPECT_EQ(r["svg"], before);
  // Stripping may shorten the text but has to keep element ids, since the other tools address
  // elements by them.
  EXPECT_NE(call("svg_get_document", {{"strip", true}})["svg"].get<std::string>().find("id=\"c\""), std::string::npos);
  r = call("svg_layers", {{"op", "list"}});
  ASSERT_EQ(r["layers"].size(), 1u) << r.dump();
  EXPECT_EQ(r["layers"][0]["name"], "Layer 1");

  struct Refusal {
    std::vector<std::string> selection;
    const char* tool;
    json args;
    const char* error;
  };
  // The rows cover different reasons to refuse: too few elements, the wrong kind of element, no
  // field given, a size left out, a number out of range and an unknown layer. The two text rows
  // show that a wrong element and an empty request get different messages.
  const std::vector<Refusal> refusals = {
      {{"a", "c"}, "svg_distribute", {{"type", "hl"}}, "distribute needs at least 3 selected elements"},
      {{"a"}, "svg_pathfinder", {{"op", "unite"}}, "pathfinder needs at least 2 selected elements"},
      {{"a"}, "svg_text_style", {{"bold", true}}, "select a <text> element first"},
      {{"t"}, "svg_text_style", json::object(), "no style field given"},
      {{}, "svg_drop_shadow", json::object(), "nothing selected"},
      {{}, "svg_modify_path", {{"op", "smooth"}}, "nothing selected"},
      {{"a"}, "svg_set_gradient", {{"stops", {{{"offset", 0}, {"color", "red"}}}}}, "a gradient needs at least 2 stops"},
      {{}, "svg_create_shape_ex", {{"kind", "polygon"}, {"x", 1}, {"y", 1}}, "polygon needs radius > 0"},
      {{}, "svg_create_shape_ex", {{"kind", "roundedrect"}, {"x", 1}, {"y", 1}, {"width", 5}},
       "roundedrect needs width and height > 0"},
      {{}, "svg_create_shape_ex", {{"kind", "polygon"}, {"x", 1}, {"y", 1}, {"radius", 5}, {"sides", 1e9}},
       "sides must be a whole number from 3 to 1000"},
      {{}, "svg_layers", {{"op", "delete"}}, "name required"},
      {{}, "svg_layers", {{"op", "delete"}, {"name", "Nope"}}, "no layer named 'Nope' (call svg_layers with op list)"},
  };
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.tool);
    // An empty list is turned into mode "none", because the selection of the previous row is still
    // in place at this point.
    call("svg_select", c.selection.empty() ? json{{"mode", "none"}} : json{{"ids", c.selection}});
    // The whole answer is compared, so a refusal holds `ok` and `error` and no further field.
    EXPECT_EQ(call(c.tool, c.args), json({{"ok", false}, {"error", c.error}}));
  }
  // Also shows that the select calls in the loop add no undo step of their own.
  EXPECT_EQ(steps(), steps_before);
  EXPECT_EQ(document(), before);
}

TEST_F(AIEngineTools, an_imported_svg_brings_its_artwork_and_nothing_from_outside) {
  // A picture that exists on this machine, named every way an SVG can.
  const std::string png = (dir / "secret.png").string();
  {
    // Binary mode keeps the line-end bytes from being translated, and the surrounding block closes
    // the file before the import runs.
    std::ofstream out(png, std::ios::binary);
    const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  // Each reference takes a different road: a url inside a style, a plain path, the older xlink
  // attribute with a file address, a relative path, a web address, a reference into another SVG,
  // and a script. The rectangle's own fill is the part that has to survive.
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
      "<rect width=\"10\" height=\"10\" fill=\"#2468ac\" style=\"stroke:url(file://" + png + ")\"/>"
      "<image width=\"5\" height=\"5\" href=\"" + png + "\"/>"
      "<image width=\"5\" height=\"5\" xlink:href=\"file://" + png + "\"/>"
      "<image width=\"5\" height=\"5\" href=\"../secret.png\"/>"
      "<image width=\"5\" height=\"5\" href=\"https://example.com/a.png\"/>"
      "<use href=\"other.svg#x\"/><script>alert(1)</script></svg>";
  const json r = call("svg_import", {{"svg", svg}});
  // The import succeeds although it carries outside references: they are dropped one by one and
  // the rest is kept.
  ASSERT_EQ(r["ok"], true) << r.dump();
  const std::string doc = document();
  EXPECT_NE(doc.find("#2468ac"), std::string::npos) << "the artwork itself came in";
  // "data:image/png" is in the list because reading the picture and embedding it would also bring
  // outside content in, without leaving its file name behind.
  for (const char* outside : {"secret.png", "example.com", "other.svg", "file:", "data:image/png", "<script"})
    EXPECT_EQ(doc.find(outside), std::string::npos) << outside << "\n" << doc;

  // Bounded before it is read.
  const std::size_t steps_before = steps();
  std::string deep = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  for (int i = 0; i < 400; ++i) deep += "<g>";
  deep += "<rect width=\"1\" height=\"1\"/></svg>";
  EXPECT_EQ(call("svg_import", {{"svg", deep}})["ok"], false);
  // The filler is 5 x 1,048,576 = 5,242,880 characters, past the 4 MB limit. It sits in a
  // description, which draws nothing, so size is the one thing that sets this SVG apart from an
  // ordinary small one.
  const std::string huge = "<svg xmlns=\"http://www.w3.org/2000/svg\"><desc>" + std::string(5u << 20, 'x') +
                           "</desc><rect width=\"1\" height=\"1\"/></svg>";
  EXPECT_EQ(call("svg_import", {{"svg", huge}}),
            json({{"ok", false}, {"error", "The SVG is larger than 4 MB, so it was not imported."}}));
  EXPECT_EQ(steps(), steps_before);
  // Compared with the text after the successful import, not with the document of the fixture.
  EXPECT_EQ(document(), doc);
}

TEST_F(AIEngineTools, undo_takes_back_the_steps_asked_within_its_limit) {
  // No width or height is passed, so the tool's own defaults must give a rectangle. Each call is a
  // step of its own: five rectangles become eight.
  for (int i = 0; i < 3; ++i) call("svg_create_shape", {{"kind", "rect"}, {"x", i}, {"y", 0}});
  json r = call("svg_undo", {{"action", "undo"}, {"times", 2}});
  EXPECT_EQ(r["times"], 2);
  EXPECT_EQ(count("<rect"), 6u) << "one of the three left";
  // The answer gives the request cut to the limit of 20, not the number of steps that were there:
  // one rectangle was left to take back, and the undo stops quietly at the start of the history.
  EXPECT_EQ(call("svg_undo", {{"action", "undo"}, {"times", 500}})["times"], 20);
  EXPECT_EQ(count("<rect"), 5u);
  call("svg_undo", {{"action", "redo"}, {"times", 3}});
  // Going past the start loses nothing: all three steps can be redone, 5 + 3 = 8.
  EXPECT_EQ(count("<rect"), 8u);
}

TEST_F(AIEngineTools, every_tool_of_the_table_is_answered_in_both_kinds_of_window) {
  // One working call per tool (two where only some ops reach a raster
  // document), with the vector document's selection it needs.
  struct Case {
    const char* tool;
    json args;
    std::vector<std::string> selection;
  };
  const json stops = {{{"offset", 0}, {"color", "#123456"}}, {{"offset", 1}, {"color", "#abcdef"}}};
  const std::vector<Case> cases = {
      {"svg_get_document", json::object(), {}},
      {"svg_list_elements", json::object(), {}},
      {"svg_import", {{"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle r=\"5\"/></svg>"}}, {}},
      {"svg_set_canvas_size", {{"width", 300}, {"height", 200}}, {}},
      {"svg_undo", {{"action", "undo"}}, {}},
      {"svg_create_shape", {{"kind", "rect"}, {"x", 1}, {"y", 1}, {"width", 5}, {"height", 5}}, {}},
      {"svg_create_shape_ex", {{"kind", "star"}, {"x", 50}, {"y", 50}, {"radius", 10}}, {}},
      {"svg_create_path", {{"d", "M 1 1 L 9 9"}}, {}},
      {"svg_create_text", {{"text", "Hi"}, {"x", 1}, {"y", 9}}, {}},
      {"svg_select", {{"mode", "all"}}, {}},
      {"svg_edit_selected", {{"op", "duplicate"}}, {"a"}},
      {"svg_edit_selected", {{"op", "delete"}}, {"a"}},
      {"svg_transform_selected", {{"dx", 3}}, {"a"}},
      {"svg_align_selected", {{"mode", "left"}}, {"a", "c"}},
      {"svg_distribute", {{"type", "hl"}}, {"a", "c", "d"}},
      {"svg_set_style", {{"fill", "#00ff00"}, {"blend_mode", "multiply"}}, {"a"}},
      {"svg_set_gradient", {{"stops", stops}}, {"a"}},
      {"svg_set_pattern", {{"tile", "dots"}}, {"a"}},
      {"svg_text_style", {{"bold", true}}, {"t"}},
      {"svg_pathfinder", {{"op", "unite"}}, {"a", "e"}},
      {"svg_modify_path", {{"op", "smooth"}}, {"a"}},
      {"svg_drop_shadow", json::object(), {"a"}},
      {"svg_layers", {{"op", "list"}}, {}},
      {"svg_list_scripts", json::object(), {}},
      {"svg_read_script", {{"name", "Walk Demo"}}, {}},
      {"svg_save_script", {{"name", "Walk"}, {"source", "var a = 1;"}, {"overwrite", true}}, {}},
      {"svg_run_jsx", {{"code", "1 + 1"}}, {}},
  };
  // Walks the real tool table, not the list above, so a tool added to the table without a case
  // here fails by name.
  for (const WexoAITool& tool : WexoAITool::all()) {
    const bool covered = std::any_of(cases.begin(), cases.end(), [&](const Case& c) { return c.tool == tool.name; });
    EXPECT_TRUE(covered) << tool.name << " has no call here";
  }

  fs::create_directories(dir / "demo");
  fs::create_directories(dir / "user");
  // The file name is the script's name in lower case with a hyphen, and "Walk Demo" in the cases
  // is the name it is read by.
  std::ofstream(dir / "demo" / "walk-demo.jsx") << "// demo\n";
  // The window's library is the shared one: pointed at this test's folders
  // for the length of the test.
  struct SharedLibrary {
    // Members are initialised in the order they are declared, so the library's settings are copied
    // here before the constructor body replaces them.
    brenlow::WexoScriptsVM& scripts = brenlow::WexoScriptsVM::shared();
    std::optional<fs::path> demo_kept = scripts.demoFolderOverride, user_kept = scripts.userFolderOverride;
    std::function<bool(const fs::path&)> trash_kept = scripts.moveToTrash;
    SharedLibrary(const fs::path& demo, const fs::path& user) {
      scripts.demoFolderOverride = demo;
      scripts.userFolderOverride = user;
      // Deletes at once in place of moving to the trash. The save case runs in both windows with
      // the same name, so the second save replaces a file.
      scripts.moveToTrash = [](const fs::path& p) { return fs::remove(p); };
    }
    // A destructor puts the shared settings back even when a failed assertion leaves the test
    // early.
    ~SharedLibrary() {
      scripts.demoFolderOverride = demo_kept;
      scripts.userFolderOverride = user_kept;
      scripts.moveToTrash = trash_kept;
    }
  } library(dir / "demo", dir / "user");
  platform::UserDefaults::shared().set(WexoAITool::kRawScriptsKey, true);

  auto raster = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(raster->files().newDocumentWithWidth(120, 80, 72, 3, 1, 0xFFFFFF, &error)) << error;
  // The raster console is built over the same vector engine plus a raster document, yet has to
  // answer as a raster window, while `tools` goes on answering as a vector one.
  brenlow::WexoSkiaAIConsoleEngine overlay(engine, raster);
  ASSERT_EQ(overlay.window(), WexoAIWindow::raster);
  ASSERT_EQ(tools->window(), WexoAIWindow::vector);

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.args.dump());
    const WexoAITool* tool = WexoAITool::find(c.tool);
    ASSERT_TRUE(tool);

    ASSERT_EQ(call("svg_select", c.selection.empty() ? json{{"mode", "none"}} : json{{"ids", c.selection}})["count"],
              c.selection.size());
    const std::int64_t cursor = engine->native_model->undoCursor();
    // Runs the tool directly because the raw answer text is what the error check takes.
    const std::string in_vector = WexoAITool::run(c.tool, c.args, *tools);
    EXPECT_FALSE(WexoAITool::resultIsError(in_vector)) << in_vector;
    // Each case starts from the same document.
    if (engine->native_model->undoCursor() > cursor) call("svg_undo", {{"action", "undo"}});

    // The raster document gets a path of its own, selected.
    ASSERT_EQ(json::parse(WexoAITool::run("svg_create_path", {{"d", "M 1 1 L 50 40 Z"}}, overlay))["ok"], true);
    // Selects the new path, so that tools which need a selection have one in the raster document
    // too.
    WexoAITool::run("svg_select", {{"mode", "all"}}, overlay);
    const std::string in_raster = WexoAITool::run(c.tool, c.args, overlay);
    // The road depends on the arguments as well as the tool, so one tool can work for some ops and
    // be refused for others. The expected answer is taken from the table's own message, and the
    // next check fixes how that message ends.
    if (tool->road(WexoAIWindow::raster, c.args) == WexoAIToolRoad::vector_only) {
      EXPECT_EQ(json::parse(in_raster), json({{"ok", false}, {"error", tool->vectorOnlyError(c.args)}}));
      EXPECT_TRUE(tool->vectorOnlyError(c.args).ends_with(" works in vector windows; this is a raster document."));
    } else {
      EXPECT_FALSE(WexoAITool::resultIsError(in_raster)) << in_raster;
    }
  }
}

}  // namespace

// The native vector engine on a real master: each command's road (no master,
// failed recovery, empty selection, refusal, success), the commit tail the
// window controller sees, the save text, undo, redo and history jumps.
#include "Brenlow/models/engine/WexoSkiaEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/window-controller/WexoEngineSelectionQueries.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// Neither rectangle has a stroke, so their painted edges are their own edges, and the coordinates
// expected below follow from 10 and 50 by plain addition.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"50\" y=\"10\" width=\"20\" height=\"20\" fill=\"#0000ff\"/>"
    "</g></svg>";

// What the window controller is told by the engine.
struct RecordingController : WexoDocManagerProtocol {
  void refresh_workarea_scroll() override {}
  // One entry for each time the engine announces the undo position, so tests count commit tails by
  // the length of this list. An absent pointer is kept as -1, which no real step number equals.
  void note_undo_stack_pointer(std::optional<std::int64_t> pointer) override { pointers.push_back(pointer.value_or(-1)); }
  void refresh_menu_availability(const std::optional<SVGSelectedPanel>& panel) override { panels.push_back(panel); }
  void set_selection_paint(const std::optional<std::string>& fill, const std::optional<std::string>& stroke) override {
    paints.emplace_back(fill.value_or("-"), stroke.value_or("-"));
  }
  void refresh_shown_palettes() override { ++palette_refreshes; }
  bool editor_is_ready() const override { return ready; }
  // Counts the calls that mark the document as edited; calls with false leave the number alone.
  void set_document_edited(bool edited) override { edited_marks += edited ? 1 : 0; }

  std::vector<std::int64_t> pointers;
  std::vector<std::optional<SVGSelectedPanel>> panels;
  std::vector<std::pair<std::string, std::string>> paints;
  int palette_refreshes = 0;
  int edited_marks = 0;
  bool ready = true;
};

// The debug-log lines written since the mark, without their time stamps.
class DebugLines {
 public:
  // Remembers how many lines had been logged so far, so the object has to be created before the
  // actions it should observe.
  DebugLines() : mark_(utilities::WexoDebugLog::shared().appended_count()) {}
  std::vector<std::string> lines() const {
    // Work still waiting on the main queue may write to the log, so it is run before the lines are
    // read.
    platform::drain_main_queue();
    const utilities::WexoDebugLog& log = utilities::WexoDebugLog::shared();
    // The log holds just its newest lines, so an index there is not a line's running number. With
    // 120 lines written and 100 kept, the first kept line is number 20, and a mark of 110 skips
    // the indexes 0 to 89.
    const std::uint64_t first = log.appended_count() - log.lines().size();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < log.lines().size(); ++i) {
      if (first + i < mark_) continue;
      const std::string& line = log.lines()[i];
      // Two spaces end the time stamp. A line without them is passed on whole.
      std::size_t gap = line.find("  ");
      out.push_back(gap == std::string::npos ? line : line.substr(gap + 2));
    }
    return out;
  }
  // The lines of one area ("undo", "history"), the commit tail's own lines
  // (" step=") left out.
  std::vector<std::string> area(const std::string& tag) const {
    std::vector<std::string> out;
    for (const std::string& l : lines()) {
      // The tag must open the line and be followed by a space, so "undo" does not match a longer
      // word that starts the same way.
      if (l.rfind(tag + " ", 0) == 0 && l.find(" step=") == std::string::npos) out.push_back(l);
    }
    return out;
  }
  bool has(const std::string& line) const {
    for (const std::string& l : lines())
      if (l == line) return true;
    return false;
  }

 private:
  // A running number, not an index into the kept lines, so it stays right when old lines drop out
  // of the log.
  std::uint64_t mark_;
};

// No document is loaded here. A test calls boot() when it wants one, which leaves room to try the
// commands without a master first.
class SkiaEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    engine = WexoSkiaEngine::create({&prefs, &defaults});
    engine->set_gui_delegatex(controller);
  }

  // The paint family is published process-wide.
  void TearDown() override { sharedTextEditState().paint_family.set("shape"); }

  // A failed assertion here returns from this helper alone; the test that called it runs on.
  void boot() { ASSERT_TRUE(engine->bootMaster(kDocument)); }
  // Usable before any document is loaded: the model object exists with the engine, and hasMaster()
  // tells whether it holds a master.
  skiabridge::WexoSkiaModel& master() { return *engine->native_model; }
  // Sets the scene's selection without telling the engine. It needs a loaded master, so call it
  // after boot().
  void select(const std::vector<std::string>& nids) {
    master().masterScene()->selection = master().masterNodeIdsForNids(nids);
  }
  // The text with the nids in it. Use it to see that nothing changed; use saved() to compare
  // states across undo and redo.
  std::string text() { return master().serializeMaster().value_or(""); }
  // What a save writes: no nids, which undo and redo seed afresh.
  std::string saved() { return master().serializeMasterForSave().value_or(""); }
  // Searches the serialized text rather than the scene. The key also matches the end of
  // data-wexo-nid="1", so it works for ids such as "a" that are not a nid as well.
  std::string attr(const char* id, const char* name) {
    const std::string svg = text();
    const std::string key = "id=\"" + std::string(id) + "\"";
    std::size_t at = svg.find(key);
    if (at == std::string::npos) return "<missing>";
    std::size_t open = svg.rfind('<', at);
    std::size_t close = svg.find('>', at);
    std::string element = svg.substr(open, close - open);
    // The leading space and the closing equals sign keep "x" from matching inside "rx" and
    // "stroke" from matching "stroke-width".
    std::string prefix = std::string(" ") + name + "=\"";
    std::size_t value = element.find(prefix);
    if (value == std::string::npos) return "<none>";
    value += prefix.size();
    return element.substr(value, element.find('"', value) - value);
  }

  // The order matters, since each of these members is built on the one above it and the engine is
  // handed pointers to prefs and defaults. It is destroyed before them.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<RecordingController> controller = std::make_shared<RecordingController>();
  std::shared_ptr<WexoSkiaEngine> engine;
};

TEST(SkiaEnginePaintText, only_six_hex_digits_gain_a_hash_and_other_paints_pass_unchanged) {
  struct Case {
    std::optional<std::string> in;
    std::optional<std::string> out;
  };
  // The text is trimmed and "none" is lowered in any case. Exactly six hex digits gain the sign:
  // "fff0000" has seven and "gg0000" is not hex, so both pass as they are. Blank text counts as no
  // paint.
  const Case cases[] = {
      {std::nullopt, std::nullopt}, {"", std::nullopt},          {"  \t", std::nullopt},   {"NONE", "none"},
      {" None ", "none"},           {"ff0000", "#ff0000"},       {" 00Ff00 ", "#00Ff00"},  {"#abc", "#abc"},
      {"abc", "abc"},               {"red", "red"},              {"url(#g)", "url(#g)"},   {"fff0000", "fff0000"},
      {"gg0000", "gg0000"},         {"#112233", "#112233"},
  };
  for (const Case& c : cases) {
    // The view points into the case's own string, which outlives the call.
    std::optional<std::string_view> in;
    if (c.in) in = *c.in;
    EXPECT_EQ(normalizedPaintText(in), c.out) << (c.in ? *c.in : std::string("(none)"));
  }
}

// Each selection command over the five roads: nothing changes without a
// master, after a failed recovery, with an empty selection or when the
// master refuses; a success is one undo step with the commit tail.
TEST_F(SkiaEngine, selection_commands_take_their_road_and_a_success_runs_the_commit_tail) {
  struct Command {
    const char* name;
    std::function<void(WexoSkiaEngine&)> run;
    // A call the master refuses even with an element selected, such as a move by 0. It is null for
    // deleting and duplicating, where the test has no such input, and the check below skips it
    // then.
    std::function<void(WexoSkiaEngine&)> refused;
  };
  const Command commands[] = {
      {"nudge", [](WexoSkiaEngine& e) { e.nudgeSelection(1, 0, true); },
       [](WexoSkiaEngine& e) { e.nudgeSelection(0, 0, false); }},
      {"delete", [](WexoSkiaEngine& e) { e.deleteSelection(); }, nullptr},
      {"duplicate", [](WexoSkiaEngine& e) { e.duplicateSelectionWithDefaultOffset(); }, nullptr},
      {"duplicate by", [](WexoSkiaEngine& e) { e.duplicateSelectionWithOffset(5, 5); }, nullptr},
      {"move", [](WexoSkiaEngine& e) { e.js_move_selected_a(3, 4); },
       [](WexoSkiaEngine& e) { e.js_move_selected_a(0, 0); }},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    // A new engine and a new controller for each command, so the counts of pointers, marks and
    // refreshes start from zero.
    engine = WexoSkiaEngine::create({&prefs, &defaults});
    controller = std::make_shared<RecordingController>();
    engine->set_gui_delegatex(controller);

    command.run(*engine);  // no master, no way to rebuild it
    EXPECT_FALSE(master().hasMaster());
    // An empty text is as good as none: the engine asks for it, finds nothing to load and leaves
    // the command without effect.
    engine->lastKnownDocumentSVG = [] { return std::optional<std::string>(""); };
    command.run(*engine);  // the recovery finds no text
    EXPECT_FALSE(master().hasMaster());
    EXPECT_TRUE(controller->pointers.empty());

    boot();
    const std::string before = text();
    command.run(*engine);  // empty selection
    EXPECT_EQ(text(), before);
    select({"1"});
    if (command.refused) {
      command.refused(*engine);
      // A refusal must leave both the history and the controller untouched; a tail without a step
      // would mark an unchanged document as edited.
      EXPECT_EQ(master().undoCursor(), 0);
      EXPECT_TRUE(controller->pointers.empty());
    }
    command.run(*engine);
    EXPECT_EQ(master().undoCursor(), 1);
    EXPECT_NE(text(), before);
    // Exactly one tail: the pointer of the new step, one edited mark and one palette refresh. A
    // second announcement for the same step would fail here.
    ASSERT_EQ(controller->pointers, std::vector<std::int64_t>{1});
    EXPECT_EQ(controller->edited_marks, 1);
    EXPECT_EQ(controller->palette_refreshes, 1);
    EXPECT_FALSE(controller->panels.empty());
  }
}

TEST_F(SkiaEngine, a_lost_master_is_rebuilt_from_the_last_known_text_before_the_command_runs) {
  korvi::testing::LogCapture log;
  int reloads = 0;
  engine->lastKnownDocumentSVG = [] { return std::optional<std::string>(kDocument); };
  engine->onMasterReloaded = [&] { ++reloads; };
  // The zero width makes the shape impossible, yet the recovery comes before the command looks at
  // its input. Even a refused command therefore brings the master back.
  EXPECT_EQ(engine->js_create_shape_nid_a("ellipse", 0, 0, 0, 10), "");  // refused, but the master is back
  EXPECT_TRUE(master().hasMaster());
  EXPECT_EQ(reloads, 1);
  // The length is computed from the document, so editing kDocument does not break this check; the
  // wording of the message is compared as it stands.
  EXPECT_TRUE(log.contains("WARN WexoSkiaEngine: master was missing \u2014 rebuilt from the last known document bytes (" +
                           std::to_string(std::string(kDocument).size()) + " chars)"))
      << ::testing::PrintToString(log.lines());
  const std::string nid = engine->js_create_shape_nid_a("ellipse", 10, 10, 40, 20);
  EXPECT_FALSE(nid.empty());
  EXPECT_EQ(master().masterSelectionNids(), std::vector<std::string>{nid});
  EXPECT_EQ(master().undoLabel(), "Create ellipse");
  // Still one reload: with a master in place the second command does not ask for the last known
  // text.
  EXPECT_EQ(reloads, 1);
}

TEST_F(SkiaEngine, no_master_and_no_text_gives_empty_results_without_logging) {
  korvi::testing::LogCapture log;
  EXPECT_FALSE(engine->recoverMasterIfMissing());
  // Both ways of having no document are tried, no callback at all and a callback that returns an
  // empty text.
  engine->lastKnownDocumentSVG = [] { return std::optional<std::string>(""); };
  EXPECT_FALSE(engine->recoverMasterIfMissing());
  EXPECT_EQ(engine->js_create_line_nid_a(0, 0, 10, 10), "");
  EXPECT_TRUE(engine->js_get_layers_a().empty());
  EXPECT_TRUE(engine->undoStackLabels().empty());
  EXPECT_EQ(engine->js_get_undo_names_a(), WexoSkiaEngine::UndoNames{});
  EXPECT_FALSE(engine->js_menu_undo());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SkiaEngine, shapes_and_lines_are_made_in_the_current_layer_and_selected) {
  boot();
  struct Case {
    const char* kind;
    std::map<std::string, double> params;
    bool made;
    const char* label;
  };
  // Kinds are matched by case, so "RoundedRect" is refused although it has a size. A missing size
  // or radius is refused too, and so is an infinite number of sides.
  const Case cases[] = {
      {"rect", {}, false, ""},
      {"ellipse", {}, false, ""},
      {"RoundedRect", {{"w", 10}, {"h", 10}}, false, ""},
      {"polygon", {}, false, ""},  // radius 0 is refused by the master
      {"roundedrect", {{"w", 30}, {"h", 20}}, true, "Create rounded rect"},
      {"polygon", {{"r", 20}, {"sides", 5.9}}, true, "Create polygon"},
      {"star", {{"r", 20}, {"r2", 8}, {"points", 7.2}}, true, "Create star"},
      {"polygon", {{"r", 20}, {"sides", std::numeric_limits<double>::infinity()}}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The shapes pile up in one document, so each case is measured against the cursor just before
    // it.
    const std::int64_t cursor = master().undoCursor();
    std::optional<std::string> nid =
        WexoSkiaEngine::createNativeShape(c.kind, *engine, c.params, 50, 50, -1.5707963267948966);
    EXPECT_EQ(nid.has_value(), c.made);
    EXPECT_EQ(master().undoCursor(), cursor + (c.made ? 1 : 0));
    if (c.made) {
      EXPECT_EQ(master().undoLabel(), c.label);
      EXPECT_EQ(master().masterSelectionNids(), std::vector<std::string>{*nid});
    }
  }
  // The default corner radius, in the facade's number form; five sides from
  // 5.9 and seven points from 7.2, counted as the outlines' vertices.
  const std::string svg = text();
  EXPECT_NE(svg.find("rx=\"10\""), std::string::npos) << svg;
  // Counts the line commands of an outline and adds one for its starting point: a pentagon has
  // four, which makes 5. It looks backwards from the id for the path data, so it relies on "d"
  // being written before "id" in the element.
  auto vertices = [&](const char* id) {
    std::size_t at = svg.find(std::string("id=\"") + id + "\"");
    std::size_t d = svg.rfind(" d=\"", at);
    std::string data = svg.substr(d, svg.find('"', d + 4) - d);
    return std::count(data.begin(), data.end(), 'L') + 1;
  };
  EXPECT_EQ(vertices("svg_2"), 5);
  // A star alternates between outer and inner corners, so seven points give 14 vertices. Its id
  // follows from being the third shape made, after the rounded rectangle and the polygon.
  EXPECT_EQ(vertices("svg_3"), 14);

  // Both ends are the same point, and a line without length is refused.
  EXPECT_EQ(engine->js_create_line_nid_a(10, 10, 10, 10), "");
  const std::string line = engine->js_create_line_nid_a(10, 10, 90, 40);
  EXPECT_FALSE(line.empty());
  EXPECT_EQ(master().undoLabel(), "Create line");
  EXPECT_EQ(master().masterSelectionNids(), std::vector<std::string>{line});
  EXPECT_EQ(controller->pointers.back(), master().undoCursor());
}

TEST_F(SkiaEngine, a_native_move_is_kept_for_transform_again_and_a_null_move_is_not) {
  boot();
  select({"1"});
  std::vector<std::vector<std::string>> applied;
  // Stands in for the window, which is told the nids to select after the move. The null move must
  // not reach it either.
  engine->onApplySelectionNids = [&](const std::vector<std::string>& nids) { applied.push_back(nids); };
  engine->js_move_selected_a(0, 0);
  // Were a null move remembered, Transform Again would have nothing visible to repeat.
  EXPECT_FALSE(engine->last_transform);
  EXPECT_TRUE(applied.empty());
  engine->js_move_selected_a(12, -3);
  EXPECT_EQ(applied, (std::vector<std::vector<std::string>>{{"1"}})) << "the window selects what moved";
  ASSERT_TRUE(engine->last_transform);
  WexoSkiaEngine::WexoLastTransform expected;
  expected.kind = "move";
  expected.dx = 12;
  expected.dy = -3;
  EXPECT_EQ(*engine->last_transform, expected);
  // 10 + 12 = 22 across and 10 - 3 = 7 down.
  EXPECT_EQ(attr("a", "x"), "22");
  EXPECT_EQ(attr("a", "y"), "7");
  EXPECT_EQ(master().undoLabel(), "Move");
}

TEST_F(SkiaEngine, nudges_multiply_by_ten_when_large) {
  boot();
  select({"1", "2"});
  // The large flag turns the step of 1 into 10 for both elements: 10 becomes 20 and 50 becomes 60.
  // The next nudge without it moves by 1.
  engine->nudgeSelection(1, 0, true);
  EXPECT_EQ(attr("a", "x"), "20");
  EXPECT_EQ(attr("b", "x"), "60");
  engine->nudgeSelection(0, -1, false);
  EXPECT_EQ(attr("a", "y"), "9");
  EXPECT_EQ(master().undoCursor(), 2);
}

TEST_F(SkiaEngine, undo_and_redo_restore_the_document_byte_for_byte_and_the_tail_follows) {
  boot();
  // states[i] is the save text after i steps, so the loops below can index it by the undo cursor.
  // The four steps cover a move, a copy, a new layer and a new shape.
  std::vector<std::string> states{saved()};
  select({"1"});
  engine->nudgeSelection(1, 1, false);
  states.push_back(saved());
  engine->duplicateSelectionWithDefaultOffset();
  states.push_back(saved());
  engine->js_layer_create_a("");
  states.push_back(saved());
  engine->js_create_shape_nid_a("roundedrect", 5, 5, 10, 10);
  states.push_back(saved());
  ASSERT_EQ(master().undoCursor(), 4);
  // Created after the edits, so it sees the lines of the undos and not those of the steps above.
  DebugLines debug;
  for (int i = 3; i >= 0; --i) {
    engine->menuUndo();
    EXPECT_EQ(saved(), states[static_cast<std::size_t>(i)]) << i;
  }
  engine->menuUndo();  // nothing left
  EXPECT_EQ(master().undoCursor(), 0);
  // Read before the queue is drained, because the tail of an undo arrives through the main queue
  // and not within menuUndo itself. Draining first would already include the four pointers and the
  // difference would be 0.
  const std::size_t pointers = controller->pointers.size();
  platform::drain_main_queue();
  EXPECT_EQ(controller->pointers.size(), pointers + 4);  // one tail per step undone, none for the refused one
  EXPECT_EQ(debug.area("undo").size(), 4u);
  for (std::size_t i = 1; i < states.size(); ++i) {
    engine->redoMaster();
    EXPECT_EQ(saved(), states[i]) << i;
  }
  EXPECT_EQ(engine->undoStackLabels().size(), 4u);
  EXPECT_EQ(engine->js_get_undo_names_a().undo, "Create rounded rect");
  // All steps are done again, so there is nothing to redo and the name is empty.
  EXPECT_EQ(engine->js_get_undo_names_a().redo, "");
}

TEST_F(SkiaEngine, history_jumps_stop_at_the_ends_and_log_the_step_reached) {
  boot();
  select({"1"});
  for (int i = 0; i < 5; ++i) engine->nudgeSelection(1, 0, false);
  ASSERT_EQ(master().undoCursor(), 5);
  const std::string at5 = text();
  DebugLines debug;
  // Five nudges took x from 10 to 15; two of them leave it at 12.
  engine->historyJumpTo(2);
  EXPECT_EQ(master().undoCursor(), 2);
  EXPECT_EQ(attr("a", "x"), "12");
  // A negative target is ignored, and so is a jump to the step already reached. Neither writes a
  // line to the log.
  engine->historyJumpTo(-1);
  engine->historyJumpTo(2);
  EXPECT_EQ(master().undoCursor(), 2);
  // A target past the end stops at the last step. The log names the step reached, 5, and not the 9
  // asked for.
  engine->historyJumpTo(9);
  EXPECT_EQ(master().undoCursor(), 5);
  EXPECT_EQ(text(), at5);
  engine->historyJumpTo(0);
  EXPECT_EQ(master().undoCursor(), 0);
  EXPECT_EQ(debug.area("history"), (std::vector<std::string>{"history jump to step 2", "history jump to step 5",
                                                            "history jump to step 0"}));
}

TEST_F(SkiaEngine, a_panel_gesture_commits_only_its_last_value_once) {
  engine->js_begin_undo_a("stroke-width");
  // Values noted between begin and end are held back. As long as the panel is being dragged
  // nothing is stored, and the end commits the last one, 4.
  for (double width : {2.0, 3.0, 4.0}) {
    EXPECT_TRUE(engine->notePanelGestureValue(WexoSkiaEngine::PanelUndoGesture::Attribute{"stroke-width", width}));
  }
  EXPECT_EQ(master().currentShapeStrokeWidth(), std::nullopt);
  EXPECT_TRUE(engine->js_end_undo_a());
  // No document is loaded here: the width is kept as the default for new shapes, in the model and
  // in the preferences.
  EXPECT_EQ(master().currentShapeStrokeWidth(), 4.0);
  EXPECT_EQ(prefs.settings().stroke_width_shape, 4.0);
  EXPECT_FALSE(engine->panel_undo_gesture);

  // The first end closed the gesture, so a second end and a late value both find nothing open and
  // answer false.
  EXPECT_FALSE(engine->js_end_undo_a());  // end without begin
  EXPECT_FALSE(engine->notePanelGestureValue(WexoSkiaEngine::PanelUndoGesture::Attribute{"stroke-width", 9}));

  engine->js_begin_undo_a("stroke-width");
  engine->notePanelGestureValue(WexoSkiaEngine::PanelUndoGesture::Attribute{"stroke-width", 7});
  engine->js_begin_undo_a("stroke-width");  // drops the first gesture's value
  // False because the second begin opened an empty gesture: the 7 noted before it is lost and must
  // not be committed.
  EXPECT_FALSE(engine->js_end_undo_a());
  EXPECT_EQ(master().currentShapeStrokeWidth(), 4.0);

  // The last argument says whether the value is final. An intermediate value is dropped, and so is
  // a negative width even when it is final.
  engine->js_change_attribute_a("stroke-width", 6, false);  // intermediate: nothing
  EXPECT_EQ(master().currentShapeStrokeWidth(), 4.0);
  engine->js_change_attribute_a("stroke-width", -1, true);
  EXPECT_EQ(master().currentShapeStrokeWidth(), 4.0);
}

TEST_F(SkiaEngine, layer_commands_edit_by_name_and_the_list_reports_the_current_layer) {
  boot();
  std::vector<WexoLayer> layers = engine->js_get_layers_a();
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].name, "Layer 1");
  EXPECT_TRUE(layers[0].current);
  engine->js_layer_create_a("");
  engine->js_layer_create_a("Top");
  layers = engine->js_get_layers_a();
  ASSERT_EQ(layers.size(), 3u);
  // The list runs from the top layer down, and the newest layer is on top. A layer created without
  // a name is numbered, here "Layer 2".
  EXPECT_EQ(layers[0].name, "Top");
  EXPECT_EQ(layers[1].name, "Layer 2");
  EXPECT_TRUE(layers[0].current);

  const std::int64_t cursor = master().undoCursor();
  // Positions in a move count from the bottom, the opposite of the list. "Layer 1" is already
  // lowest, so 0 changes nothing, while the 5 below goes past the three layers and ends at the
  // top.
  engine->js_layer_move_a("Layer 1", 0);  // refused: nothing, no tail
  engine->js_layer_delete_a("No such layer");
  EXPECT_EQ(master().undoCursor(), cursor);
  const std::size_t tails = controller->pointers.size();
  engine->js_layer_move_a("Layer 1", 5);
  EXPECT_EQ(engine->js_get_layers_a()[0].name, "Layer 1");
  engine->js_layer_set_visible_a("Top", false);
  engine->js_layer_set_locked_a("Top", true);
  layers = engine->js_get_layers_a();
  // "Top" is at index 1 now, since "Layer 1" was moved above it.
  EXPECT_FALSE(layers[1].visible);
  EXPECT_TRUE(layers[1].locked);
  // One tail each for the move, the visibility and the lock; the two refused commands before the
  // count added none.
  EXPECT_EQ(controller->pointers.size(), tails + 3);

  std::vector<std::vector<std::string>> applied;
  engine->onApplySelectionNids = [&](const std::vector<std::string>& nids) { applied.push_back(nids); };
  engine->js_layer_select_all_a("Layer 1");
  engine->js_layer_select_all_a("Layer 2");
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0], (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(applied[1].empty());  // an empty layer clears the selection
  engine->js_layer_select_a("Layer 2");
  // Selecting all of a layer's elements and making a layer current are separate commands; this is
  // the second.
  EXPECT_EQ(master().masterCurrentLayerName(), "Layer 2");
}

TEST_F(SkiaEngine, the_save_text_is_the_masters_and_older_text_never_replaces_edits) {
  // The callback keeps returning the document as it was before the nudge. A save that took its
  // text from there would contain x="10" and lose the edit.
  engine->lastKnownDocumentSVG = [] { return std::optional<std::string>(kDocument); };
  boot();
  select({"1"});
  engine->nudgeSelection(5, 0, false);
  std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> calls;
  auto completion = [&](const std::optional<std::string>& value, const std::optional<std::string>& error) {
    calls.emplace_back(value, error);
  };
  engine->js_get_svg_string_block(completion);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(calls[0].first);
  EXPECT_NE(calls[0].first->find("x=\"15\""), std::string::npos);
  // The nids are working marks of the master and are left out of what a save writes.
  EXPECT_EQ(calls[0].first->find("data-wexo-nid"), std::string::npos);

  // With the master gone and no callback there is nothing to write. The completion must still be
  // called once, with the error sentence in place of a text, or the caller would wait for an
  // answer.
  master().discardMaster();
  engine->lastKnownDocumentSVG = nullptr;
  calls.clear();
  engine->js_get_svg_string_block(completion);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].first);
  EXPECT_EQ(calls[0].second, WexoSkiaEngine::saveFailureSentence());
  EXPECT_EQ(engine->js_get_svg_string_a(), std::nullopt);
}

// A raster window's palettes read the document text too: no master and no
// text is nothing to write, not a failed save. Only a save that writes
// nothing logs an error, and it says why.
TEST_F(SkiaEngine, only_a_save_that_writes_nothing_logs_an_error_and_says_why) {
  // Takes the lines written since the mark that open with "ERROR ". Each block below makes its own
  // mark, so an error of one block is not counted in the next.
  const auto errors = [](const DebugLines& debug) {
    std::vector<std::string> out;
    for (const std::string& line : debug.lines())
      if (line.rfind("ERROR ", 0) == 0) out.push_back(line);
    return out;
  };
  {
    DebugLines debug;
    EXPECT_EQ(engine->js_get_svg_string_a(), std::nullopt);
    EXPECT_EQ(errors(debug), std::vector<std::string>{}) << "a read without a document is no failure";
  }
  {
    DebugLines debug;
    // The log drops a line that repeats the one before it within a second,
    // as an earlier test's may: a line of its own comes first.
    utilities::WexoDebugLog::log("test", "saving");
    std::optional<std::string> failure;
    engine->js_get_svg_string_block([&](const std::optional<std::string>& value, const std::optional<std::string>& error) {
      EXPECT_FALSE(value);
      failure = error;
    });
    // The caller gets the general sentence, while the reason goes to the log, where the line
    // checked below has to name it.
    EXPECT_EQ(failure, WexoSkiaEngine::saveFailureSentence());
    const std::vector<std::string> lines = errors(debug);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nothing was written because there is no document text to write"), std::string::npos)
        << lines[0];
  }
  boot();
  {
    DebugLines debug;
    EXPECT_TRUE(engine->js_get_svg_string_a());
    engine->js_get_svg_string_block([](const std::optional<std::string>& value, const std::optional<std::string>& error) {
      EXPECT_TRUE(value);
      EXPECT_FALSE(error);
    });
    EXPECT_EQ(errors(debug), std::vector<std::string>{}) << "a save that works logs no error";
  }
}

TEST_F(SkiaEngine, the_selection_report_logs_each_new_selection_once) {
  boot();
  DebugLines debug;
  engine->selectedPanel({"1"});
  engine->selectedPanel({"1"});
  engine->selectedPanel({"1", "2"});
  // The same two elements in another order count as a new selection for the engine, but the line
  // reads the same as the one before and the log drops it. That leaves three lines for five
  // reports.
  engine->selectedPanel({"2", "1"});
  engine->selectedPanel({});
  // The log drops a repeated line within a second; the engine still noted
  // the new order.
  EXPECT_EQ(debug.area("select"), (std::vector<std::string>{"select <rect> #a", "select 2 elements", "select none"}));
  engine->selectedPanel({"1", "2"});
  engine->selectedPanel({"2", "1"});
  // The order of the last report is kept as it came, which shows that the engine noted the change
  // even though no new line appeared.
  EXPECT_EQ(engine->lastLoggedSelectionNids, (std::vector<std::string>{"2", "1"}));
  // The panels are refreshed on every report, repeated or not: five calls above and two here.
  EXPECT_EQ(controller->panels.size(), 7u);
}

TEST_F(SkiaEngine, paint_defaults_are_kept_per_family_and_saved_once) {
  engine->setCurrentPaint("fill", "#123456", true);
  // "outline" is no paint target and an empty text is no paint, so both calls are dropped. This is
  // why the controller has a single report.
  engine->setCurrentPaint("outline", "#000000", true);
  engine->setCurrentPaint("stroke", "", true);
  EXPECT_EQ(prefs.settings().paint_fill_shape, "#123456");
  EXPECT_EQ(prefs.settings().paint_stroke_shape, std::nullopt);
  // The current paint belongs to the model and needs no loaded document.
  EXPECT_EQ(master().currentPaintForFamily("shape").fill, "#123456");
  ASSERT_EQ(controller->paints.size(), 1u);
  EXPECT_EQ(controller->paints[0], (std::pair<std::string, std::string>{"#123456", "-"}));
  engine->setPaintFamily("textparagraph");
  // An unknown family is ignored and the old one stays in force.
  EXPECT_EQ(engine->gpu_paint_family, "shape");
  engine->setPaintFamily("text");
  // With false as the last argument the paint is saved for the text family, but the controller
  // hears nothing, so the number of reports stays at 1.
  engine->setCurrentPaint("stroke", "none", false);
  EXPECT_EQ(prefs.settings().paint_stroke_text, "none");
  EXPECT_EQ(controller->paints.size(), 1u);

  engine->setCurrentStrokeWidth(0);
  // A width of 0 is a valid setting, in contrast to a font size of 0 below. It is stored for
  // shapes although the family is "text" at this point.
  EXPECT_EQ(prefs.settings().stroke_width_shape, 0.0);
  engine->setCurrentFontSize(0);
  engine->setCurrentFontSize(-3);
  EXPECT_EQ(prefs.settings().font_size_text, std::nullopt);
  engine->setCurrentFontSize(14);
  EXPECT_EQ(master().currentTextFontSize(), 14.0);
}

TEST_F(SkiaEngine, only_the_menu_features_whose_commands_run_are_supported) {
  // Stacking order, the colour filters and Blend Colors, arrowheads, image
  // effects, Outline Stroke, Offset Path, clipping masks, the Pathfinder,
  // Convert to Path, Add Anchor Points and Subdivide, Create Outlines,
  // Rasterize, Expand, blends, crop marks, Expand Appearance, Flatten
  // Transparency, Object Mosaic and groups run natively; every other
  // feature's command is not built yet.
  const std::set<int> native{4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 18, 21, 22, 26, 27, 28, 29, 31, 37};
  for (int code = 0; code <= 40; ++code) {
    EXPECT_EQ(engine->supportsFeature(code), native.contains(code)) << code;
  }
  EXPECT_TRUE(engine->bridge_ready());
}

// A stroked open path beside the two filled rectangles: the path operations
// take the path and refuse the rectangles.
const char* kPathDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<path id=\"p\" data-wexo-nid=\"3\" d=\"M100 20 L160 20 L160 80 L100 80\" fill=\"none\" "
    "stroke=\"#000000\" stroke-width=\"6\"/>"
    "</g></svg>";

// Each path operation over its roads: its empty result without a master,
// with an empty selection and on a refusal; on the path one undo step that
// changes the document, which undo and redo restore byte for byte.
TEST_F(SkiaEngine, path_operations_change_the_document_in_one_undoable_step) {
  struct Command {
    const char* name;
    // The command's result as 1 (made) or 0 (empty result).
    std::function<std::int64_t(WexoSkiaEngine&)> run;
    // Run on the rectangle, where all of them must fail. For outlining and smoothing it is the
    // same call as run, so the element is what makes the difference; the offsets use a distance of
    // 0.
    std::function<std::int64_t(WexoSkiaEngine&)> refused;
    // Null where the undo label is not checked.
    const char* label;
    // Whether the result is a new element that the views have to select. Smoothing edits the path
    // in place and leaves the selection alone.
    bool selects_new;
  };
  // Reduces the answer to its count of outlined elements. On every road it also checks that none
  // was reported as skipped.
  auto outline = [](WexoSkiaEngine& e) -> std::int64_t {
    const WexoSkiaEngine::OutlineAnswer answer = e.js_outline_stroke_a();
    EXPECT_EQ(answer.skipped, 0);
    return answer.done;
  };
  const Command commands[] = {
      {"outline stroke", outline, outline, nullptr, true},
      {"offset path", [](WexoSkiaEngine& e) { return e.js_offset_path_a(4, std::nullopt); },
       [](WexoSkiaEngine& e) { return e.js_offset_path_a(0, "round"); }, nullptr, true},
      {"offset path, round", [](WexoSkiaEngine& e) { return e.js_offset_path_a(-2, "round"); },
       [](WexoSkiaEngine& e) { return e.js_offset_path_a(0, std::nullopt); }, nullptr, true},
      {"smooth", [](WexoSkiaEngine& e) { return e.js_smooth_path_a(); },
       [](WexoSkiaEngine& e) { return e.js_smooth_path_a(); }, "Smooth", false},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    engine = WexoSkiaEngine::create({&prefs, &defaults});
    controller = std::make_shared<RecordingController>();
    engine->set_gui_delegatex(controller);
    std::vector<std::vector<std::string>> applied;
    engine->onApplySelectionNids = [&](const std::vector<std::string>& nids) { applied.push_back(nids); };

    EXPECT_EQ(command.run(*engine), 0);  // no master, no way to rebuild it
    ASSERT_TRUE(engine->bootMaster(kPathDocument));
    const std::string before = saved();
    EXPECT_EQ(command.run(*engine), 0);  // empty selection
    select({"1"});
    EXPECT_EQ(command.refused(*engine), 0);  // the rectangle has no stroke, is no path, or the distance is 0
    select({"3"});
    // Repeated on the path just for the offsets, whose distance of 0 is refused there too. The
    // other two would succeed on the path and make a step too early.
    if (std::string(command.name).rfind("offset", 0) == 0) {
      EXPECT_EQ(command.refused(*engine), 0);
    }
    EXPECT_EQ(master().undoCursor(), 0);
    EXPECT_EQ(saved(), before);
    EXPECT_TRUE(controller->pointers.empty());
    EXPECT_TRUE(applied.empty());

    ASSERT_EQ(command.run(*engine), 1);
    EXPECT_EQ(master().undoCursor(), 1);
    const std::string after = saved();
    EXPECT_NE(after, before);
    if (command.label) {
      EXPECT_EQ(master().undoLabel(), command.label);
    }
    EXPECT_EQ(controller->pointers, std::vector<std::int64_t>{1});
    EXPECT_EQ(controller->edited_marks, 1);
    if (command.selects_new) {
      ASSERT_EQ(applied.size(), 1u);
      EXPECT_FALSE(applied[0].empty());
      EXPECT_EQ(applied[0], master().masterSelectionNids()) << "the views select what was made";
      // The source path is no longer among the selected elements, just what was made from it.
      EXPECT_EQ(std::count(applied[0].begin(), applied[0].end(), "3"), 0);
    } else {
      EXPECT_TRUE(applied.empty());
      EXPECT_EQ(master().masterSelectionNids(), std::vector<std::string>{"3"});
    }

    // Back at 0 after a single undo, so making the new outline and replacing the selection were
    // not recorded as separate steps.
    engine->menuUndo();
    EXPECT_EQ(master().undoCursor(), 0) << "one step";
    EXPECT_EQ(saved(), before);
    engine->redoMaster();
    EXPECT_EQ(saved(), after);
  }
}

TEST_F(SkiaEngine, offset_path_answers_0_whenever_nothing_was_made) {
  EXPECT_EQ(engine->js_offset_path_a(4, "miter"), 0);  // no master
  ASSERT_TRUE(engine->bootMaster(kPathDocument));
  EXPECT_EQ(engine->js_offset_path_a(4, "miter"), 0);  // nothing selected
  select({"3"});
  // NaN is tried next to 0 because it compares unequal to 0, so a plain test for zero would let it
  // through.
  for (double distance : {0.0, std::nan("")}) {
    EXPECT_EQ(engine->js_offset_path_a(distance, "miter"), 0) << distance;
  }
  EXPECT_EQ(master().undoCursor(), 0);
  EXPECT_TRUE(controller->pointers.empty());
}

TEST_F(SkiaEngine, outline_stroke_availability_is_the_masters_answer_for_the_selection) {
  EXPECT_FALSE(engine->js_can_outline_stroke_a());  // no master
  ASSERT_TRUE(engine->bootMaster(kPathDocument));
  struct Case {
    std::vector<std::string> selection;
    bool can;
  };
  // One element with a stroke is enough, even beside one without. A nid that names no element
  // counts as an empty selection.
  const Case cases[] = {{{}, false}, {{"1"}, false}, {{"3"}, true}, {{"1", "3"}, true}, {{"404"}, false}};
  for (const Case& c : cases) {
    select(c.selection);
    EXPECT_EQ(engine->js_can_outline_stroke_a(), c.can) << ::testing::PrintToString(c.selection);
  }
  EXPECT_EQ(master().undoCursor(), 0);

  // The window controller's query seat passes the answer on while the
  // engine lives.
  select({"3"});
  auto seat = std::make_unique<WexoEngineSelectionQueries>(engine);
  bool can = false;
  EXPECT_TRUE(seat->can_outline_stroke(&can));
  EXPECT_TRUE(can);
  // The seat does not keep the engine alive. The value is set to true first, so the last check can
  // show that a query without an engine leaves the caller's variable as it was.
  engine.reset();
  can = true;
  EXPECT_FALSE(seat->can_outline_stroke(&can));
  EXPECT_TRUE(can) << "left alone";
}

TEST_F(SkiaEngine, page_only_requirements_report_their_dead_path_once_per_run) {
  korvi::testing::LogCapture log;
  engine->js_set_host_name_a("a");
  engine->js_set_host_name_a("b");
  engine->js_set_diagnostics_enabled_a(true);
  engine->js_update_preferences_a();
  int host = 0, diagnostics = 0, preferences = 0;
  for (const std::string& line : log.lines()) {
    // The comparison adds 1 for a line that contains the text and 0 otherwise. Two calls with
    // different names must still give one line.
    host += line.find("dead-path: skia:js_set_host_name_a(_:)") != std::string::npos;
    diagnostics += line.find("dead-path: skia:js_set_diagnostics_enabled_a(_:)") != std::string::npos;
    preferences += line.find("js_update_preferences_a") != std::string::npos;
  }
  EXPECT_EQ(host, 1);
  EXPECT_EQ(diagnostics, 1);
  EXPECT_EQ(preferences, 0);
}

TEST_F(SkiaEngine, the_session_font_size_steps_stay_between_6_and_288) {
  struct Case {
    std::string size;
    double step;
    bool answer;
    std::optional<std::string> applied;
  };
  // Sizes stop at the limits: 287.5 + 2 becomes 288 and 7 - 2 becomes 6. A size of 300 is already
  // past the limit, so the step is answered but nothing is applied. A size of 0 ends at 18, not at
  // 2. A step of 0 and text that is not wholly a number, such as "12px", are refused.
  const Case cases[] = {
      {"287.5", 2, true, "288"}, {"300", 2, true, std::nullopt}, {"7", -2, true, "6"},
      {"0", 2, true, "18"},      {"12", 0, false, std::nullopt}, {" mixed", 1, false, std::nullopt},
      {"12px", 1, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Emptied for each case, so a style applied earlier cannot pass for one applied now.
    std::optional<std::string> applied;
    engine->textEditCharReport = [&] { return WexoSkiaEngine::SessionStyle{{"fs", c.size}}; };
    engine->textEditCharStyle = [&](const WexoSkiaEngine::SessionStyle& style) {
      applied = style.at("fs");
      return true;
    };
    EXPECT_EQ(engine->editSessionNudgeFontSize(c.step), c.answer);
    EXPECT_EQ(applied, c.applied);
  }
  int calls = 0;
  engine->textEditCharReport = [] { return WexoSkiaEngine::SessionStyle{{"ts", "0"}}; };
  engine->textEditCharStyle = [&](const WexoSkiaEngine::SessionStyle&) { return ++calls > 0; };
  // The tracking is already 0, so the request counts as done without sending a style. The nudge by
  // 25 is a real change and sends one.
  EXPECT_TRUE(engine->editSessionSetTracking(0));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(engine->editSessionNudgeTracking(25));
  EXPECT_EQ(calls, 1);
}


// The appearance, arrangement and paint commands run on the master: one
// step each on the selection, undone byte for byte.
TEST_F(SkiaEngine, appearance_and_arrangement_commands_make_one_undoable_step) {
  struct Command {
    const char* what;
    std::function<void(WexoSkiaEngine&)> run;
    const char* element;
    const char* name;
    // The expected attribute follows from the document. Opacity is given in percent, so 50 becomes
    // 0.5. Aligning right uses painted edges: the path ends at 160 plus half its stroke of 6,
    // which is 163, and the square of 20 then starts at 143. Rotations turn about the square's
    // centre, 20, 20.
    const char* value;
  } commands[] = {
      {"opacity", [](WexoSkiaEngine& e) { e.js_change_attribute_a("opacity", 50, true); }, "a", "opacity", "0.5"},
      {"attribute", [](WexoSkiaEngine& e) { e.js_change_attribute_a("stroke-width", 3, true); }, "p", "stroke-width",
       "3"},
      {"align left to the page", [](WexoSkiaEngine& e) { e.js_align_page_a("l"); }, "a", "x", "0"},
      {"align right", [](WexoSkiaEngine& e) { e.js_align_element_a("r"); }, "a", "x", "143"},
      {"paint", [](WexoSkiaEngine& e) { e.js_set_paint_a("fill", "00ff00"); }, "a", "fill", "#00ff00"},
      {"switch", [](WexoSkiaEngine& e) { e.js_switch_paint_a(); }, "a", "stroke", "#ff0000"},
      {"blend", [](WexoSkiaEngine& e) { e.js_set_blend_mode_a("xor"); }, "a", "data-wexo-blend", "xor"},
      {"dash", [](WexoSkiaEngine& e) { e.js_change_stroke_style_a("4 2"); }, "p", "stroke-dasharray", "4 2"},
      {"angle", [](WexoSkiaEngine& e) { e.js_change_angle_a(30); }, "a", "transform", "rotate(30 20 20)"},
      {"angle gesture",
       [](WexoSkiaEngine& e) {
         // The angle goes through the same begin, note and end as a panel drag. The 10 is an
         // intermediate value, so one step with 45 is expected.
         e.js_begin_undo_a("angle");
         e.notePanelGestureValue(WexoSkiaEngine::PanelUndoGesture::Angle{10});
         e.notePanelGestureValue(WexoSkiaEngine::PanelUndoGesture::Angle{45});
         EXPECT_TRUE(e.js_end_undo_a());
       },
       "a", "transform", "rotate(45 20 20)"},
  };
  for (const Command& command : commands) {
    // Loading the document again also clears the history, so the cursor is 1 after each command.
    ASSERT_TRUE(engine->bootMaster(kPathDocument));
    const std::string before = saved();
    // Both elements are selected for all commands because aligning right needs the path as its
    // partner; the other rows then check one of the two.
    select({"1", "3"});
    command.run(*engine);
    EXPECT_EQ(master().undoCursor(), 1) << command.what;
    EXPECT_EQ(attr(command.element, command.name), command.value) << command.what;
    engine->menuUndo();
    EXPECT_EQ(saved(), before) << command.what;
  }
}

TEST_F(SkiaEngine, arrangement_and_paint_refusals_leave_the_document_alone) {
  ASSERT_TRUE(engine->bootMaster(kPathDocument));
  const std::string before = saved();
  engine->js_move_up_a();  // nothing selected
  select({"3"});
  engine->js_move_up_a();  // already on top
  engine->js_align_element_a("hl");
  // A reference to a gradient is not accepted as a plain paint, and the refusal leaves no step.
  EXPECT_FALSE(engine->js_set_paint_a("fill", "url(#g)"));
  engine->js_change_attribute_a("opacity", 20, false);  // an intermediate value
  EXPECT_EQ(master().undoCursor(), 0);
  EXPECT_EQ(saved(), before);
  // The same selected path does move when there is something below it, so the refusals above were
  // not caused by a lost selection.
  ASSERT_TRUE(engine->js_z_order_a("bottom"));
  EXPECT_EQ(master().undoLabel(), "Send to Back");
}

}  // namespace

}  // namespace brenlow

// The native engine's tool commits, Transform Again, path points, symbols,
// image links and the page size, on a real master: each command's road (no
// master, failed recovery, empty selection, refusal), one undo step per
// success with the commit tail, and a save text xmllint accepts after it.
#include "Brenlow/models/engine/WexoSkiaEngine.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

namespace {

using nlohmann::json;
using Nids = std::vector<std::string>;

// Two overlapping rectangles and one apart, a closed path, an instance of a
// document symbol and a linked image.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:se=\"https://korvi.org/ns/se\" width=\"400\" height=\"300\">"
    "<defs><symbol id=\"star\" viewBox=\"0 0 40 20\"><title>Star &amp; Co</title>"
    "<rect width=\"40\" height=\"20\" fill=\"#ffcc00\"/></symbol></defs>"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\" "
    "stroke=\"#00ff00\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"50\" y=\"10\" width=\"20\" height=\"20\" fill=\"#0000ff\"/>"
    "<rect id=\"c\" data-wexo-nid=\"6\" x=\"20\" y=\"20\" width=\"20\" height=\"20\" fill=\"#00ffff\"/>"
    "<path id=\"p\" data-wexo-nid=\"3\" d=\"M100 20 L160 20 L160 80 L100 80 Z\" fill=\"#cccccc\" "
    "stroke=\"#000000\" stroke-width=\"2\"/>"
    "<use id=\"u\" data-wexo-nid=\"4\" xlink:href=\"#star\" x=\"200\" y=\"200\" width=\"40\" height=\"20\"/>"
    "<image id=\"img\" data-wexo-nid=\"5\" x=\"250\" y=\"20\" width=\"64.7\" height=\"32\" "
    "xlink:href=\"data:image/png;base64,AAAA\" se:link-href=\"/pictures/pic.png\" se:link-name=\"pic.png\"/>"
    "</g></svg>";

// Stands in for the window's side of the engine and records each notification, so a test can check
// what was announced, in which order and how often.
struct CommitsController : WexoDocManagerProtocol {
  void refresh_workarea_scroll() override {}
  // An absent pointer is stored as -1. The cursors compared here are 0 or more, so the two cannot
  // be confused.
  void note_undo_stack_pointer(std::optional<std::int64_t> pointer) override { pointers.push_back(pointer.value_or(-1)); }
  // A side that is not being reported is stored as "-", which keeps "no news about the fill" apart
  // from a fill of "none".
  void set_selection_paint(const std::optional<std::string>& fill, const std::optional<std::string>& stroke) override {
    paints.emplace_back(fill.value_or("-"), stroke.value_or("-"));
  }
  bool editor_is_ready() const override { return true; }
  // Counts just the calls that mark the document as edited. A call that clears the mark leaves the
  // count alone.
  void set_document_edited(bool edited) override { edited_marks += edited ? 1 : 0; }
  void note_canvas_size(double width, double height) override { sizes.emplace_back(width, height); }
  void update_links_palette(const json& records) override { links.push_back(records); }

  // A successful command adds its new undo position here as part of its commit tail. An empty list
  // therefore proves that nothing was committed.
  std::vector<std::int64_t> pointers;
  std::vector<std::pair<std::string, std::string>> paints;
  std::vector<std::pair<double, double>> sizes;
  std::vector<json> links;
  int edited_marks = 0;
};

// Public: the command tables' entries reach the fixture.
class SkiaEngineToolCommits : public ::testing::Test {
 public:
  void SetUp() override {
    platform::mark_main_thread();
    fresh();
  }
  // Queued work is run now, while the engine and the controller still exist. The text edit state
  // is shared by the whole process, so its paint family is put back to "shape" for the tests that
  // follow.
  void TearDown() override {
    platform::drain_main_queue();
    sharedTextEditState().paint_family.set("shape");
  }

  // Gives the test an engine without a document and a controller with empty records. The
  // preferences and defaults are kept, so a width saved earlier in the same test is still there
  // afterwards.
  void fresh() {
    engine = WexoSkiaEngine::create({&prefs, &defaults});
    controller = std::make_shared<CommitsController>();
    engine->set_gui_delegatex(controller);
  }
  // The assertion leaves just this helper when the boot fails. The calling test records the
  // failure and carries on with its next line.
  void boot(const char* svg = kDocument) { ASSERT_TRUE(engine->bootMaster(svg)); }
  skiabridge::WexoSkiaModel& master() { return *engine->native_model; }
  void select(const Nids& nids) { master().masterScene()->selection = master().masterNodeIdsForNids(nids); }
  std::string text() { return master().serializeMaster().value_or(""); }
  // The attribute written `qname` of the element with the id, "<none>"
  // when it has none.
  std::string attr(const char* id, std::string_view qname) {
    // The comparison uses the name as written, prefix included, so "xlink:href" and a plain "href"
    // are different attributes here. That is what lets the image tests tell se:link-href and
    // xlink:href apart.
    const svgscene::Node* node = element(id);
    if (!node) return "<missing>";
    for (const svgscene::Attr& a : node->attrs) {
      if (a.qname == qname) return a.value;
    }
    return "<none>";
  }
  // Depth-first search in document order, starting below the root. The pointer leads into the live
  // scene, so use it before the next command changes the tree.
  const svgscene::Node* element(std::string_view id) {
    std::function<const svgscene::Node*(const svgscene::Node&)> find = [&](const svgscene::Node& n) {
      for (const svgscene::Node& child : n.children) {
        if (child.type == svgscene::NodeType::element && child.attr("id") == id) return &child;
        if (const svgscene::Node* hit = find(child)) return hit;
      }
      // The cast gives all three returns the same pointer type. A bare nullptr has a type of its
      // own and the lambda's return type could not be deduced.
      return static_cast<const svgscene::Node*>(nullptr);
    };
    return find(master().masterScene()->root);
  }
  // Counts in the serialized text, not in the tree. The needle is a plain prefix match: "<use"
  // counts the start tags of instances, and a needle such as fill="#0000ff" counts the elements
  // painted that way.
  std::size_t count(std::string_view needle) {
    const std::string svg = text();
    std::size_t n = 0;
    for (std::size_t at = svg.find(needle); at != std::string::npos; at = svg.find(needle, at + 1)) ++n;
    return n;
  }
  // The save text is well-formed XML to xmllint.
  void expect_well_formed(const std::string& name) {
    // On a machine without xmllint this check is skipped and the test can still pass on its other
    // expectations.
    if (!korvi::testing::program_on_path("xmllint")) return;
    const std::filesystem::path file = dir / (name + ".svg");
    // Uses the text meant for saving, a different serialization from the one the before and after
    // comparisons use, so each successful command exercises both.
    ASSERT_TRUE(platform::write_file_atomically(file, master().serializeMasterForSave().value_or("")));
    std::string error;
    EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", file.string()}, {}, &error)) << error;
  }
  std::optional<WexoSkiaEngine::PageBox> box_of(const Nids& nids) { return engine->selectionPageBox(nids); }

  // The order of these members matters: the file path needs the directory, the preferences need
  // the defaults, and the engine holds pointers to both. Being last, the engine is destroyed
  // first.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<CommitsController> controller;
  std::shared_ptr<WexoSkiaEngine> engine;
};

// Every command over its roads: nothing without a master or after a
// recovery that finds no text; a selection command with nothing selected
// and a refused command leave no step; a success is exactly one undo step
// with the commit tail, and the saved text stays well-formed.
TEST_F(SkiaEngineToolCommits, each_command_takes_its_road_and_a_success_is_one_undo_step) {
  using Run = std::function<void(SkiaEngineToolCommits&)>;
  struct Command {
    const char* name;
    // When set, the command is also run with an empty selection and must leave the document and
    // the undo position alone. Commands that name their target or bring their own geometry leave
    // it false.
    bool needs_selection;
    Nids selection;
    Run run;
    Run refused;  // a call the master turns down; none when it has none
  };
  // The first stroke is the path for the pencil and the spray. The second runs at y 20 from x 0 to
  // 40, straight through rectangle a, which spans 10 to 30 both ways, so the eraser has something
  // to cut.
  const std::vector<std::pair<double, double>> stroke{{5, 100}, {40, 120}, {80, 110}, {120, 140}};
  const std::vector<std::pair<double, double>> across_a{{0, 20}, {15, 20}, {40, 20}};
  const Command commands[] = {
      {"add anchor points", true, {"3"}, [](auto& t) { t.engine->js_add_anchor_points_a(); },
       [](auto& t) {
         // Nid 4 is the instance of the star symbol. It has no path of its own to which points
         // could be added, so the call must leave no step.
         t.select({"4"});
         t.engine->js_add_anchor_points_a();
       }},
      {"subdivide", true, {"3"}, [](auto& t) { t.engine->js_subdivide_path_a(); },
       [](auto& t) {
         // As with adding anchor points, an instance offers no segments to divide.
         t.select({"4"});
         t.engine->js_subdivide_path_a();
       }},
      {"divide", true, {"1", "6"}, [](auto& t) { t.engine->js_pathfinder_ex_a("divide"); },
       [](auto& t) { t.engine->js_pathfinder_ex_a("unite"); }},
      {"round corners", true, {"3"}, [](auto& t) { t.engine->js_round_corners_a(6); },
       [](auto& t) {
         // The radius is the one that succeeds on the closed path, so the refusal comes from the
         // kind of element and not from the number.
         t.select({"4"});
         t.engine->js_round_corners_a(6);
       }},
      {"break symbol link", true, {"4"}, [](auto& t) { t.engine->js_break_symbol_link_a(); },
       [](auto& t) {
         // A plain rectangle has no symbol link. The call returns how many links it broke, here 0.
         t.select({"2"});
         EXPECT_EQ(t.engine->js_break_symbol_link_a(), 0);
       }},
      {"default paint", true, {"2"}, [](auto& t) { t.engine->js_paint_default_a(); }, nullptr},
      {"no paint", true, {"2"}, [](auto& t) { t.engine->js_set_paint_none_a(); }, nullptr},
      {"eyedropper", true, {"2"}, [](auto& t) { t.engine->js_eyedropper_apply_a("1"); },
       [](auto& t) { t.engine->js_eyedropper_apply_a("99"); }},
      {"eyedropper background", true, {"2"}, [](auto& t) { t.engine->js_eyedropper_background_fill_a(); }, nullptr},
      {"swatch drop", false, {}, [](auto& t) { t.engine->js_swatch_apply_to_node_a("2", "s1", "#123456"); },
       [](auto& t) { t.engine->js_swatch_apply_to_node_a("2", "s1", ""); }},
      {"add guide", false, {}, [](auto& t) { t.engine->js_add_guide_a("h", 50); },
       [](auto& t) { t.engine->js_add_guide_a("x", 50); }},
      {"create path", false, {}, [](auto& t) { t.engine->js_create_path_a("M0 0 L10 10", true); },
       [](auto& t) { t.engine->js_create_path_a("", true); }},
      {"pencil", false, {}, [&](auto& t) { t.engine->js_pencil_stroke_a(stroke, std::nullopt, 1); },
       [](auto& t) { t.engine->js_pencil_stroke_a({}, std::nullopt, 1); }},
      {"spray", false, {}, [&](auto& t) { t.engine->js_spray_stroke_a(stroke); },
       [](auto& t) { t.engine->js_spray_stroke_a({}); }},
      {"erase", false, {}, [&](auto& t) { t.engine->js_erase_stroke_a(across_a); },
       [](auto& t) { t.engine->js_erase_stroke_a({{380, 290}, {390, 295}}); }},
      {"rename symbol", false, {}, [](auto& t) { t.engine->js_rename_symbol_a("star", "Big star"); },
       [](auto& t) { EXPECT_FALSE(t.engine->js_rename_symbol_a("nosuch", "Big star")); }},
      {"library symbol", false, {},
       [](auto& t) { t.engine->js_place_library_symbol_a("M0 0 L10 0 L5 8 Z", "Arrow", "arrow 1", 150); },
       [](auto& t) { t.engine->js_place_library_symbol_a("", "Arrow", "arrow 1", 150); }},
      {"embed image", false, {}, [](auto& t) { t.engine->js_embed_image_a("img"); },
       [](auto& t) { t.engine->js_embed_image_a("a"); }},
      {"update image", false, {},
       [](auto& t) { t.engine->js_update_image_a({"img", "file:///pictures/new.png", "", "", false, false, {}, {}}); },
       [](auto& t) { t.engine->js_update_image_a({"nosuch", "file:///x.png", "", "", false, false, {}, {}}); }},
      {"extract image", false, {}, [](auto& t) { t.engine->js_extract_image_a("img", "data:", "/out.png", "out"); },
       [](auto& t) { t.engine->js_extract_image_a("img", "data:", "", "out"); }},
      {"page size", false, {}, [](auto& t) { t.engine->setDocumentSize(500, 350); },
       [](auto& t) { t.engine->setDocumentSize(400, 300); }},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    // Each command starts from a new engine, so the position checks below can use the fixed values
    // 0 and 1.
    fresh();
    command.run(*this);  // no master, nothing to rebuild it from
    // This callback supplies the text from which a lost master may be rebuilt. An empty text is
    // not a document, so the command has to give up a second time without creating a master.
    engine->lastKnownDocumentSVG = [] { return std::optional<std::string>(""); };
    command.run(*this);  // the recovery finds no text
    EXPECT_FALSE(master().hasMaster());
    EXPECT_TRUE(controller->pointers.empty());

    // From here the same command meets a real document. The steps go from those that must change
    // nothing to the one that must succeed, so the success is measured against an untouched
    // document.
    boot();
    const std::string before = text();
    if (command.needs_selection) {
      command.run(*this);
      EXPECT_EQ(text(), before);
      EXPECT_EQ(master().undoCursor(), 0);
    }
    // The refused call may select an element itself. The selection is not part of the serialized
    // text, so the comparison with the earlier text still holds.
    if (command.refused) {
      command.refused(*this);
      EXPECT_EQ(master().undoCursor(), 0);
      EXPECT_EQ(text(), before);
    }
    // Neither the runs without a master, nor the one without a selection, nor the refusal may tell
    // the window about a commit.
    EXPECT_TRUE(controller->pointers.empty());
    // Also replaces whatever the refused call had selected. For commands that need no selection
    // the list is empty, and this clears it.
    select(command.selection);
    command.run(*this);
    // The position, the single pointer report and the single edited mark together show one commit.
    // A command that split its work would end at 2 or report twice.
    EXPECT_EQ(master().undoCursor(), 1);
    EXPECT_NE(text(), before);
    EXPECT_EQ(controller->pointers, std::vector<std::int64_t>{1});
    EXPECT_EQ(controller->edited_marks, 1);
    expect_well_formed(command.name);
    // One undo has to be enough to return to position 0, whatever number of elements or attributes
    // the command changed.
    master().undo();
    EXPECT_EQ(master().undoCursor(), 0);
  }
}

TEST_F(SkiaEngineToolCommits, default_paint_is_one_undo_step_and_always_becomes_the_current_paint) {
  boot();
  engine->js_paint_default_a();  // nothing selected: only the current paint
  EXPECT_EQ(master().undoCursor(), 0);
  // Stroke and fill are announced in two separate calls, stroke first, each leaving the other side
  // as "-".
  EXPECT_EQ(controller->paints, (std::vector<std::pair<std::string, std::string>>{{"-", "#000000"}, {"#ffffff", "-"}}));
  EXPECT_EQ(prefs.settings().paint_stroke_shape, "#000000");
  EXPECT_EQ(prefs.settings().paint_fill_shape, "#ffffff");

  controller->paints.clear();
  select({"1", "2"});
  // Two elements and two attributes each make four changes, and they still have to end up under
  // one label.
  engine->js_paint_default_a();
  EXPECT_EQ(master().undoStackLabels(), std::vector<std::string>{"Default Fill and Stroke"});
  EXPECT_EQ(attr("a", "stroke"), "#000000");
  EXPECT_EQ(attr("b", "stroke"), "#000000");
  EXPECT_EQ(attr("a", "fill"), "#ffffff");
  EXPECT_EQ(attr("b", "fill"), "#ffffff");
  // The elements took both: the chips are not told a paint of their own.
  for (const auto& [fill, stroke] : controller->paints) {
    EXPECT_NE(fill, "#ffffff");
    EXPECT_NE(stroke, "#000000");
  }
  master().undo();  // one Undo takes both sides back
  EXPECT_EQ(attr("a", "stroke"), "#00ff00");
  EXPECT_EQ(attr("a", "fill"), "#ff0000");
  // Rectangle b had no stroke before the command, so undo has to remove the attribute and not
  // leave an empty or "none" value.
  EXPECT_EQ(attr("b", "stroke"), "<none>");

  // "No paint" acts on the active side alone. With stroke active, a loses its green stroke, keeps
  // its red fill, and "none" becomes the current stroke of new shapes.
  engine->setActivePaintTarget(SVGPanelEnumColorType::stroke);
  select({"1"});
  engine->js_set_paint_none_a();
  EXPECT_EQ(attr("a", "stroke"), "none");
  EXPECT_EQ(attr("a", "fill"), "#ff0000");
  EXPECT_EQ(prefs.settings().paint_stroke_shape, "none");
}

TEST_F(SkiaEngineToolCommits, tool_commits_read_their_widths_and_a_dropped_swatch_fills_only_its_element) {
  boot();
  // Rectangle a is selected on purpose: the swatch goes to the element named in the call, b, and
  // must not spread to the selection.
  select({"1"});
  engine->js_swatch_apply_to_node_a("2", "s1", "#123456");
  EXPECT_EQ(attr("b", "fill"), "#123456");
  // The swatch id is stored next to the colour, so the element records which swatch its fill came
  // from.
  EXPECT_EQ(attr("b", "se:fill-swatch"), "s1");
  EXPECT_EQ(attr("a", "fill"), "#ff0000");

  // A negative spray width counts as 0, the spray's own default.
  defaults.set("WexoSpraySize", -5.0);
  // The sprayed marks are expected inside one new group, so the number of groups rises by exactly
  // 1 however many marks the stroke makes.
  const std::size_t groups = count("<g");
  engine->js_spray_stroke_a({{200, 100}, {220, 110}});
  EXPECT_EQ(count("<g"), groups + 1);

  // The eraser's saved width decides what a stroke beside a shape reaches.
  defaults.set("WexoEraserSize", 2.0);
  const std::int64_t cursor = master().undoCursor();
  engine->js_erase_stroke_a({{50, 5}, {70, 5}});  // 5 above b's top edge
  EXPECT_EQ(master().undoCursor(), cursor);
  defaults.set("WexoEraserSize", 30.0);
  engine->js_erase_stroke_a({{50, 5}, {70, 5}});
  EXPECT_EQ(master().undoCursor(), cursor + 1);

  // The store is outside input: a width that is not finite is no width.
  for (double unusable : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), -1.0}) {
    defaults.set("WexoEraserSize", unusable);
    // False asks for the eraser's width. An infinite, undefined or negative stored value reads as
    // absent, so a caller falls back to a default and does not compute with it.
    EXPECT_EQ(engine->js_get_brush_width_a(false), std::nullopt) << unusable;
  }
}

// The repeat table: what a remembered transform does when repeated as such
// ("a") or as a copy ("c"), the steps it leaves, where the selection ends and
// the record it leaves for the next repeat.
TEST_F(SkiaEngineToolCommits, transform_again_repeats_the_remembered_transform_and_records_the_next) {
  using Record = WexoSkiaEngine::WexoLastTransform;
  auto move = [](const char* kind, double dx, double dy) {
    Record r;
    r.kind = kind;
    r.dx = dx;
    r.dy = dy;
    return r;
  };
  // Builds a scale or a rotation. Both directions share one factor, given in percent: 150 is one
  // and a half times the size, and 100 leaves the size alone.
  auto turn = [](const char* kind, double sx, double angle, bool copy) {
    Record r;
    r.kind = kind;
    r.sx = r.sy = sx;
    r.angle = angle;
    r.copy = copy;
    r.dx = 5;  // stale: a repeat of a non-move leaves 0
    return r;
  };
  // One row is a remembered transform, a selection and a run of keys, followed by everything the
  // run should leave behind.
  struct Case {
    const char* name;
    std::optional<Record> record;
    Nids selection;
    // Each character is one command, carried out from left to right. "ca" repeats as a copy and
    // then repeats whatever that copy left in the record.
    const char* keys;
    std::vector<std::string> labels;
    int added;                                   // elements more than before
    // When absent, the box is not checked. Otherwise it is the box of what ends up selected, which
    // after a copy is the newest copy. Moving b twice by (10, -5) takes (50, 10) to (70, 0), and
    // two copies in a row end at the same place.
    std::optional<WexoSkiaEngine::PageBox> box;  // of the selection at the end
    // A copied move is remembered as "duplicate_move", so the next plain repeat copies again: "ca"
    // adds two elements. A copied rotation keeps its kind and has its copy flag set, with the same
    // effect. With nothing selected the record stays exactly as it was, stale offset included.
    std::optional<Record> after;
  };
  const Case cases[] = {
      {"nothing remembered", std::nullopt, {"2"}, "a", {}, 0, WexoSkiaEngine::PageBox{50, 10, 20, 20}, std::nullopt},
      {"nothing remembered, as a copy", std::nullopt, {"2"}, "c", {"Clone Elements"}, 1, std::nullopt, std::nullopt},
      {"a move twice", move("move", 10, -5), {"2"}, "aa", {"Move", "Move"}, 0,
       WexoSkiaEngine::PageBox{70, 0, 20, 20}, move("move", 10, -5)},
      {"a move as a copy, then again", move("move", 10, -5), {"2"}, "ca", {"Duplicate", "Duplicate"}, 2,
       WexoSkiaEngine::PageBox{70, 0, 20, 20}, move("duplicate_move", 10, -5)},
      {"a scale with nothing selected", turn("scale", 120, 0, false), {}, "a", {}, 0, std::nullopt,
       turn("scale", 120, 0, false)},
      {"a scale", turn("scale", 150, 0, false), {"2"}, "a", {"Scale"}, 0, WexoSkiaEngine::PageBox{45, 5, 30, 30},
       [&] {
         // Scaling b by 150 percent about its centre (60, 20) turns 20 by 20 into 30 by 30, so its
         // corner moves from (50, 10) to (45, 5). The repeat clears the leftover horizontal offset
         // of 5.
         Record r = turn("scale", 150, 0, false);
         r.dx = 0;
         return r;
       }()},
      {"a rotation as a copy copies again", turn("rotate", 100, 90, false), {"2"}, "ca", {"Rotate", "Rotate"}, 2,
       std::nullopt, [&] {
         // The record started with the copy flag off. Repeating it as a copy turns the flag on,
         // which is why the plain repeat after it adds a second element.
         Record r = turn("rotate", 100, 90, true);
         r.dx = 0;
         return r;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    boot();
    engine->last_transform = c.record;
    select(c.selection);
    // Every element of this document that can be selected carries one nid attribute, so counting
    // them counts elements, and each copy adds one.
    const std::size_t elements = count("data-wexo-nid");
    for (const char* key = c.keys; *key; ++key) {
      if (*key == 'a') engine->js_transform_again_a();
      if (*key == 'c') engine->js_transform_again_copy_a();
      // Checked after each key, so a damaged document in the middle of a run is noticed even if
      // the next repeat would hide it.
      expect_well_formed(c.name);
    }
    EXPECT_EQ(master().undoStackLabels(), c.labels);
    EXPECT_EQ(count("data-wexo-nid"), elements + c.added);
    if (c.box) EXPECT_EQ(box_of(master().masterSelectionNids()), c.box);
    EXPECT_EQ(engine->last_transform, c.after);
  }
}

// A remembered pivot belongs to the set of elements it was made for. The same set reuses the
// stored point. A different set gets a new point at the same relative place in its own box.
TEST_F(SkiaEngineToolCommits, a_pivoted_repeat_keeps_its_pivot_for_the_same_set_and_moves_it_with_a_new_selection) {
  boot();
  std::vector<std::pair<double, double>> pivots;
  engine->onXformPivotChanged = [&](double x, double y) { pivots.emplace_back(x, y); };
  WexoSkiaEngine::WexoLastTransform record;
  record.kind = "rotate";
  record.angle = 90;
  record.hasPivot = true;
  record.px = 0;
  record.py = 0;
  // The pivot is stored twice: as a page point, here (0, 0), and as fractions of the selection's
  // box. Fractions 0 and 1 mean the left edge and the bottom edge.
  record.pfx = 0;
  record.pfy = 1;
  record.pivotNids = {"6", "2"};

  engine->last_transform = record;
  select({});
  engine->js_transform_again_a();  // nothing selected: no step, no pivot report
  EXPECT_TRUE(pivots.empty());
  // The whole record is compared, so a repeat without a selection may not clear it or alter the
  // pivot's owners.
  EXPECT_EQ(engine->last_transform, record);

  select({"2", "6"});  // the same set in another order: the pivot as it was
  engine->js_transform_again_a();
  EXPECT_EQ(pivots, (std::vector<std::pair<double, double>>{{0, 0}}));
  ASSERT_TRUE(engine->last_transform);
  EXPECT_TRUE(engine->last_transform->hasPivot);
  // After the repeat the record names the current selection, in the master's order, as the pivot's
  // owners.
  EXPECT_EQ(engine->last_transform->pivotNids, master().masterSelectionNids());

  // Another selection: the pivot at the same fractions of its painted box.
  select({"3"});
  // Read before the repeat, because the rotation changes the box and the expected pivot depends on
  // where the path was until then.
  const std::optional<WexoSkiaEngine::PageBox> box = box_of({"3"});
  ASSERT_TRUE(box);
  engine->js_transform_again_a();
  ASSERT_EQ(pivots.size(), 2u);
  // With fractions 0 and 1 the new pivot is x + 0 × w and y + 1 × h, the lower left corner of the
  // box.
  EXPECT_DOUBLE_EQ(pivots[1].first, box->x);
  EXPECT_DOUBLE_EQ(pivots[1].second, box->y + box->h);
  EXPECT_EQ(master().undoStackLabels(), (std::vector<std::string>{"Rotate", "Rotate"}));

  // No elements, or a nid that is not in the document, gives no box at all instead of an empty one
  // at the origin.
  EXPECT_FALSE(box_of({}));
  EXPECT_FALSE(box_of({"999"}));
}

TEST_F(SkiaEngineToolCommits, duplicate_moves_copies_by_the_offset_and_is_remembered) {
  boot();
  select({"2"});
  // A zero offset must not be taken for "nothing to do": the copy lies exactly on the original and
  // still counts as a step.
  engine->js_duplicate_selection_a(0, 0);  // still copies, in place
  EXPECT_EQ(master().undoStackLabels(), std::vector<std::string>{"Duplicate"});
  EXPECT_EQ(count("fill=\"#0000ff\""), 2u);
  std::vector<std::vector<std::string>> applied;
  engine->onApplySelectionNids = [&](const std::vector<std::string>& nids) { applied.push_back(nids); };
  engine->duplicateSelection(15, 25);
  EXPECT_EQ(count("fill=\"#0000ff\""), 3u);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], master().masterSelectionNids()) << "the window selects the copies";
  // The first copy lay on b at (50, 10) and was selected, so the offset (15, 25) is added to that
  // position and gives (65, 35).
  EXPECT_EQ(box_of(master().masterSelectionNids()), (WexoSkiaEngine::PageBox{65, 35, 20, 20}));
  ASSERT_TRUE(engine->last_transform);
  EXPECT_EQ(engine->last_transform->kind, "duplicate_move");
  // The kind "duplicate_move" already says that a repeat copies. The copy flag stays off and
  // serves the other kinds.
  EXPECT_FALSE(engine->last_transform->copy);
  select({});
  // A move with nothing selected reports failure and must not overwrite what is remembered, or
  // Transform Again would lose the duplicate.
  EXPECT_FALSE(engine->moveSelectionRecorded(false, "Move", 3, 3));
  EXPECT_EQ(engine->last_transform->kind, "duplicate_move");
}

TEST_F(SkiaEngineToolCommits, library_symbols_get_their_key_once_and_are_placed_again_from_the_document) {
  boot();
  std::vector<Nids> selections;
  engine->onApplySelectionNids = [&](const Nids& nids) { selections.push_back(nids); };
  int refreshed = 0;
  engine->onSymbolsChanged = [&] { ++refreshed; };
  struct Key {
    const char* library_id;
    const char* element_id;
  };
  const Key keys[] = {{"arrow 1", "wexo_libsym_arrow_1"}, {"+*/", "wexo_libsym____"}, {"", "wexo_libsym_glyph"}};
  for (const Key& key : keys) {
    SCOPED_TRACE(key.library_id);
    engine->js_place_library_symbol_a("M0 0 L10 0 L5 8 Z", "Arrow", key.library_id, 150);
    ASSERT_NE(element(key.element_id), nullptr);
    EXPECT_EQ(element(key.element_id)->tag, "symbol");
  }
  // One refresh for each new symbol definition. The palette lists definitions, so placing one that
  // already exists, as the next call does, leaves the count at 3.
  EXPECT_EQ(refreshed, 3);
  // The same library symbol again: a new instance of the document symbol.
  const std::size_t symbols = count("<symbol");
  const std::size_t uses = count("<use");
  engine->js_place_library_symbol_a("M0 0 L10 0 L5 8 Z", "Arrow", "arrow 1", 150);
  EXPECT_EQ(count("<symbol"), symbols);
  EXPECT_EQ(count("<use"), uses + 1);
  EXPECT_EQ(refreshed, 3);
  EXPECT_EQ(master().undoStackLabels().back(), "Place Symbol");

  // A document symbol placed: its viewBox's size, centred on the page.
  engine->js_place_symbol_a("star");
  const Nids placed = master().masterSelectionNids();
  ASSERT_EQ(placed.size(), 1u);
  const svgscene::Node* use = master().masterScene()->find(master().masterNodeIdsForNids(placed).at(0));
  ASSERT_NE(use, nullptr);
  // The lookup finds the reference under the plain name, although the text counted further down
  // writes it as xlink:href.
  EXPECT_EQ(use->attr("href"), "#star");
  // The -1 defaults make a missing attribute fail the sum instead of passing for a zero.
  EXPECT_EQ(use->num_attr("x", -1) + use->num_attr("width", -1) / 2, 200);
  EXPECT_EQ(use->num_attr("y", -1) + use->num_attr("height", -1) / 2, 150);
  EXPECT_EQ(use->attr("width"), "40");
  EXPECT_EQ(use->attr("height"), "20");
  expect_well_formed("symbols");

  select({"4"});
  EXPECT_EQ(engine->js_break_symbol_link_a(), 1);
  // The first selection report of the whole test. Placing symbols changed the master's selection
  // without this callback, whereas breaking the link reports what replaced the instance.
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0], master().masterSelectionNids());
  EXPECT_EQ(count("xlink:href=\"#star\""), 1u);  // only the instance placed above remains

  engine->js_select_image_a("img");
  ASSERT_EQ(selections.size(), 2u);
  // The call takes the image element's id and reports its nid, 5. An unknown id reports nothing,
  // so the window keeps its selection.
  EXPECT_EQ(selections[1], Nids{"5"});
  engine->js_select_image_a("nosuch");
  EXPECT_EQ(selections.size(), 2u);
}

// Turns a symbol's attributes and inner markup into a record with id, name, preview document and
// number of uses. Without a usable id there is no record, since nothing could refer to the symbol.
TEST(SkiaEngineSymbolDefs, a_symbol_block_becomes_the_palettes_record) {
  struct Case {
    const char* name;
    WexoSkiaEngine::ElementBlock block;
    std::optional<WexoSkiaEngine::WexoSymbolDef> def;
  };
  // The document's definitions are put into every preview, so a gradient the symbol refers to
  // still resolves when the symbol is drawn on its own.
  const std::string defs = "<defs><linearGradient id=\"g\"/></defs>";
  // Ends inside the viewBox attribute, so each case can complete it with its own numbers, or with
  // 0 0 100 100 where the symbol has none.
  const std::string svg_start =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"";
  const Case cases[] = {
      {"titled", {{{"id", "s"}, {"viewBox", "0 0 5 5"}}, "<title>\n Leaf &amp; Stem </title><path d=\"M0 0\"/>"},
       WexoSkiaEngine::WexoSymbolDef{"s", "Leaf & Stem", svg_start + "0 0 5 5\">" + defs + "<path d=\"M0 0\"/></svg>", 3}},
      {"no title, no viewBox", {{{"id", "t"}}, "<circle r=\"2\"/>"},
       WexoSkiaEngine::WexoSymbolDef{"t", "t", svg_start + "0 0 100 100\">" + defs + "<circle r=\"2\"/></svg>", 0}},
      {"blank title", {{{"id", "u"}}, "<title>  </title>"},
       WexoSkiaEngine::WexoSymbolDef{"u", "u", svg_start + "0 0 100 100\">" + defs + "</svg>", 0}},
      {"no id", {{{"viewBox", "0 0 5 5"}}, "<path/>"}, std::nullopt},
      {"empty id", {{{"id", ""}}, "<path/>"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The map holds the use counts by symbol id. Symbol "s" gets 3 and the others 0. The title is
    // trimmed and its entities are decoded for the name, a blank or missing title falls back to
    // the id, and the title element is left out of the preview.
    EXPECT_EQ(WexoSkiaEngine::symbolDefFromBlock(c.block, defs, {{"s", 3}}), c.def);
  }
}

TEST_F(SkiaEngineToolCommits, image_links_are_embedded_updated_and_extracted_and_the_links_palette_reads_them) {
  boot();
  // Puts a scaled proxy in place of the picture. The previous href moves to se:orig-href so the
  // full picture is not lost, and the empty link path leaves the existing link alone.
  engine->js_update_image_a({"img", "file:///proxy.png", "", "", true, false, std::nullopt, true});
  EXPECT_EQ(attr("img", "xlink:href"), "file:///proxy.png");
  EXPECT_EQ(attr("img", "se:orig-href"), "data:image/png;base64,AAAA");
  EXPECT_EQ(attr("img", "se:link-href"), "/pictures/pic.png");
  EXPECT_NE(attr("img", "se:preview-scaled"), "<none>");
  // Putting the full picture back removes both the stored original and the preview mark. Left
  // behind, they would still describe the image as a proxy.
  engine->js_update_image_a({"img", "data:image/png;base64,AAAA", "", "", false, true, std::nullopt, false});
  EXPECT_EQ(attr("img", "se:orig-href"), "<none>");
  EXPECT_EQ(attr("img", "se:preview-scaled"), "<none>");

  // Embedding removes the link's path and name and keeps the picture data, so the document no
  // longer depends on the external file.
  engine->js_embed_image_a("img");
  EXPECT_EQ(attr("img", "se:link-href"), "<none>");
  EXPECT_EQ(attr("img", "se:link-name"), "<none>");
  EXPECT_EQ(attr("img", "xlink:href"), "data:image/png;base64,AAAA");

  // The data passed here differs from the picture's own on purpose: extraction records the new
  // link, and the check below shows that the passed data does not end up in the href.
  engine->js_extract_image_a("img", "data:image/png;base64,ZZZZ", "/exports/pic.png", "pic");
  EXPECT_EQ(attr("img", "se:link-href"), "/exports/pic.png");
  EXPECT_EQ(attr("img", "xlink:href"), "data:image/png;base64,AAAA");  // the href is never the master's
  EXPECT_EQ(master().undoStackLabels(),
            (std::vector<std::string>{"Update Link", "Update Link", "Embed Image", "Extract Image"}));
  expect_well_formed("links");

  engine->refreshLinksPalette();
  // One refresh sends the whole list once. The record combines the steps above: the name and path
  // from the extraction, the href as the original because no proxy is active, and the width 64.7
  // cut to 64.
  ASSERT_EQ(controller->links.size(), 1u);
  const json expected = json::array({{{"id", "img"},
                                      {"name", "pic"},
                                      {"linked", true},
                                      {"link", "/exports/pic.png"},
                                      {"href", "data:image/png;base64,AAAA"},
                                      {"orig", "data:image/png;base64,AAAA"},
                                      {"w", 64},
                                      {"h", 32},
                                      {"preview", false}}});
  EXPECT_EQ(controller->links[0], expected);

  // A document without images must send an empty array, so the palette clears its old rows.
  // Sending nothing would leave them standing.
  boot("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"1\" height=\"1\"/></svg>");
  engine->refreshLinksPalette();
  EXPECT_EQ(controller->links.back(), json::array());
}

// Covers the order of preference and the defaults. The prefixed href wins over the plain one, the
// original falls back to the href, and the name falls back to "image". An empty link path counts
// as not linked, while the preview mark counts by its presence, even with an empty value.
TEST(SkiaEngineLinkRecords, an_image_elements_attributes_become_its_link_record) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> attributes;
    json record;
  };
  const Case cases[] = {
      {"href only, fractional width",
       {{"href", "pic.png"}, {"width", "12.9"}},
       {{"id", ""}, {"name", "image"}, {"linked", false}, {"link", ""}, {"href", "pic.png"}, {"orig", "pic.png"},
        {"w", 12}, {"h", 0}, {"preview", false}}},
      {"linked proxy",
       {{"id", "i"}, {"xlink:href", "proxy.png"}, {"href", "other.png"}, {"se:link-href", "/a/b.tif"},
        {"se:link-name", "b.tif"}, {"se:orig-href", "b.png"}, {"se:preview-scaled", ""}, {"height", "-7.5"}},
       {{"id", "i"}, {"name", "b.tif"}, {"linked", true}, {"link", "/a/b.tif"}, {"href", "proxy.png"},
        {"orig", "b.png"}, {"w", 0}, {"h", -7}, {"preview", true}}},
      {"unreadable sizes",
       {{"se:link-href", ""}, {"width", "10px"}, {"height", "1e400"}},
       {{"id", ""}, {"name", "image"}, {"linked", false}, {"link", ""}, {"href", ""}, {"orig", ""}, {"w", 0},
        {"h", 0}, {"preview", false}}},
      {"sizes beyond the integer range", {{"width", "1e30"}, {"height", " 5"}},
       {{"id", ""}, {"name", "image"}, {"linked", false}, {"link", ""}, {"href", ""}, {"orig", ""}, {"w", 0},
        {"h", 0}, {"preview", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sizes are cut towards zero, so 12.9 becomes 12 and -7.5 becomes -7. Text that is not
    // entirely a number, such as "10px" or " 5", gives 0, and so does a value too large for an
    // integer.
    EXPECT_EQ(WexoSkiaEngine::imageLinkRecord(c.attributes), c.record);
  }
}

// The page size comes from the root element's own attributes: never from
// another attribute that ends in "width", and wherever in the start tag
// they stand. Where the size is given in user units it is the size
// rsvg-convert draws the document at.
TEST_F(SkiaEngineToolCommits, the_page_size_is_the_roots_own_and_matches_rsvg_convert) {
  struct Case {
    std::string root;
    std::pair<double, double> size;
    // Set where the size is given in user units, so it can be compared pixel for pixel with a
    // rendering. The other rows fall back to the letter page and are not compared.
    bool user_units;
  };
  // Pushes the size attributes 3000 characters into the start tag, so a reader that looked at a
  // limited stretch of the text would miss them.
  const std::string long_title(3000, 'x');
  const Case cases[] = {
      {"width=\"800\" height=\"600\"", {800, 600}, true},
      {"width=\"100%\" height=\"100%\" viewBox=\"0 0 1024 768\"", {1024, 768}, true},
      {"width=\"210mm\" height=\"297mm\"", {612, 792}, false},
      {"width=\"595px\" height=\"842px\"", {595, 842}, true},
      {"width=\" 300 \" height=\"200\"", {300, 200}, true},
      {"stroke-width=\"5\" viewBox=\"0 0 300 200\"", {300, 200}, true},
      {"viewBox=\"0,0,500,400\"", {500, 400}, true},
      {"viewBox=\"0 0 0 400\"", {612, 792}, false},
      {"viewBox=\"0 0 -5 400\"", {612, 792}, false},
      {"", {612, 792}, false},
      {"data-note=\"" + long_title + "\" width=\"640\" height=\"480\"", {640, 480}, true},
  };
  const bool rsvg = korvi::testing::program_on_path("rsvg-convert");
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root.substr(0, 60));
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" " + c.root + "><rect width=\"10\" height=\"10\"/></svg>";
    // Boots on the same engine each time, so a size remembered from the previous row would show up
    // as a wrong result.
    boot(svg.c_str());
    EXPECT_EQ(engine->masterDocumentSize(), c.size);
    // The engine's own answer has been checked by now. The comparison with the renderer is an
    // extra that needs the program and a size in user units.
    if (!rsvg || !c.user_units) continue;
    const std::filesystem::path file = dir / ("page" + std::to_string(index) + ".svg");
    // The index moves on here, after the SVG name has used it, so both files of a row share one
    // number and rows do not overwrite each other.
    const std::filesystem::path png = dir / ("page" + std::to_string(index++) + ".png");
    ASSERT_TRUE(platform::write_file_atomically(file, svg));
    std::string error;
    ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", png.string(), file.string()}, {}, &error)) << error;
    std::ifstream in(png, std::ios::binary);
    // A PNG starts with an 8 byte signature, then the 4 byte length and 4 byte name of its header
    // chunk. The width therefore begins at byte 16 and the height at byte 20, and 24 bytes are
    // enough to read both.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // PNG stores numbers with the highest byte first. The bytes 0, 0, 3, 32 stand for 3 × 256 + 32
    // = 800. Each byte is widened to an unsigned 32 bit value before the shift, because shifting a
    // promoted int by 24 could run into its sign bit.
    auto big_endian = [&](int at) {
      return static_cast<double>((std::uint32_t(header[at]) << 24) | (std::uint32_t(header[at + 1]) << 16) |
                                 (std::uint32_t(header[at + 2]) << 8) | header[at + 3]);
    };
    EXPECT_EQ(std::make_pair(big_endian(16), big_endian(20)), c.size);
  }
  // Without a master: the letter page.
  fresh();
  EXPECT_EQ(engine->masterDocumentSize(), (std::pair<double, double>{612, 792}));
}

TEST_F(SkiaEngineToolCommits, setting_the_page_size_is_one_step_and_the_window_hears_it_either_way) {
  boot();
  // No change means no step, but the window is told the size all the same, so a field showing
  // something else can correct itself.
  engine->setDocumentSize(400, 300);  // the size it has
  EXPECT_EQ(master().undoCursor(), 0);
  EXPECT_EQ(controller->sizes, (std::vector<std::pair<double, double>>{{400, 300}}));
  engine->setDocumentSize(612.5, 792);
  EXPECT_EQ(master().undoStackLabels(), std::vector<std::string>{"Change Image Dimensions"});
  EXPECT_EQ(engine->masterDocumentSize(), (std::pair<double, double>{612.5, 792}));
  // The layer must still be found under its id after the resize: the command changes the root's
  // size and leaves the content in place.
  EXPECT_EQ(attr("L1", "id"), "L1");
  // The viewBox follows the new size, fraction included, so one user unit stays one unit on the
  // page instead of the drawing being stretched.
  EXPECT_EQ(master().masterScene()->svg_root()->attr("viewBox"), "0 0 612.5 792");
  EXPECT_EQ(controller->sizes.size(), 2u);
  // Two size reports but a single commit: the first call, with the same size, added no undo
  // position.
  EXPECT_EQ(controller->pointers, std::vector<std::int64_t>{1});
}

}  // namespace

}  // namespace brenlow

namespace brenlow {

namespace {

// The live move preview: never a step, replaced by each call, cleared while
// path points are selected, and repainted even without a master.
TEST_F(SkiaEngineToolCommits, the_move_preview_follows_the_offsets_and_never_leaves_a_step) {
  int repaints = 0;
  engine->onTransformPreviewRepaint = [&] { ++repaints; };
  // A preview has nothing to show without a document, and unlike the commands above it must not
  // try to rebuild one. The repaint is still requested, so the canvas can drop what it drew
  // before.
  engine->js_preview_move_a(5, 5);  // no master, none rebuilt
  engine->js_clear_preview_transform_a();
  EXPECT_EQ(repaints, 2);
  EXPECT_FALSE(master().hasMaster());

  boot();
  const std::string before = text();
  select({"2"});
  engine->js_preview_move_a(10, 0);
  EXPECT_TRUE(master().hasPreview());
  // Offsets count from the committed position, not from the previous preview. After 10 and then
  // 20, b stands at 50 + 20 = 70, not at 80.
  engine->js_preview_move_a(20, 0);
  EXPECT_EQ(box_of({"2"}), (WexoSkiaEngine::PageBox{70, 10, 20, 20}));
  // The callback reads this variable by reference, so changing it later switches the path editing
  // state without installing the callback again.
  std::int64_t points = 2;
  engine->pathEditSelectedCount = [&] { return points; };
  engine->js_preview_move_a(30, 0);  // path points selected: the object preview goes
  EXPECT_FALSE(master().hasPreview());
  // The serialized document does not contain the previewed offset, whether the preview was cleared
  // by the path points or by the explicit call.
  EXPECT_EQ(text(), before);
  points = 0;
  engine->js_preview_move_a(30, 0);
  EXPECT_TRUE(master().hasPreview());
  engine->js_clear_preview_transform_a();
  EXPECT_FALSE(master().hasPreview());
  EXPECT_EQ(text(), before);
  EXPECT_EQ(master().undoCursor(), 0);
  // Two calls without a master, then four previews and one clear with it: each call asks for one
  // repaint, including the one that merely removed the preview.
  EXPECT_EQ(repaints, 7);
}

// The tool widths persist in the user defaults, a width below 1 removing
// the saved one, and the canvas hears the width now saved.
TEST_F(SkiaEngineToolCommits, brush_widths_are_saved_and_reported_and_anchor_calls_reach_the_canvas) {
  std::vector<std::pair<bool, double>> reports;
  engine->onBrushWidthChanged = [&](bool spray, double width) { reports.emplace_back(spray, width); };
  struct Step {
    bool spray;
    std::int64_t width;
    double saved;  // 0: no saved value
  };
  // Valid widths come before the 0 and the -3, so each removal has a saved value to remove. Spray
  // and eraser use separate keys.
  const Step steps[] = {{true, 12, 12}, {true, 0, 0}, {true, 7, 7}, {true, -3, 0}, {false, 30, 30}, {false, 0, 0}};
  for (const Step& step : steps) {
    if (step.spray) {
      engine->js_set_spray_params_a(step.width);
    } else {
      engine->js_set_eraser_params_a(step.width);
    }
    const char* key = step.spray ? "WexoSpraySize" : "WexoEraserSize";
    // The default of -1 tells a missing key from a stored 0: after a removal the lookup has to
    // fall through to it.
    EXPECT_EQ(defaults.get_double(key, -1), step.saved == 0 ? -1 : step.saved) << key << " " << step.width;
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), std::make_pair(step.spray, step.saved));
  }
  // One report per call, including the calls that removed a width.
  EXPECT_EQ(reports.size(), std::size(steps));

  // With no canvas callback the answer is zero points at the origin. Once a callback is set, its
  // answer is passed through unchanged, fraction and sign included.
  EXPECT_EQ(engine->js_selected_anchor_info_a(), (WexoSkiaEngine::AnchorInfo{0, 0, 0}));
  engine->pathEditAnchorInfo = [] { return WexoSkiaEngine::AnchorInfo{2, 3.5, -4}; };
  EXPECT_EQ(engine->js_selected_anchor_info_a(), (WexoSkiaEngine::AnchorInfo{2, 3.5, -4}));
  std::vector<std::pair<double, double>> moves;
  engine->pathEditSetAnchorXY = [&](double x, double y) {
    moves.emplace_back(x, y);
    return false;  // a refusal is ignored
  };
  engine->js_set_selected_anchor_xy_a(8, 9);
  EXPECT_EQ(moves, (std::vector<std::pair<double, double>>{{8, 9}}));
}

}  // namespace

}  // namespace brenlow

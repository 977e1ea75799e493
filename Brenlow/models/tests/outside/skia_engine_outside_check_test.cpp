// The native engine's commands checked from outside: after each one the
// save text is well-formed XML to xmllint, rsvg-convert draws it, and the
// boxes Inkscape measures for moved and duplicated elements are where the
// command put them. A program that is not installed skips its check.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// Drives the engine's editing commands on a small document and judges the saved text with other
// programs. Each test selects elements by nid, runs commands, and writes the save text to a file
// through saved. One test passes the file to an XML checker and a renderer after every step; the
// others compare Inkscape's measured boxes with boxes worked out by hand. Width, height and
// viewBox agree in this document, so Inkscape's pixels equal its user units and need no
// conversion.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"120\" viewBox=\"0 0 200 120\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<path id=\"p\" data-wexo-nid=\"2\" d=\"M 60 10 L 90 10 L 90 40 Z\" fill=\"#0000ff\"/>"
    "<circle id=\"c\" data-wexo-nid=\"3\" cx=\"150\" cy=\"30\" r=\"10\" fill=\"#00aa00\"/>"
    "</g></svg>";

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

// Inkscape's boxes by element id, from --query-all.
std::map<std::string, Box> inkscape_boxes(const std::filesystem::path& svg, const std::filesystem::path& home) {
  std::string output;
  std::string error;
  std::map<std::string, Box> boxes;
  // Runs with a temporary HOME and a fixed PATH, so the user's own Inkscape settings play no part.
  if (!korvi::testing::run_program_output({"inkscape", "--query-all", svg.string()}, &output,
                                          {"HOME=" + home.string(), "PATH=/usr/bin:/bin"}, &error)) {
    // The function returns a value, so it cannot use a fatal assertion. It records the failure,
    // and the empty map then fails the caller's lookups.
    ADD_FAILURE() << "inkscape --query-all failed: " << error;
    return boxes;
  }
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    // A box row is an id and four numbers parted by commas; other lines the program prints are
    // skipped.
    if (cells.size() != 5) continue;
    Box box;
    if (platform::parse_double(cells[1], &box.x) && platform::parse_double(cells[2], &box.y) &&
        platform::parse_double(cells[3], &box.w) && platform::parse_double(cells[4], &box.h)) {
      boxes[cells[0]] = box;
    }
  }
  return boxes;
}

// Boots the shared document in a new engine for each test, so edits do not carry over from one
// test to the next.
class SkiaEngineOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    engine = WexoSkiaEngine::create({&prefs, &defaults});
    ASSERT_TRUE(engine->bootMaster(kDocument));
  }
  void TearDown() override { platform::drain_main_queue(); }

  // Replaces the current selection with the nodes of these nids; it does not add to it.
  void select(const std::vector<std::string>& nids) {
    skiabridge::WexoSkiaModel& master = *engine->native_model;
    master.masterScene()->selection = master.masterNodeIdsForNids(nids);
  }
  // The save text written to a file of its own.
  std::filesystem::path saved(const std::string& name) {
    std::optional<std::string> text;
    // The callback fills a local by reference and the local is read right after the call, so the
    // text has to be delivered before the call returns.
    engine->js_get_svg_string_block(
        [&](const std::optional<std::string>& value, const std::optional<std::string>&) { text = value; });
    EXPECT_TRUE(text);
    const std::filesystem::path file = dir / (name + ".svg");
    EXPECT_TRUE(platform::write_file_atomically(file, text.value_or("")));
    return file;
  }

  // Declared in order of need: the defaults file lies in dir, prefs uses defaults, and the engine
  // holds pointers to both and is destroyed first.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<WexoSkiaEngine> engine;
};

TEST_F(SkiaEngineOutsideCheck, every_command_leaves_text_xmllint_accepts_and_rsvg_draws) {
  const bool xmllint = korvi::testing::program_on_path("xmllint");
  const bool rsvg = korvi::testing::program_on_path("rsvg-convert");
  // Either program alone is enough to run the steps; its half of the checks is then made and the
  // other left out.
  if (!xmllint && !rsvg) GTEST_SKIP() << "neither xmllint nor rsvg-convert is installed";
  struct Step {
    const char* name;
    std::function<void()> run;
  };
  // The steps run in order on one document, each on what the previous ones left. Undo therefore
  // has the deletion to take back, and the layer's name brings an ampersand and angle brackets
  // that the save text must escape.
  const Step steps[] = {
      {"nudge", [&] { select({"1", "2"}); engine->nudgeSelection(1, 1, true); }},
      {"move", [&] { select({"3"}); engine->js_move_selected_a(-20, 15); }},
      {"duplicate", [&] { select({"2"}); engine->duplicateSelectionWithOffset(5, 30); }},
      {"shape", [&] { engine->js_create_shape_nid_a("roundedrect", 20, 70, 40, 30); }},
      {"star", [&] { WexoSkiaEngine::createNativeShape("star", *engine, {{"r", 15}, {"r2", 6}}, 120, 90, -1.5707963); }},
      {"line", [&] { engine->js_create_line_nid_a(5, 115, 195, 60); }},
      {"layer", [&] { engine->js_layer_create_a("Notes & <quotes>"); }},
      {"blend colors", [&] { select({"1", "2", "3"}); engine->js_blend_colors_a("horizontal"); }},
      {"gradient",
       [&] {
         select({"2"});
         engine->js_set_gradient_fill_a({{"type", "radial"},
                                         {"stops", {{{"offset", 0}, {"color", "#fff"}}, {{"offset", 1}, {"color", "red"}}}}});
       }},
      {"mesh", [&] { select({"3"}); engine->js_apply_mesh_gradient_a({{"rows", 2}, {"cols", 3}}); }},
      {"swatch", [&] { select({"1"}); engine->js_swatch_apply_a("stroke", "s1", "336699"); }},
      {"eyedropper", [&] { select({"3"}); engine->eyedropperApply("1"); }},
      {"typed width", [&] { select({"1"}); engine->js_change_attribute_a("width", 44, true); }},
      {"delete", [&] { select({"1"}); engine->deleteSelection(); }},
      {"undo", [&] { engine->menuUndo(); }},
  };
  std::int64_t cursor = engine->native_model->undoCursor();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.run();
    // Tests for a different cursor, not a larger one, because the last step is an undo. A command
    // that did nothing would leave the cursor alone and fail here.
    EXPECT_NE(engine->native_model->undoCursor(), cursor);
    cursor = engine->native_model->undoCursor();
    const std::filesystem::path file = saved(step.name);
    std::string error;
    // With --noout xmllint prints no document; its exit status tells whether the text parsed.
    if (xmllint) EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", file.string()}, {}, &error)) << error;
    if (rsvg) {
      const std::filesystem::path png = dir / (std::string(step.name) + ".png");
      const bool drawn = korvi::testing::run_program({"rsvg-convert", "-o", png.string(), file.string()}, {}, &error);
      EXPECT_TRUE(drawn) << error;
      std::error_code ec;
      // A tiny file would mean that the renderer ended without error but wrote no real picture.
      if (drawn) EXPECT_GT(std::filesystem::file_size(png, ec), 100u);
    }
  }
}

TEST_F(SkiaEngineOutsideCheck, moved_and_duplicated_boxes_match_inkscapes_query) {
  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "inkscape is not installed";
  select({"1"});
  engine->js_move_selected_a(7, 3);
  select({"3"});
  engine->duplicateSelectionWithOffset(0, 50);
  select({"2"});
  engine->nudgeSelection(-1, 2, true);
  const std::map<std::string, Box> boxes = inkscape_boxes(saved("edited"), dir.path());
  struct Expected {
    const char* id;
    Box box;
  };
  // The rectangle goes from (10, 10) by (7, 3) to (17, 13). The path's box starts at (60, 10) and
  // ends at (50, 30), so a nudge of (-1, 2) with the last argument true moves ten units per step.
  const Expected expected[] = {
      {"a", {17, 13, 20, 20}},
      {"p", {50, 30, 30, 30}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    auto found = boxes.find(e.id);
    ASSERT_NE(found, boxes.end());
    EXPECT_NEAR(found->second.x, e.box.x, 0.01);
    EXPECT_NEAR(found->second.y, e.box.y, 0.01);
    EXPECT_NEAR(found->second.w, e.box.w, 0.01);
    EXPECT_NEAR(found->second.h, e.box.h, 0.01);
  }
  // The circle and its copy: one stays, one is 50 lower, both 20 wide.
  int circles_at_20 = 0, circles_at_70 = 0;
  for (const auto& [id, box] : boxes) {
    // The copy's id is not known beforehand, so both circles are found by shape: 20 wide with the
    // left edge at 150 - 10 = 140. This also drops the rows for the layer and the page.
    if (std::fabs(box.w - 20) > 0.01 || std::fabs(box.x - 140) > 0.01) continue;
    // Each comparison adds 0 or 1. The original's top is 30 - 10 = 20, and the copy's is 50 lower
    // at 70.
    circles_at_20 += std::fabs(box.y - 20) < 0.01;
    circles_at_70 += std::fabs(box.y - 70) < 0.01;
  }
  EXPECT_EQ(circles_at_20, 1);
  EXPECT_EQ(circles_at_70, 1);
}

// Inkscape's visual boxes include the stroke, as the typed fields do; with
// strokes scaling the width still comes out exact.
TEST_F(SkiaEngineOutsideCheck, typed_position_and_size_are_the_boxes_inkscape_measures) {
  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "inkscape is not installed";
  // Boots a second document over the one from SetUp, now with stroked rectangles; note that nid 2
  // is the circle here.
  ASSERT_TRUE(engine->bootMaster(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"120\" viewBox=\"0 0 200 120\">"
      "<g id=\"L1\"><title>Layer 1</title>"
      "<rect id=\"a\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\" "
      "stroke=\"#000000\" stroke-width=\"4\"/>"
      "<rect id=\"s\" data-wexo-nid=\"3\" x=\"10\" y=\"80\" width=\"20\" height=\"20\" fill=\"#ff0000\" "
      "stroke=\"#000000\" stroke-width=\"6\"/>"
      "<circle id=\"c\" data-wexo-nid=\"2\" cx=\"150\" cy=\"30\" r=\"10\" fill=\"#00aa00\"/>"
      "</g></svg>"));
  // The setting is static and not part of the engine, so it is set explicitly before each group of
  // edits that depends on it.
  skiabridge::VectorTransform::setScaleStrokes(false);
  select({"1"});
  engine->js_change_attribute_a("x", 40, true);
  engine->js_change_attribute_a("width", 60, true);
  engine->js_change_attribute_a("y", 50, true);
  select({"2"});
  // Height alone is given, yet the expected width follows it: the 20 × 20 circle becomes 35 × 35
  // with its corner still at (140, 20).
  engine->js_set_selection_dimension_a("height", 35);
  skiabridge::VectorTransform::setScaleStrokes(true);
  select({"3"});
  engine->js_change_attribute_a("width", 70, true);
  const std::map<std::string, Box> boxes = inkscape_boxes(saved("typed"), dir.path());
  struct Expected {
    const char* id;
    Box box;
    bool height = true;
  };
  // With its stroke, a starts as an 8, 8, 24, 24 box. Typing moves it to (40, 50) and widens it to
  // 60 while the height stays 24. The box of s starts at 10 - 3 = 7 and 80 - 3 = 77 and is 26 wide
  // before it grows to 70.
  const Expected expected[] = {
      {"a", {40, 50, 60, 24}},
      {"c", {140, 20, 35, 35}},
      {"s", {7, 77, 70, 0}, false},  // the stroke grows, so the height does too
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    auto found = boxes.find(e.id);
    ASSERT_NE(found, boxes.end());
    EXPECT_NEAR(found->second.x, e.box.x, 0.01);
    EXPECT_NEAR(found->second.w, e.box.w, 0.01);
    // For s both the height and the top edge are left out; its left edge and width have been
    // compared by now.
    if (!e.height) continue;
    EXPECT_NEAR(found->second.y, e.box.y, 0.01);
    EXPECT_NEAR(found->second.h, e.box.h, 0.01);
  }
}

}  // namespace

}  // namespace brenlow

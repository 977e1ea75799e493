/*
 * Drives erase_stroke over small SVG scenes and checks the document it leaves behind. Each test
 * builds a scene from markup, samples a stroke as a list of points, erases with a given width,
 * then looks shapes up again by element id. A shape that was cut shows up as a path, while one
 * passed over keeps its rect tag. The tests also cover undo, redo and the selection, and compare
 * the serialised scene between serial and pooled runs.
 */
#include "vector-engine/commands/vector_eraser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/worker_pool.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/tests/outline_measures.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

TEST(EraseStroke, cuts_removes_and_passes_over_in_one_step) {
  SceneFixture f(R"svg(<defs><rect id="def" width="100" height="100"/></defs>)svg"
                 R"svg(<g transform="scale(2)"><rect id="big" x="0" y="0" width="50" height="20" fill="red"/></g>)svg"
                 R"svg(<circle id="dot" cx="50" cy="20" r="3"/><rect id="hollow" width="100" height="40" fill="none" stroke="black"/>)svg"
                 R"svg(<rect id="far" x="500" y="500" width="10" height="10"/>)svg");
  f.scene.selection = {f.id("big"), f.id("far")};
  const std::string before = f.scene.to_xml();
  std::vector<Point> stroke;
  // The points overshoot the shapes at both ends, so the cut passes right through. At width 20 it
  // covers x 40 to 60: big, drawn 100 × 40 after its scale, falls into two pieces, and dot,
  // spanning 47 to 53, is swallowed whole.
  for (int y = -10; y <= 60; y += 2) stroke.push_back({50, double(y)});
  const EraseStrokeResult r = erase_stroke(f.scene, stroke, 0);  // the default width, 20
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.erased, 1);
  // A removed shape counts in erased but not in changed, which here holds the one shape that was
  // cut.
  ASSERT_EQ(r.changed.size(), 1u);
  EXPECT_EQ(testing::by_element_id(f.scene.root, "dot"), nullptr);
  const Node* big = testing::by_element_id(f.scene.root, "big");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->tag, "path");
  EXPECT_EQ(big->attr("fill"), "red");
  EXPECT_EQ(big->attr("fill-rule"), "evenodd");
  // In the rect's own units the cut is 10 wide: 50 × 20 less 10 × 20.
  EXPECT_NEAR(testing::exact_area(parse_path_data(big->attr("d"))), 800, 1);
  EXPECT_EQ(f.attr("hollow", "fill"), "none");
  EXPECT_EQ(f.attr("def", "width"), "100");
  // Selected shapes stay selected in the same order, whether cut (big) or never touched (far).
  EXPECT_EQ(f.scene.selection, (std::vector<std::uint64_t>{big->id, f.id("far")}));

  const std::string after = f.scene.to_xml();
  // A single undo must bring back both the cut rect and the removed circle, so the whole stroke
  // has to be one history step.
  f.scene.undo();
  EXPECT_EQ(f.scene.to_xml(), before);
  f.scene.redo();
  EXPECT_EQ(f.scene.to_xml(), after);

  // A stroke that meets nothing leaves no step.
  const std::size_t steps = f.scene.history.size();
  EXPECT_FALSE(erase_stroke(f.scene, {{300, 300}, {320, 300}}, 4).ok);
  EXPECT_EQ(f.scene.history.size(), steps);
}

TEST(EraseStroke, shapes_just_within_reach_are_cut) {
  // A diagonal stroke whose area's box covers both rects; only the one whose
  // corner comes within the eraser's radius of the stroke is cut.
  SceneFixture f(R"svg(<rect id="near" x="56" y="36" width="30" height="10"/><rect id="away" x="0" y="60" width="20" height="30"/>)svg");
  std::vector<Point> stroke;
  for (int i = 0; i <= 50; ++i) stroke.push_back({i * 2.0, i * 2.0});
  // Width 20 gives a radius of 10. The corner (56,46) of near lies 10/√2, about 7.1, from the
  // diagonal; the closest corner of away, (20,60), lies 40/√2, about 28.3.
  const EraseStrokeResult r = erase_stroke(f.scene, stroke, 20);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.changed.size(), 1u);
  EXPECT_EQ(testing::by_element_id(f.scene.root, "near")->tag, "path");
  EXPECT_EQ(testing::by_element_id(f.scene.root, "away")->tag, "rect");
}

// What cannot be seen or may not be changed is passed over: hidden shapes
// and groups (attribute or style) and the shapes of locked layers.
TEST(EraseStroke, hidden_shapes_and_locked_layers_are_left_whole) {
  SceneFixture f(R"svg(<g id="open"><title>Open</title>)svg"
                 R"svg(<rect id="cut" x="0" y="0" width="100" height="20"/>)svg"
                 R"svg(<rect id="attr" x="0" y="30" width="100" height="20" display="none"/>)svg"
                 R"svg(<rect id="style" x="0" y="60" width="100" height="20" style="fill:red; display : none"/>)svg"
                 R"svg(<g style="display:none"><rect id="in_hidden" x="0" y="90" width="100" height="20"/></g></g>)svg"
                 R"svg(<g id="locked" data-wexo-locked="true"><title>Locked</title><rect id="l1" x="0" y="120" width="100" height="20"/></g>)svg"
                 R"svg(<g id="old" data-locked="true"><title>Old</title><rect id="l2" x="0" y="150" width="100" height="20"/></g>)svg");
  std::vector<Point> stroke;
  // The stroke crosses all six rects, so the ones left whole were skipped for being hidden or
  // locked, not for being out of reach.
  for (int y = -10; y <= 180; y += 2) stroke.push_back({50, double(y)});
  const EraseStrokeResult r = erase_stroke(f.scene, stroke, 10);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.changed.size(), 1u);
  EXPECT_EQ(r.changed[0], f.id("cut"));
  for (const char* id : {"attr", "style", "in_hidden", "l1", "l2"}) {
    const Node* n = testing::by_element_id(f.scene.root, id);
    ASSERT_NE(n, nullptr) << id;
    EXPECT_EQ(n->tag, "rect") << id;
  }
}

// The cuts and their refits are shared out over the pool: however many bands
// it may use, or none, the document comes out the same.
TEST(EraseStroke, the_result_does_not_depend_on_the_pool) {
  std::string shapes;
  for (int i = 0; i < 24; ++i) {
    // Six columns and four rows, 40 apart: i = 8 gives x = 90, y = 50 and, as 8 % 4 is 0, a
    // circle.
    const std::string x = std::to_string(10 + (i % 6) * 40), y = std::to_string(10 + (i / 6) * 40);
    switch (i % 4) {
      case 0: shapes += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"15\"/>"; break;
      case 1: shapes += "<rect x=\"" + x + "\" y=\"" + y + "\" width=\"30\" height=\"20\" rx=\"5\"/>"; break;
      case 2:
        shapes += "<path fill-rule=\"evenodd\" transform=\"translate(" + x + "," + y +
                  ") rotate(20)\" d=\"M0 0 C20 -10 40 10 30 30 C10 40 -10 20 0 0 Z M8 8 H20 V20 H8 Z\"/>";
        break;
      default: shapes += "<ellipse cx=\"" + x + "\" cy=\"" + y + "\" rx=\"18\" ry=\"6\" transform=\"scale(1.2 0.8)\"/>";
    }
  }
  std::vector<Point> stroke;
  for (int i = 0; i <= 120; ++i) stroke.push_back({i * 2.2, 20 + i * 1.2 + 12 * std::sin(i * 0.3)});
  auto erased = [&](int budget, bool serial) {
    // Erasing changes the scene, so each run needs a fresh one.
    SceneFixture f(shapes);
    platform::set_band_budget(budget);
    const EraseStrokeResult r = [&] {
      if (!serial) return erase_stroke(f.scene, stroke, 14);
      // Lives only until the inner lambda returns, so it covers the erase and nothing after it.
      platform::SerialBandsScope one_thread;
      return erase_stroke(f.scene, stroke, 14);
    }();
    // Reset before the checks so that a later run doesn't inherit this budget.
    platform::set_band_budget(0);
    EXPECT_TRUE(r.ok);
    // Several shapes must really be cut, or equal documents would prove little about sharing out
    // the work. EXPECT is used because ASSERT can't return from a lambda that yields a string.
    EXPECT_GT(r.changed.size(), 4u);
    return f.scene.to_xml();
  };
  const std::string serial = erased(0, true);
  // The texts must match exactly, so even the last written digit of a refitted curve may not vary
  // with the budget.
  for (const int budget : {0, 1, 3}) EXPECT_EQ(erased(budget, false), serial) << budget;
}

}  // namespace
}  // namespace svgscene

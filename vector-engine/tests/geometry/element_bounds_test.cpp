/*
 * Checks the boxes measured for scene elements in world coordinates: the visual box, which takes
 * in strokes, descendants and the content a clone shows, and the shape box, which is the bare
 * outline of one element. Each test parses a small document, measures elements by node id and
 * compares the four edges with numbers worked out by hand. Text is measured through a hook shared
 * by the whole process, so the test that installs one has to remove it again.
 */
#include "vector-engine/render/element_bounds.h"

#include <gtest/gtest.h>

#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

void expect_box(const Rect& got, double x0, double y0, double x1, double y1) {
  EXPECT_DOUBLE_EQ(got.x0, x0);
  EXPECT_DOUBLE_EQ(got.y0, y0);
  EXPECT_DOUBLE_EQ(got.x1, x1);
  EXPECT_DOUBLE_EQ(got.y1, y1);
}

TEST(VisualBounds, world_boxes_with_stroke_and_descendants) {
  // For r, 0..10 scaled by 2 and moved by 10 gives 10..30, and half the stroke, doubled, adds 2 on
  // each side: 8..32. For p the curve peaks at 0.25 × 50 + 0.75 × 40 = 42.5, and the whole outside
  // stroke of 1 takes that to 41.5.
  Fixture f(R"~(<g id="outer" transform="translate(10,0)">)~"
            R"~(<rect id="r" x="0" y="0" width="10" height="10" stroke="#000" stroke-width="2" transform="scale(2)"/>)~"
            R"~(<path id="p" d="M0 50 C0 40 10 40 10 50" data-wexo-stroke-align="outside" stroke="red" stroke-width="1"/>)~"
            R"~(<defs><rect id="hidden-def" width="500" height="500"/></defs><use id="u"/>)~"
            R"~(<circle id="c" cx="0" cy="0" r="5" display="none"/></g>)~");
  // The scaled stroke reaches sqrt(4) × 0.5 × 2 beyond the outline.
  expect_box(visual_bounds_of(f.scene, f.id("r")), 8, -2, 32, 22);
  // The curve's extremum, not its control points; an outside stroke counts whole.
  expect_box(visual_bounds_of(f.scene, f.id("p")), 9, 41.5, 21, 51);
  // An element with display="none" still has a box: radius 5 around the origin, moved by 10.
  expect_box(visual_bounds_of(f.scene, f.id("c")), 5, -5, 15, 5);
  EXPECT_TRUE(visual_bounds_of(f.scene, f.id("u")).empty());
  EXPECT_FALSE(visual_bounds_of(f.scene, f.id("hidden-def")).empty());  // measured by itself, not by its parent
  // The left and top edges come from the hidden circle, the right one from r and the bottom one
  // from p. The definition 500 units wide adds nothing.
  expect_box(visual_bounds_of(f.scene, f.id("outer")), 5, -5, 32, 51);
  EXPECT_TRUE(visual_bounds_of(f.scene, 123456).empty());
}

// A clone shows its original at its x and y under its own transform: it
// measures as that, strokes, nested clones and symbol viewports included.
TEST(VisualBounds, a_clone_measures_as_the_content_it_shows) {
  Fixture f(R"~(<defs><symbol id="sym" viewBox="0 0 10 10"><rect width="10" height="10"/></symbol></defs>)~"
            R"~(<rect id="orig" x="10" y="20" width="30" height="10" stroke="#000" stroke-width="2"/>)~"
            R"~(<g id="pair"><rect width="4" height="4"/><use href="#orig" x="100"/></g>)~"
            R"~(<use id="moved" href="#orig" x="5" y="-20" transform="scale(2)"/>)~"
            R"~(<use id="nested" href="#pair" transform="translate(0,100)"/>)~"
            R"~(<use id="instance" href="#sym" x="50" y="50" width="20" height="20"/>)~"
            R"~(<use id="self" href="#self"/><use id="lost" href="#nowhere"/>)~");
  struct Case {
    const char* id;
    double x0, y0, x1, y1;
  };
  // With its stroke the original covers 9..41 by 19..31. For moved, the offset (5, -20) gives
  // 14..46 by -1..11, and the scale of 2 then doubles it. For nested, the inner clone reaches 41 +
  // 100 = 141 across, and the translation adds 100 down.
  const Case cases[] = {
      {"moved", 28, -2, 92, 22},
      {"nested", 0, 100, 141, 131},
      {"instance", 50, 50, 70, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    expect_box(visual_bounds_of(f.scene, f.id(c.id)), c.x0, c.y0, c.x1, c.y1);
  }
  // A clone of itself must end in an empty box and not in endless recursion.
  EXPECT_TRUE(visual_bounds_of(f.scene, f.id("self")).empty());
  EXPECT_TRUE(visual_bounds_of(f.scene, f.id("lost")).empty());
}

TEST(VisualBounds, content_never_drawn_in_place_measures_nothing) {
  // The definitions have different sizes, 500, 400 and 300, so a wrong box shows which of them was
  // counted.
  Fixture f(R"~(<g id="g"><rect width="10" height="10"/><symbol><rect width="500" height="500"/></symbol>)~"
            R"~(<mask><rect width="400" height="400"/></mask><marker><path d="M0 0L300 300"/></marker></g>)~");
  expect_box(visual_bounds_of(f.scene, f.id("g")), 0, 0, 10, 10);
}

TEST(VisualBounds, text_measures_through_the_installed_hook) {
  Fixture f(R"~(<text id="t" x="3" y="4" transform="translate(100,0)">hi</text>)~");
  EXPECT_TRUE(visual_bounds_of(f.scene, f.id("t")).empty());
  // The hook fills a box in the text's own coordinates and returns true. The element's transform
  // is then applied, but its x and y are not added: 0..20 becomes 100..120.
  set_text_measure_hook([](const Node&, const Node&, Rect& box) {
    box = {0, 0, 20, 10};
    return true;
  });
  expect_box(visual_bounds_of(f.scene, f.id("t")), 100, 0, 120, 10);
  // Left installed, the hook would go on answering for text in later tests of the same process.
  set_text_measure_hook({});
}

TEST(ShapeWorldBounds, only_the_outline_of_the_element_itself) {
  Fixture f(R"~(<g transform="scale(3)"><rect id="r" x="1" y="2" width="3" height="4" stroke="#000" stroke-width="9"/>)~"
            R"~(<g id="g"><rect width="1" height="1"/></g></g>)~");
  // The rectangle spans 1..4 by 2..6, which the scale of 3 turns into 3..12 by 6..18. The stroke
  // of 9 must not count, and a group has no outline of its own.
  expect_box(shape_world_bounds(f.scene, f.id("r")), 3, 6, 12, 18);
  EXPECT_TRUE(shape_world_bounds(f.scene, f.id("g")).empty());
  EXPECT_TRUE(shape_world_bounds(f.scene, 4242).empty());
}

}  // namespace
}  // namespace svgscene

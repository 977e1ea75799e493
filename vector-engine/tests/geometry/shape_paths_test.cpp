/*
 * Covers the geometry read from single nodes: the path of a shape, the transform collected from
 * its ancestors, the ink box of a text and how far a stroke reaches. Inputs are parsed from short
 * snippets, and paths are compared as written text. Text measuring goes through a process-wide
 * hook, which its test installs and must remove again.
 */
#include "vector-engine/geometry/shape_paths.h"

#include <gtest/gtest.h>

#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/stroke_extent.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

using testing::first_node;

// A negative ry is ignored and takes the value of rx, and both are then limited to half the side:
// 100 becomes 10 and 15 in the 20 by 30 rectangle. Circles use two half arcs because an arc that
// ends where it starts draws nothing. An odd last coordinate in a point list is dropped.
TEST(ShapePath, every_shape_kind) {
  struct Case {
    const char* element;
    const char* written;
  } cases[] = {
      {"<path d='M0 0 h5'/>", "M 0 0 L 5 0"},
      {"<rect x='1' y='2' width='3' height='4'/>", "M 1 2 L 4 2 L 4 6 L 1 6 Z"},
      {"<rect width='40' height='30' rx='10'/>",
       "M 10 0 L 30 0 A 10 10 0 0 1 40 10 L 40 20 A 10 10 0 0 1 30 30 L 10 30 A 10 10 0 0 1 0 20 L 0 10 "
       "A 10 10 0 0 1 10 0 Z"},
      {"<rect width='20' height='30' rx='100' ry='-3'/>",
       "M 10 0 L 10 0 A 10 15 0 0 1 20 15 L 20 15 A 10 15 0 0 1 10 30 L 10 30 A 10 15 0 0 1 0 15 L 0 15 "
       "A 10 15 0 0 1 10 0 Z"},
      {"<rect width='0' height='30'/>", ""},
      {"<image x='1' y='1' width='2' height='2' rx='1'/>", "M 1 1 L 3 1 L 3 3 L 1 3 Z"},
      {"<circle cx='10' cy='10' r='5'/>", "M 15 10 A 5 5 0 0 1 5 10 A 5 5 0 0 1 15 10 Z"},
      {"<circle cx='1' r='0'/>", ""},
      {"<ellipse cx='0' cy='0' rx='4' ry='2'/>", "M 4 0 A 4 2 0 0 1 -4 0 A 4 2 0 0 1 4 0 Z"},
      {"<line x1='-0' y1='1px' x2='3' y2='4'/>", "M 0 1 L 3 4"},
      {"<polyline points='0,0 1,1 2'/>", "M 0 0 L 1 1"},
      {"<polygon points='0,0 1,1 2,0'/>", "M 0 0 L 1 1 L 2 0 Z"},
      {"<polygon points=''/>", ""},
      {"<g/>", ""},
      {"<svg:circle r='1'/>", "M 1 0 A 1 1 0 0 1 -1 0 A 1 1 0 0 1 1 0 Z"},
  };
  for (const Case& c : cases) {
    PathData path = shape_path(first_node(c.element));
    EXPECT_EQ(write_path_data(path), c.written) << c.element;
    // A shape without size, or an element that is no shape, gives an empty path but not an error.
    EXPECT_TRUE(path.ok) << c.element;
  }
  EXPECT_TRUE(shape_path(parse_svg("text").root.children.at(0)).segments.empty());
}

TEST(WorldTransform, parents_apply_last_and_missing_ids_give_identity) {
  Document doc = parse_svg(
      "<svg transform='scale(100)'><g transform='translate(10,0)'><g transform='scale(2)'><rect "
      "transform='translate(1,1)'/></g></g></svg>");
  // svg 2, g 3, g 4, rect 5
  Mat3 m = world_transform(doc.root, 5);
  // From the inside out, 0,0 moves to 1,1, doubles to 2,2, shifts to 12,2 and is scaled to
  // 1200,200.
  Point p = m.apply({0, 0});
  // The svg element is below the document root, so its scale counts too.
  EXPECT_EQ(p.x, 1200);
  EXPECT_EQ(p.y, 200);
  EXPECT_EQ(node_path(doc.root, 5).size(), 4u);
  EXPECT_TRUE(world_transform(doc.root, 99).is_identity());
  EXPECT_TRUE(world_transform(doc.root, 1).is_identity());
}

TEST(TextInkBounds, needs_a_hook_and_a_text_element) {
  Document doc = parse_svg("<svg><text>hi</text><rect/></svg>");
  const Node& text = doc.root.children[0].children[0];
  const Node& rect = doc.root.children[0].children[1];
  // Unusual starting values make it visible if a failed call writes to the box.
  Rect out{7, 7, 8, 8};
  EXPECT_FALSE(text_ink_bounds(doc.root, text, &out));

  bool give_empty = false;
  // The hook holds references to this test's locals, so it has to be cleared before they go out of
  // scope.
  set_text_measure_hook([&](const Node&, const Node& node, Rect& box) {
    EXPECT_TRUE(box.empty());
    if (!give_empty) box = {0, 0, node.children.size() * 10.0, 5};
    return true;
  });
  EXPECT_FALSE(text_ink_bounds(doc.root, rect, &out));
  EXPECT_EQ(out.x1, 8);
  EXPECT_TRUE(text_ink_bounds(doc.root, text, &out));
  EXPECT_EQ(out.x1, 10);
  give_empty = true;
  // The hook reports success but leaves the box empty, which counts as a failure, and the earlier
  // result stays.
  EXPECT_FALSE(text_ink_bounds(doc.root, text, &out));
  EXPECT_EQ(out.x1, 10);
  set_text_measure_hook({});
}

// The extent is the reach outside the shape times the second argument. With width 4 and factor 2,
// a centred stroke gives 2 x 2 = 4, an outside one 4 x 2 = 8 and an inside one 0. Alignment names
// ignore case and surrounding spaces.
TEST(StrokeExtent, alignment_and_width) {
  struct Case {
    const char* element;
    double extent;
  } cases[] = {
      {"<rect/>", 0},
      {"<rect stroke='none' stroke-width='4'/>", 0},
      {"<rect stroke='' stroke-width='4'/>", 0},
      {"<rect style='stroke:red'/>", 0},
      {"<rect stroke='red'/>", 1},
      {"<rect stroke='red' stroke-width='4'/>", 4},
      {"<rect stroke='red' stroke-width='4' data-wexo-stroke-align=' Inside '/>", 0},
      {"<rect stroke='red' stroke-width='4' data-wexo-stroke-align='OUTSIDE'/>", 8},
      {"<rect stroke='red' stroke-width='4' data-wexo-stroke-align='center'/>", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(stroke_extent(first_node(c.element), 2), c.extent) << c.element;
}

}  // namespace
}  // namespace svgscene

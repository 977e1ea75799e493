/*
 * Checks the path text made from basic shape elements, and the number formatting that such text
 * uses. A case parses one element and compares two exact strings, the shape's and the outline's,
 * so separators, rounding and command order all count. The two differ for a line, which has an
 * outline but no shape text.
 */
#include "vector-engine/geometry/shape_path_text.h"

#include <gtest/gtest.h>

#include "vector-engine/geometry/path_text.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

using testing::first_node;

TEST(ShapePathText, basic_shapes_give_their_outline_texts) {
  // A null outline stands for "same as the shape", while an empty string expects empty output. A
  // radius of 100 on a width of 30 is cut to 15, which leaves a top edge of no length; a negative
  // rx takes the value of ry, 4. The circle's controls lie 10 * 0.5523 from the axis points, hence
  // 50 - 5.523 = 44.477.
  struct Case {
    const char* element;
    const char* shape;    // shape_to_path_data
    const char* outline;  // outline_path_data
  } cases[] = {
      {R"~(<rect x="10" y="20" width="30" height="40"/>)~", "M10,20L40,20L40,60L10,60Z", "M10,20L40,20L40,60L10,60Z"},
      {R"~(<rect x="10" y="20" width="30" height="40" rx="5"/>)~",
       "M15,20L35,20A5,5 0 0 1 40,25L40,55A5,5 0 0 1 35,60L15,60A5,5 0 0 1 10,55L10,25A5,5 0 0 1 15,20Z", nullptr},
      {R"~(<rect width="30" height="40" rx="100" ry="2"/>)~",
       "M15,0L15,0A15,2 0 0 1 30,2L30,38A15,2 0 0 1 15,40L15,40A15,2 0 0 1 0,38L0,2A15,2 0 0 1 15,0Z", nullptr},
      {R"~(<rect width="30" height="40" rx="-3" ry="4"/>)~",
       "M4,0L26,0A4,4 0 0 1 30,4L30,36A4,4 0 0 1 26,40L4,40A4,4 0 0 1 0,36L0,4A4,4 0 0 1 4,0Z", nullptr},
      {R"~(<rect width="0" height="40"/>)~", "", ""},
      {R"~(<rect width="10" height="-4"/>)~", "", ""},
      {R"~(<circle cx="50" cy="50" r="10"/>)~",
       "M40,50C40,44.477 44.477,40 50,40C55.523,40 60,44.477 60,50C60,55.523 55.523,60 50,60C44.477,60 40,55.523 40,50Z",
       nullptr},
      {R"~(<ellipse cx="5" rx="4"/>)~", "", ""},
      {R"~(<polygon points="0,0 10,0 10,10"/>)~", "M0,0L10,0L10,10Z", nullptr},
      {R"~(<polyline points="0,0 10,0 10,10"/>)~", "M0,0L10,0L10,10", nullptr},
      {R"~(<polygon points=""/>)~", "", ""},
      {R"~(<line x1="0" y1="0" x2="10" y2="5"/>)~", "", "M0,0L10,5"},
      {R"~(<line x1="3" y1="3" x2="3" y2="3"/>)~", "", ""},
      {R"~(<path d="not path data"/>)~", "not path data", "not path data"},
      {R"~(<polyline points="0.1,1e-7 123456,1e21"/>)~", "M0.1,0.0000001L123456,1000000000000000000000", nullptr},
      {R"~(<text x="1">a</text>)~", "", ""},
  };
  for (const Case& c : cases) {
    const Node node = first_node(c.element);
    EXPECT_EQ(shape_to_path_data(node), c.shape) << c.element;
    EXPECT_EQ(outline_path_data(node), c.outline ? c.outline : c.shape) << c.element;
  }
}

TEST(ShapePathText, three_decimal_points_and_compact_path_text) {
  EXPECT_EQ(point_text({2, 3.5}), "2,3.5");
  // Rounding -0.0001 to three decimals gives zero, which must lose its minus sign.
  EXPECT_EQ(point_text({1.23456, -0.0001}), "1.235,0");
  EXPECT_EQ(point_text({12.5, -3}), "12.5,-3");
  // This is the circle's control coordinate before rounding, 50 - 10 * 0.55228475.
  EXPECT_EQ(format_path_number3(44.4771525), "44.477");
  // Blend steps and other rewritten geometry keep every digit that matters.
  EXPECT_EQ(path_data_text(parse_path_data("M 0.123456789 1 L 2 3 A 5 6 30 1 0 7 8 C 1 2 3 4 5 6 Q 1 1 2 2 Z")),
            "M0.123456789,1L2,3A5,6 30 1 0 7,8C1,2 3,4 5,6Q1,1 2,2Z");
}

}  // namespace
}  // namespace svgscene

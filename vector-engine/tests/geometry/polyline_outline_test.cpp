/*
 * Follows an element's stroke from its style values to a filled outline. Table rows of small SVG
 * snippets check the values read, the contours taken from the geometry and whether the stroke can
 * be outlined. The later tests pass bare point lists to the offsetting, simplifying and
 * outline-writing functions. Offsets are compared to within 1e-12, but path results as exact text,
 * so a new number format or vertex order fails them too.
 */
#include "vector-engine/geometry/polyline_outline.h"

#include <gtest/gtest.h>

#include "vector-engine/geometry/polyline_contours.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

using testing::first_node;

// Text that is not taken as a colour or number, such as rgb(1,2) or thick, comes back as written.
// A style declaration beats the attribute of the same name.
TEST(PresentationValues, colours_and_numbers_come_in_one_normal_form) {
  struct Case {
    const char* element;
    const char* property;
    const char* want;
  } cases[] = {
      {"<path/>", "fill", "#000000"},
      {R"~(<path fill="#fff"/>)~", "fill", "rgb(255, 255, 255)"},
      {R"~(<path fill="#FFF"/>)~", "fill", "#FFF"},
      {R"~(<path fill="#ff8000"/>)~", "fill", "rgb(255, 128, 0)"},
      {R"~(<path stroke="rgba(10,20,30,0.5)"/>)~", "stroke", "rgba(10, 20, 30, 0.5)"},
      {R"~(<path stroke="rgb(100%, 0%, 0%)"/>)~", "stroke", "rgb(100, 0, 0)"},
      {R"~(<path stroke="rgb(1,2)"/>)~", "stroke", "rgb(1,2)"},
      {R"~(<path stroke="blue" style="stroke:red"/>)~", "stroke", "red"},
      {R"~(<path stroke-width=" 2.50 "/>)~", "stroke-width", "2.5"},
      {R"~(<path stroke-width="thick"/>)~", "stroke-width", "thick"},
      {"<path/>", "mix-blend-mode", "normal"},
      {"<path/>", "stroke-linecap", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(presentation_value(first_node(c.element), c.property), c.want) << c.element << " " << c.property;
  }
}

// A closed contour loses an end point that repeats its start, so M0 0 L10 0 L10 10 L0 0 Z expects
// three points. Curves, rounded corners and a path with no length give no value.
TEST(PresentationValues, straight_line_elements_give_contours_in_parent_coordinates) {
  struct Case {
    const char* element;
    std::vector<std::vector<Point>> points;  // empty: no value
    std::vector<bool> closed;
  } cases[] = {
      {R"~(<rect x="1" y="2" width="3" height="4"/>)~", {{{1, 2}, {4, 2}, {4, 6}, {1, 6}}}, {true}},
      {R"~(<rect width="3" height="4" rx="2"/>)~", {}, {}},
      {R"~(<path d="M0 0 L10 0 L10 10 Z"/>)~", {{{0, 0}, {10, 0}, {10, 10}}}, {true}},
      {R"~(<path d="M0 0 L10 0 L10 10 L0 0 Z M5 5 L6 6"/>)~", {{{0, 0}, {10, 0}, {10, 10}}, {{5, 5}, {6, 6}}}, {true, false}},
      {R"~(<path d="M0 0 C1 1 2 2 3 3"/>)~", {}, {}},
      {R"~(<path d="M0 0 Z"/>)~", {}, {}},
      {R"~(<circle r="5"/>)~", {}, {}},
      {R"~(<polygon points="0,0 10,0 10,10" transform="translate(5,5)"/>)~", {{{5, 5}, {15, 5}, {15, 15}}}, {true}},
      {R"~(<line x1="1" y1="2" x2="3" y2="4"/>)~", {{{1, 2}, {3, 4}}}, {false}},
  };
  for (const Case& c : cases) {
    const auto contours = polyline_contours(first_node(c.element));
    // ASSERT leaves the test on a mismatch, because the steps below dereference the result and
    // index both lists by the expected sizes.
    ASSERT_EQ(contours.has_value(), !c.points.empty()) << c.element;
    if (!contours) continue;
    ASSERT_EQ(contours->size(), c.points.size()) << c.element;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_EQ((*contours)[i].closed, c.closed[i]) << c.element;
      ASSERT_EQ((*contours)[i].points.size(), c.points[i].size()) << c.element;
      for (std::size_t k = 0; k < c.points[i].size(); ++k) {
        EXPECT_NEAR((*contours)[i].points[k].x, c.points[i][k].x, 1e-12) << c.element;
        EXPECT_NEAR((*contours)[i].points[k].y, c.points[i][k].y, 1e-12) << c.element;
      }
    }
  }
}

// A missing stroke blocks outlining, a missing stroke-width does not. The list 4 -1 passes because
// a negative length makes an SVG dash list invalid, and so without effect.
TEST(PresentationValues, only_plain_solid_strokes_of_straight_elements_can_be_outlined) {
  struct Case {
    const char* element;
    bool can;
  } cases[] = {
      {R"~(<polyline points="0,0 10,0" stroke="#000"/>)~", true},
      {R"~(<line x2="10" stroke="none"/>)~", false},
      {R"~(<line x2="10"/>)~", false},
      {R"~(<line x2="10" stroke="url(#g)"/>)~", false},
      {R"~(<line x2="10" stroke="red" stroke-width="0"/>)~", false},
      {R"~(<line x2="10" stroke="red" stroke-width="thick"/>)~", false},
      {R"~(<rect width="5" height="5" rx="2" stroke="red"/>)~", false},
      {R"~(<circle r="5" stroke="red"/>)~", false},
      {R"~(<line x2="10" stroke="red" stroke-dasharray="4 2"/>)~", false},
      {R"~(<line x2="10" style="stroke:red;stroke-dasharray:4,2"/>)~", false},
      // Dash lists that draw solid.
      {R"~(<line x2="10" stroke="red" stroke-dasharray="none"/>)~", true},
      {R"~(<line x2="10" stroke="red" stroke-dasharray="0 0"/>)~", true},
      {R"~(<line x2="10" stroke="red" stroke-dasharray="4 -1"/>)~", true},
  };
  for (const Case& c : cases) EXPECT_EQ(can_outline_stroke(first_node(c.element)), c.can) << c.element;
}

// The ASSERT returns from this helper alone, so after a size mismatch the calling test still runs
// its next check.
void expect_points(const std::vector<Point>& got, const std::vector<Point>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
  }
}

// A positive distance grows a closed ring whichever way it runs: the second list is the square in
// reverse, yet it gets bigger too and keeps its point order.
TEST(PolylineOutline, offsets_take_mitre_points_and_normalise_closed_direction) {
  const std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  expect_points(offset_polyline(square, true, 1), {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
  expect_points(offset_polyline({{0, 10}, {10, 10}, {10, 0}, {0, 0}}, true, 1), {{-1, 11}, {11, 11}, {11, -1}, {-1, -1}});
  expect_points(offset_polyline(square, true, -1), {{1, 1}, {9, 1}, {9, 9}, {1, 9}});
  // An open line has no inside, so its direction decides the side: heading towards +x, a distance
  // of 2 moves it to y = -2.
  expect_points(offset_polyline({{0, 0}, {10, 0}}, false, 2), {{0, -2}, {10, -2}});
  expect_points(offset_polyline({{0, 0}, {10, 0}}, false, -2), {{0, 2}, {10, 2}});
  expect_points(offset_polyline({{3, 3}, {3, 3}}, false, 2), {{3, 3}, {3, 3}});
  // Turning back: the middle point moves along the incoming normal only.
  const std::vector<Point> back = offset_polyline({{0, 0}, {10, 0}, {0, 0.1}}, false, 1);
  // The two normals, 0,-1 and about 0.01,1, almost cancel, so a mitre point would lie far from the
  // line.
  EXPECT_NEAR(back[1].x, 10, 1e-12);
  EXPECT_NEAR(back[1].y, -1, 1e-12);
  // A repeated point borrows the other segment's normal.
  expect_points(offset_polyline({{0, 0}, {0, 0}, {10, 0}}, false, 1), {{0, 0}, {0, -1}, {10, -1}});
}

TEST(PolylineOutline, simplification_keeps_points_beyond_the_tolerance) {
  // The middle point is 0.5 off the chord and goes; at 0.7 it stays, so the default tolerance lies
  // between the two.
  EXPECT_EQ(polyline_path_text({{0, 0}, {5, 0.5}, {10, 0}}, false), "M0,0L10,0");
  EXPECT_EQ(polyline_path_text({{0, 0}, {5, 0.7}, {10, 0}}, false), "M0,0L5,0.7L10,0");
  EXPECT_EQ(polyline_path_text({{0, 0}, {10, 0}, {10, 10}}, true), "M0,0L10,0L10,10Z");
  EXPECT_EQ(polyline_path_text({{0, 0}}, true), "");
}

TEST(PolylineOutline, caps_and_rings) {
  const std::vector<Point> line{{0, 0}, {10, 0}};
  // The last argument is half the stroke width: 1 gives a band from y = -1 to y = 1.
  EXPECT_EQ(stroke_outline_text(line, false, "butt", 1), "M0,-1L10,-1L10,1L0,1Z");
  EXPECT_EQ(stroke_outline_text(line, false, "square", 1), "M0,-1L10,-1L11,-1L11,1L10,1L0,1L-1,1L-1,-1Z");
  EXPECT_EQ(stroke_outline_text(line, false, "round", 1), "M0,-1L10,-1A1,1 0 0,1 10,1L0,1A1,1 0 0,1 0,-1Z");
  // Cap names are case-sensitive, and this unknown one is drawn as butt.
  EXPECT_EQ(stroke_outline_text(line, false, "Round", 1), "M0,-1L10,-1L10,1L0,1Z");
  // The inner ring runs against the outer one, so nonzero fills the band only.
  EXPECT_EQ(stroke_outline_text({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, "round", 1),
            "M-1,-1L11,-1L11,11L-1,11ZM1,9L9,9L9,1L1,1Z");
}

}  // namespace
}  // namespace svgscene

/*
 * Checks how preserveAspectRatio text is parsed and how a viewBox is read and mapped onto a
 * viewport.
 */
#include "vector-engine/render/aspect_ratio.h"

#include <gtest/gtest.h>

#include "vector-engine/scene/svg_reader.h"

namespace svgscene::renderer {
namespace {

TEST(ParseAspectRatio, tokens) {
  struct Case {
    const char* text;
    // Share of the spare space placed before the content: 0 for min, 0.5 for mid, 1 for max. Each
    // axis falls back alone, so xFooYMax keeps its 1 for y.
    double x, y;
    bool none, slice;
  } cases[] = {
      {"xMaxYMin slice", 1, 0, false, true},
      {"defer xMinYMax", 0, 1, false, false},
      {"DEFER NONE", 0.5, 0.5, true, false},
      {"NONE", 0.5, 0.5, true, false},
      {"xmidymid", 0.5, 0.5, false, false},
      {"", 0.5, 0.5, false, false},
      {"  xMinYMid   SLICE ", 0, 0.5, false, true},
      {"xMaxYMax meet", 1, 1, false, false},
      {"xFooYMax", 0.5, 1, false, false},
      {"xMaxYMax bogus", 1, 1, false, false},
  };
  for (const Case& c : cases) {
    const AspectRatio ar = parseAspectRatio(c.text);
    EXPECT_EQ(ar.alignX, c.x) << c.text;
    EXPECT_EQ(ar.alignY, c.y) << c.text;
    EXPECT_EQ(ar.none, c.none) << c.text;
    EXPECT_EQ(ar.slice, c.slice) << c.text;
  }
}

TEST(ViewBoxMatrix, meet_slice_and_none) {
  const ViewBox box{0, 0, 10, 10};
  // The scales would be 2 and 4; meet takes 2, leaving 20 of the height spare, half of it above.
  // Slice takes 4, and the box origin 5 becomes an offset of -20.
  const Mat3 meet = view_box_matrix(20, 40, box, AspectRatio{});
  EXPECT_DOUBLE_EQ(meet.a, 2);
  EXPECT_DOUBLE_EQ(meet.d, 2);
  EXPECT_DOUBLE_EQ(meet.e, 0);
  EXPECT_DOUBLE_EQ(meet.f, 10);
  const Mat3 slice = view_box_matrix(20, 40, {5, 5, 10, 10}, parseAspectRatio("xMinYMin slice"));
  EXPECT_DOUBLE_EQ(slice.a, 4);
  EXPECT_DOUBLE_EQ(slice.e, -20);
  EXPECT_DOUBLE_EQ(slice.f, -20);
  const Mat3 none = view_box_matrix(20, 40, box, parseAspectRatio("none"));
  EXPECT_DOUBLE_EQ(none.a, 2);
  EXPECT_DOUBLE_EQ(none.d, 4);

  // Commas and spaces both separate the numbers; a zero width or a missing fourth number makes the
  // read fail.
  const Document doc = parse_svg("<svg><a viewBox='0,0 10 5'/><b viewBox='0 0 0 5'/><c viewBox='1 2 3'/></svg>");
  ViewBox vb;
  EXPECT_TRUE(read_view_box(doc.root.children[0].children[0], &vb));
  EXPECT_DOUBLE_EQ(vb.height, 5);
  EXPECT_FALSE(read_view_box(doc.root.children[0].children[1], &vb));
  EXPECT_FALSE(read_view_box(doc.root.children[0].children[2], &vb));
}

}  // namespace
}  // namespace svgscene::renderer

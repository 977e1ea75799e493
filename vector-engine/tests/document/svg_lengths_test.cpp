/*
 * Resolves SVG lengths to user units against a frame of viewport width, height and font size,
 * first from plain text and then through attributes with a fallback.
 */
#include "vector-engine/geometry/svg_lengths.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vector-engine/scene/svg_reader.h"

namespace svgscene {
namespace {

TEST(SvgLengths, units_and_percentages_of_the_viewport) {
  // With width 200 and height 100, 50% is 100 along x and 50 along y. Any other length takes its
  // percentage from sqrt((w² + h²) / 2), about 158.1 here, so 10% is about 15.8.
  const LengthFrame frame{200, 100, 10};
  struct Case {
    const char* text;
    LengthAxis axis;
    double expected;
  } cases[] = {
      {"12", LengthAxis::x, 12},         {" 12px ", LengthAxis::x, 12},   {"1in", LengthAxis::x, 96},
      {"2.54cm", LengthAxis::y, 96},     {"25.4mm", LengthAxis::y, 96},   {"72pt", LengthAxis::x, 96},
      {"6pc", LengthAxis::x, 96},        {"2em", LengthAxis::x, 20},      {"2ex", LengthAxis::x, 10},
      {"50%", LengthAxis::x, 100},       {"50%", LengthAxis::y, 50},
      {"10%", LengthAxis::other, 0.1 * std::sqrt((200.0 * 200 + 100.0 * 100) / 2)},
      {"1e1", LengthAxis::x, 10},        {"-3mm", LengthAxis::x, -3 * 96 / 25.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = 0;
    ASSERT_TRUE(read_length(c.text, c.axis, frame, &v));
    EXPECT_NEAR(v, c.expected, 1e-9);
  }
  double v = 0;
  // The whole text must be one length, so an unknown unit or a second number fails instead of
  // giving a partial value.
  for (const char* bad : {"", "px", "12furlongs", "auto", "1 2"}) EXPECT_FALSE(read_length(bad, LengthAxis::x, frame, &v)) << bad;
}

TEST(SvgLengths, attributes_fall_back_when_absent_or_unreadable) {
  const Document doc = parse_svg("<svg><rect width='50%' height='auto' x=''/></svg>");
  const Node& rect = doc.root.children[0].children[0];
  const LengthFrame frame{300, 100, 16};
  // 50% of 300 is 150. The other three attributes are unreadable, empty and absent, and each
  // returns the fallback passed in.
  EXPECT_EQ(length_attr(rect, "width", LengthAxis::x, frame, -1), 150);
  EXPECT_EQ(length_attr(rect, "height", LengthAxis::y, frame, -1), -1);
  EXPECT_EQ(length_attr(rect, "x", LengthAxis::x, frame, 7), 7);
  EXPECT_EQ(length_attr(rect, "y", LengthAxis::y, frame, 7), 7);
}

}  // namespace
}  // namespace svgscene

/*
 * Renders small SVG bodies and counts their painted pixels to check text used as a clip, text
 * under a clip and text under a mask. Painted areas are held to loose bounds, since glyph coverage
 * varies with the font, while places outside the clip or mask must have an alpha of exactly zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "vector-engine/tests/render_support.h"

namespace svgscene {
namespace {

int painted(const testing::Rendered& r) {
  int n = 0;
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) n += r.alpha(x, y) > 128 ? 1 : 0;
  return n;
}

constexpr const char* kFont = "font-family='DejaVu Sans' font-size='40' font-weight='bold'";

TEST(TextClipping, text_as_the_clip_shape_keeps_only_the_glyphs) {
  const std::string body = std::string("<defs><clipPath id='c' clipPathUnits='userSpaceOnUse'><text x='0' y='40' ") +
                           kFont + ">HH</text></clipPath></defs>" +
                           "<g clip-path='url(#c)'><rect width='100' height='50' fill='red'/></g>";
  const testing::Rendered r = testing::render_body(body, 100, 50);
  const int n = painted(r);
  EXPECT_GT(n, 300);
  // The rectangle alone would fill all 5000 pixels; staying under half shows that the glyphs cut
  // it.
  EXPECT_LT(n, 100 * 50 / 2);
  EXPECT_EQ(r.alpha(95, 45), 0);  // beyond the glyphs
}

TEST(TextClipping, clipped_text_is_cut_by_the_clip) {
  const std::string body = std::string("<defs><clipPath id='c' clipPathUnits='userSpaceOnUse'>") +
                           "<rect width='20' height='50'/></clipPath></defs>" +
                           "<g clip-path='url(#c)'><text x='0' y='40' " + kFont + ">HHHH</text></g>";
  const testing::Rendered whole = testing::render_body(
      std::string("<text x='0' y='40' ") + kFont + ">HHHH</text>", 100, 50);
  const testing::Rendered r = testing::render_body(body, 100, 50);
  EXPECT_GT(painted(r), 0);
  // The clip keeps 20 columns of a text that runs well beyond them, so less than half may remain.
  EXPECT_LT(painted(r), painted(whole) / 2);
  for (int y = 0; y < 50; ++y) EXPECT_EQ(r.alpha(60, y), 0);
}

TEST(TextClipping, masked_text_shows_where_the_mask_is_white) {
  const std::string body = std::string("<defs><mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='100' height='50'>") +
                           "<rect width='20' height='50' fill='white'/></mask></defs>" +
                           "<text x='0' y='40' mask='url(#m)' " + kFont + ">HHHH</text>";
  const testing::Rendered r = testing::render_body(body, 100, 50);
  EXPECT_GT(painted(r), 0);
  // Column 60 lies outside the white rectangle, where the mask is empty and hides the text.
  for (int y = 0; y < 50; ++y) EXPECT_EQ(r.alpha(60, y), 0);
}

}  // namespace
}  // namespace svgscene

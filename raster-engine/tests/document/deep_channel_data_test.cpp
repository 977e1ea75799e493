// Whole channels at 16 bits: reading one out at canvas size and seeding the
// Background's twins from supplied planes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/modes/deep_channel_data.h"

namespace photodoc {
namespace {

// Each refused call must leave the depth at 8, which shows that the planes are checked before the
// document is converted.
TEST(DeepChannelData, seeding_checks_in_order_and_converts_an_8_bit_document_first) {
  auto doc = DivuzDocument::create(Mode::Grayscale, 3, 4, false);
  ASSERT_TRUE(doc);
  // One sample for each of the 3 x 4 pixels. 4660 is 18 * 256 + 52, so the 8-bit plane must hold
  // 18 while the twin keeps the low part too.
  const std::vector<std::uint16_t> plane(12, 4660);
  struct Case {
    std::vector<std::vector<std::uint16_t>> planes;
    const char* sentence;
  };
  // Too many planes for Grayscale, one plane a sample short of 12, and no planes at all.
  const Case cases[] = {
      {{plane, plane, plane}, "the 16-bit plane count does not match the document"},
      {{std::vector<std::uint16_t>(11)}, "a 16-bit plane does not match the document size"},
      {{}, "the 16-bit plane count does not match the document"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(set_background_deep_planes(*doc, c.planes, &error));
    EXPECT_EQ(error, c.sentence);
    EXPECT_EQ(doc->depth, 8) << "refused before converting";
  }
  std::string error;
  ASSERT_TRUE(set_background_deep_planes(*doc, {plane}, &error)) << error;
  EXPECT_EQ(doc->depth, 16);
  const PixelLayer& background = *doc->background_layer();
  EXPECT_EQ(background.deep_planes[0].row(2)[3], 4660);
  EXPECT_EQ(background.planes[0].row(2)[3], 4660 >> 8);
  EXPECT_EQ(channel_values16(*doc, background, 0), plane);

  // A transparent document starts with an ordinary layer, so even the right number of well-sized
  // planes has nowhere to go.
  auto layered = DivuzDocument::create(Mode::RGB, 3, 4, true);
  ASSERT_TRUE(layered);
  EXPECT_FALSE(set_background_deep_planes(*layered, {plane, plane, plane}, &error));
  EXPECT_EQ(error, "the document has no Background");
}

// Colour channels come first in the numbering: in RGB they are 0 to 2, the first alpha channel is
// 3, and 4 is past the end.
TEST(DeepChannelData, reading_gives_nothing_for_8_bit_colours_and_past_the_last_alpha_channel) {
  auto doc = DivuzDocument::create(Mode::RGB, 2, 3, false);
  ASSERT_TRUE(doc);
  AlphaChannel alpha;
  alpha.name = "Alpha 1";
  alpha.plane = Plane8::allocate(2, 3, 2);
  doc->alpha_channels.push_back(std::move(alpha));
  const PixelLayer& background = *doc->background_layer();
  EXPECT_TRUE(channel_values16(*doc, background, 0).empty()) << "no twins";
  // An 8-bit alpha channel is widened by 257 on reading, so 2 becomes 514.
  EXPECT_EQ(channel_values16(*doc, background, 3), std::vector<std::uint16_t>(6, 514));
  EXPECT_TRUE(channel_values16(*doc, background, 4).empty());
  EXPECT_TRUE(channel_values16(*doc, background, -1).empty());
}

}  // namespace
}  // namespace photodoc

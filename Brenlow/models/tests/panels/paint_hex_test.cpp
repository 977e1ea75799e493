/*
 * Checks the conversions between colour texts and colours: the strict readers want six hex digits,
 * with or without "#" and outer spaces, and otherwise give the default in their name, while
 * rgbFromHex accepts more lengths and hex_of_rgb writes the packed form back.
 */
#include "Brenlow/models/controls/paint_hex.h"

#include <gtest/gtest.h>

namespace brenlow {

namespace {

TEST(PaintHex, six_digit_colours_and_lenient_colour_texts) {
  EXPECT_EQ(hex_to_rgb_default_black(" #1a2B3c "), 0x1A2B3Cu);
  EXPECT_EQ(hex_to_rgb_default_black("1a2b3c"), 0x1A2B3Cu);
  EXPECT_EQ(hex_to_rgb_default_black("#fff"), 0u);
  EXPECT_EQ(hex_to_rgb_default_white("#12345g"), 0xFFFFFFu);
  EXPECT_EQ(hex_to_rgb_default_white(""), 0xFFFFFFu);
  // Eight digits drop the last two, so "ff000080" is red. Ten digits count from the end:
  // "12ff0000ff" reads as 0000ff, blue. Text without a usable colour gives black.
  struct Case {
    const char* text;
    WexoRgb rgb;
  } cases[] = {{"#f00", {1, 0, 0}},        {"ff000080", {1, 0, 0}}, {" #0000ff ", {0, 0, 1}},
               {"12ff0000ff", {0, 0, 1}},   {"zz", {0, 0, 0}},       {"", {0, 0, 0}},
               {"#", {0, 0, 0}},            {"0x12", {0, 0, 0}}};
  for (const Case& c : cases) EXPECT_EQ(rgbFromHex(c.text), c.rgb) << c.text;
}

TEST(PaintHex, packed_colours_write_six_upper_case_digits_that_read_back) {
  // 0x0A1B2C begins with a zero digit and black is all zeros, so a writer without padding would
  // fail the length check.
  for (const std::uint32_t rgb : {0x000000u, 0xFFFFFFu, 0x0A1B2Cu, 0xFA0000u}) {
    const std::string text = hex_of_rgb(rgb);
    EXPECT_EQ(text.size(), 7u);
    EXPECT_EQ(hex_to_rgb_default_black(text), rgb) << text;
  }
  EXPECT_EQ(hex_of_rgb(0x12ABCDEFu), "#ABCDEF") << "higher bits ignored";
}

}  // namespace

}  // namespace brenlow

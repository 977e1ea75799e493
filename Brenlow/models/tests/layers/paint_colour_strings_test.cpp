// Paint and colour texts as display colours, and the texts that mean no
// paint.
#include <gtest/gtest.h>

#include "Brenlow/models/controls/paint_hex.h"

namespace brenlow {

// An eight-digit text loses its last pair, so "#E03B3B80" still has alpha 1. Four or five digits
// are read as one number filled with zeros on the left: "#12345" becomes 01 23 45.
TEST(PaintColourStrings, colour_texts_read_by_their_length) {
  struct Case {
    const char* text;
    WexoDisplayColor colour;
  } cases[] = {
      {"#E03B3B", {224 / 255.0, 59 / 255.0, 59 / 255.0, 1}},
      {"e03b3b", {224 / 255.0, 59 / 255.0, 59 / 255.0, 1}},
      {"#E03B3B80", {224 / 255.0, 59 / 255.0, 59 / 255.0, 1}},
      {"#abc", {10 / 15.0, 11 / 15.0, 12 / 15.0, 1}},
      {" \t#777777 ", {119 / 255.0, 119 / 255.0, 119 / 255.0, 1}},
      {"none", {0, 0, 0, 0}},
      {"NONE", {0, 0, 0, 0}},
      {"#none", {0, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"#", {0, 0, 0, 0}},
      {"mixed", {0.85, 0.85, 0.85, 1}},
      {"Mixed", {0.85, 0.85, 0.85, 1}},
      {"transparent", {0, 0, 0, 1}},
      {"#12345", {1 / 255.0, 0x23 / 255.0, 0x45 / 255.0, 1}},
      {"#1234", {0, 0x12 / 255.0, 0x34 / 255.0, 1}},
      {"##fff", {0, 0, 0, 1}},     // the second "#" stays: no digits
      {"0xff0000", {0, 1, 0, 1}},  // eight characters: 0x00ff0000 as rrggbbaa
  };
  for (const Case& c : cases) {
    const WexoDisplayColor got = colorFromHex(c.text);
    EXPECT_NEAR(got.r, c.colour.r, 1e-9) << c.text;
    EXPECT_NEAR(got.g, c.colour.g, 1e-9) << c.text;
    EXPECT_NEAR(got.b, c.colour.b, 1e-9) << c.text;
    // Alpha is compared exactly because it is only ever 0 or 1 here, while the channels are
    // quotients.
    EXPECT_EQ(got.a, c.colour.a) << c.text;
  }
}

TEST(PaintColourStrings, only_none_and_transparent_mean_no_paint) {
  for (const char* yes : {" None ", "TRANSPARENT", "none", "\ttransparent"}) EXPECT_TRUE(paintIsNone(yes)) << yes;
  // "#none" and "" give a clear colour above yet are not "no paint", while "transparent" is no
  // paint yet reads as opaque black, so neither function can stand in for the other. Spaces and
  // tabs are trimmed, a newline is not.
  for (const char* no : {"#none", "", "mixed", "none\n", "#000000"}) EXPECT_FALSE(paintIsNone(no)) << no;
}

}  // namespace brenlow

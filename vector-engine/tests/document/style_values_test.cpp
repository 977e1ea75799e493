/*
 * Checks the readers that turn attribute text into colours, lengths and number lists for
 * rendering. Tables pair an input with the exact result, and the malformed inputs matter as much
 * as the good ones, because they fix what is tolerated and what is refused. The last test parses a
 * small document to see how attributes are classed as lists.
 */
#include "vector-engine/render/style_values.h"

#include <gtest/gtest.h>

#include "vector-engine/scene/svg_reader.h"

namespace svgscene::renderer {
namespace {

// Alpha is written last in CSS hex but stored in the top byte, so #10203040 gives 0x40102030.
// Channels are clamped and then rounded: 300, -5 and 12.6 become 255, 0 and 13. Commas and spaces
// may not be mixed, nor percentages with plain numbers in the comma form, though "rgb(0 50% 0)" is
// accepted. A missing closing parenthesis is tolerated once the channels are complete.
TEST(ParseColor, notations_and_failures) {
  struct Case {
    const char* text;
    bool ok;
    Argb color;
  } cases[] = {
      {"#ABC", true, 0xFFAABBCC},
      {"#abcd", true, 0xDDAABBCC},
      {"  #102030 ", true, 0xFF102030},
      {"#10203040", true, 0x40102030},
      {"#12345", false, 0},
      {"#12g", false, 0},
      {"rgba(255, 0, 0, 50%)", true, 0x80FF0000},
      {"rgb(100%, 0, 0)", true, 0xFFFF0000},
      {"RGB(300, -5, 12.6)", true, 0xFFFF000D},
      {"rgba(0,0,0,0.25,9)", true, 0x40000000},
      {"rgb(255 0 0)", true, 0xFFFF0000},
      {"rgb(255 128 0 / 50%)", true, 0x80FF8000},
      {"rgb(10.5, 200.2, 99.7)", true, 0xFF0BC864},
      {"rgb(1,2", false, 0},
      {"rgba(0,128,0,0.5", true, 0x80008000},
      {"rgb(0%, 128, 0)", false, 0},
      {"rgb(0 50% 0)", true, 0xFF008000},
      {"rgba(0 128 0 0.5)", false, 0},
      {"rgba(0 128 0 / 0.5)", true, 0x80008000},
      {"rgb(0, 128 0)", false, 0},
      {"rgb(0 128 0, 0.5)", false, 0},
      {"rgb(0, 128, 0,)", false, 0},
      {"rgb(0, 128, 0 / 0.5)", false, 0},
      {"hsl(120 100% 25% / 0.5)", true, 0x80008000},
      {"Transparent", true, 0x00000000},
      {"CornflowerBlue", true, 0xFF6495ED},
      {"grey", true, 0xFF808080},
      {"rebeccapurple", true, 0xFF663399},
      {"hsl(0, 100%, 50%)", true, 0xFFFF0000},
      {"HSLA(120, 100%, 25%, 0.5)", true, 0x80008000},
      {"hsl(300deg 60% 50% / 1)", true, 0xFFCC33CC},
      {"hsl(0.5turn, 100%, 50%)", true, 0xFF00FFFF},
      {"hsl(red, 1, 2)", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    // A start value that no row expects shows that a failed parse leaves the output alone, so
    // callers can preset a default.
    Argb out = 0x12345678;
    EXPECT_EQ(parseColor(c.text, &out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.color : 0x12345678u) << c.text;
  }
}

TEST(ParseColor, knows_the_css4_keywords) {
  // CSS has 148 named colours when both the gray and grey spellings are counted.
  EXPECT_EQ(named_color_count(), 148);
  Argb out = 0;
  for (const char* name : {"aliceblue", "lightgoldenrodyellow", "yellowgreen", "darkslategrey", "lime", "rebeccapurple"}) {
    EXPECT_TRUE(parseColor(name, &out)) << name;
  }
}

TEST(ParseLength, units_to_user_units) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"12pt", 16},   {"1in", 96},  {"2em", 48},  {"3ex", 36},  {"1pc", 16},     {"2.54cm", 96},
      {"25.4 mm", 96}, {"50%", 0},   {"", 0},     {"7", 7},     {"7px", 7},      {"7furlongs", 7},
      {"abc", 0},
  };
  // The second argument is the font size: 2em is 48, and 3ex is 36 because an ex counts as half an
  // em. Absolute units use 96 to the inch, so 12pt is 12 * 96 / 72 = 16. A percentage gives 0
  // here, and an unknown unit leaves the bare number.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(parseLength(c.text, 24), c.expected) << c.text;
}

TEST(ParseNumberList, lenient_and_strict_readers) {
  // The lenient reader steps over "px" and goes on to 20, while the strict one stops there and
  // keeps what it has.
  EXPECT_EQ(parseNumberList("10px 20"), (std::vector<double>{10, 20}));
  EXPECT_EQ(parseNumberListStrict("10px 20"), (std::vector<double>{10}));
  EXPECT_EQ(parseNumberList(" 0,0 , 100 50"), (std::vector<double>{0, 0, 100, 50}));
  // A sign or a second decimal point starts a new number: 1, then -2e1, then .5.
  EXPECT_EQ(parseNumberList("1-2e1.5"), (std::vector<double>{1, -20, 0.5}));
  EXPECT_TRUE(parseNumberList("none").empty());
  EXPECT_DOUBLE_EQ(parseNumber("  4.5e1abc", 3), 45);
  EXPECT_DOUBLE_EQ(parseNumber("abc", 3), 3);

  const Document doc = parse_svg(R"(<svg><text x="1 2" y="3" dx="" rotate="4,"/></svg>)");
  const Node& text = doc.root.children[0].children[0];
  // It takes at least two numbers to make a list, so "3", "4,", an empty value and an absent
  // attribute all fail.
  EXPECT_TRUE(hasNumberList(text, "x"));
  EXPECT_FALSE(hasNumberList(text, "y"));
  EXPECT_FALSE(hasNumberList(text, "dx"));
  EXPECT_FALSE(hasNumberList(text, "rotate"));
  EXPECT_FALSE(hasNumberList(text, "dy"));
}

}  // namespace
}  // namespace svgscene::renderer

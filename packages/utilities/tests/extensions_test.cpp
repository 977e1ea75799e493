/*
 * Exercises small text, digest, encoding and lookup helpers, mostly through tables of input and
 * expected result. The text cases share one idea: a character is what a reader sees, not a byte or
 * a code point. Malformed bytes have to pass through the text helpers without being dropped.
 */
#include <gtest/gtest.h>

#include <vector>

#include "packages/utilities/foundation/extensions.h"

namespace utilities {

namespace {

// The lone byte 0xFF is not valid UTF-8 and must survive with just the space after it removed. The
// combining accent also stays attached to its letter.
TEST(Extensions, trimming_takes_unicode_spaces_and_line_breaks) {
  struct Case {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"  a b \n", "a b"}, {"\u00a0\u2028x\u3000", "x"}, {" \t\r\n ", ""}, {"\xff ", "\xff"}, {"e\u0301 ", "e\u0301"},
  };
  for (const Case& c : cases) EXPECT_EQ(trimmed(c.text), c.trimmed) << c.text;
}

TEST(Extensions, first_characters_count_grapheme_clusters) {
  EXPECT_EQ(first_characters("abc", 2), "ab");
  EXPECT_EQ(first_characters("e\u0301e\u0301e\u0301", 2), "e\u0301e\u0301");
  // Four regional indicators pair up into two flags, so one character is the first two code
  // points.
  EXPECT_EQ(first_characters("\U0001F1EF\U0001F1F5\U0001F1EB\U0001F1F7", 1), "\U0001F1EF\U0001F1F5");
  EXPECT_EQ(first_characters("ab", 5), "ab");
  std::string long_text(2500, 'x');
  EXPECT_EQ(first_characters(long_text, 2000).size(), 2000u);
}

// The count is the split's length, malformed bytes and ICU's refusals
// included, without the split.
TEST(Extensions, user_character_count_is_the_length_of_the_split) {
  // A line break of "\r\n" counts once, so "a\r\nb" is 3, and three people joined by U+200D are 1.
  // Malformed bytes count one apiece: a, 0xFF, 0xFE and b make 4. The literal there is split
  // before the b because a hex escape would otherwise take it in as another digit.
  const struct {
    std::string text;
    std::size_t count;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\r\nb", 3},
      {"e\u0301e\u0301", 2},
      {"\U0001F1EF\U0001F1F5\U0001F1EB\U0001F1F7", 2},
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},
      {"a\xff\xfe" "b", 4},
      {std::string(3000, 'x') + "\u00e9", 3001},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(user_character_count(c.text), c.count) << c.text;
    EXPECT_EQ(user_character_count(c.text), user_characters(c.text).size()) << c.text;
  }
}

TEST(Extensions, digests_and_base64) {
  EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5Hex("Korvi"), md5Hex(std::string("Korvi")));
  EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(base64Encoded("foob"), "Zm9vYg==");
  EXPECT_EQ(base64Decoded("Zm9vYg=="), "foob");
  // In turn: padding cut short, a line break inside, unused low bits that are not zero, and
  // padding in front. The last is well-formed base64 for the single byte 0xFF, which is not UTF-8
  // text, and is refused too.
  for (const char* bad : {"Zm9vYg=", "Zm9v\nYmFy", "Zm9vYh==", "=Zm9", "/w=="}) EXPECT_FALSE(base64Decoded(bad)) << bad;
}

TEST(Extensions, encodings_elements_and_colours) {
  EXPECT_EQ(detectedEncoding("plain ASCII text that says nothing special at all"), "ISO-8859-1");
  EXPECT_EQ(detectedEncoding("\xef\xbb\xbf" "caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e"), "UTF-8");
  EXPECT_FALSE(detectedEncoding(""));
  std::vector<int> v{1, 2, 3};
  EXPECT_EQ(safeElement(v, 2), 3);
  EXPECT_FALSE(safeElement(v, 3));
  // A negative index must give no value and not wrap round to a huge unsigned one.
  EXPECT_FALSE(safeElement(v, -1));
  // The colour is random, so a hundred draws check the range and no particular value.
  for (int i = 0; i < 100; ++i) {
    QiroColor c = randomColor();
    EXPECT_EQ(c.alpha, 1);
    for (double channel : {c.red, c.green, c.blue}) {
      EXPECT_GE(channel, 0);
      EXPECT_LE(channel, 1);
    }
  }
  EXPECT_FALSE(isDirectory("/no/such/folder"));
  EXPECT_TRUE(isDirectory("/"));
}

}  // namespace

}  // namespace utilities

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/text/utf8_text.h"

namespace svgscene {
namespace {

TEST(Utf8Text, appends_scalar_values_and_replaces_the_rest) {
  struct Case {
    char32_t code_point;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
      {0xFFFFFFFF, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_utf8(out, c.code_point);
    EXPECT_EQ(out, c.bytes) << std::hex << static_cast<unsigned long>(c.code_point);
  }
}

TEST(Utf8Text, decoding_moves_on_one_byte_past_what_is_not_utf8) {
  struct Case {
    std::string text;
    char32_t code_point;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"A", 0x41, 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\x80", 0xFFFD, 1},              // stray continuation byte
      {"\xC0\x80", 0xFFFD, 1},          // overlong
      {"\xED\xA0\x80", 0xFFFD, 1},      // surrogate
      {"\xF4\x90\x80\x80", 0xFFFD, 1},  // above U+10FFFF
      {"\xE2\x82", 0xFFFD, 1},          // cut short
      {"\xFF", 0xFFFD, 1},
  };
  for (const Case& c : cases) {
    std::size_t length = 0;
    EXPECT_EQ(decode_utf8(c.text, 0, &length), c.code_point) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
  }
}

}  // namespace
}  // namespace svgscene

/*
 * Checks that appending a code point to an empty string gives its UTF-8 bytes, or those of U+FFFD
 * when it has no valid encoding.
 */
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
  // Neighbours such as 0x7FF and 0x800 catch a length limit that is off by one; 0xD800 and 0xDFFF
  // are the two ends of the surrogate range.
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

}  // namespace
}  // namespace svgscene

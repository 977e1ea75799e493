/*
 * Checks UTF-8 encoding and sequence lengths against tables of code points and bytes. One test
 * appends each code point to an empty string and compares the bytes; the other walks a text by the
 * lengths it gets back.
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
  // The pairs 0x7F/0x80, 0x7FF/0x800 and 0xFFFF/0x10000 straddle the points where the encoding
  // grows by a byte. Surrogates and values above 0x10FFFF must come out as U+FFFD, bytes EF BF BD.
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

TEST(Utf8Text, walks_whole_sequences_and_takes_broken_ones_byte_by_byte) {
  struct Case {
    std::string text;
    std::vector<std::size_t> lengths;
  };
  const std::vector<Case> cases = {
      {"a\xC3\xA9", {1, 2}},
      {"\xF0\x9F\x98\x80!", {4, 1}},
      {"\xE2\x82", {1, 1}},              // cut off by the end
      {"\xE2\x82" "a", {1, 1, 1}},        // a continuation byte missing
      {"\xC0\x80", {2}},                 // overlong forms are taken as they are
      {"\xED\xA0\x80", {3}},             // and so are surrogates
      {"\xFF\x80", {1, 1}},              // stray bytes
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> lengths;
    // Each step adds the length just pushed: "a\xC3\xA9" visits 0 and 1 and stops at 3. A length
    // of 0 before the end would keep the loop from finishing.
    for (std::size_t pos = 0; pos < c.text.size(); pos += lengths.back()) lengths.push_back(utf8_char_length(c.text, pos));
    EXPECT_EQ(lengths, c.lengths) << c.text;
    EXPECT_EQ(utf8_char_length(c.text, c.text.size()), 0u);
  }
}

}  // namespace
}  // namespace svgscene

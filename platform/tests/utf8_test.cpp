#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Each text checked alone and after an ASCII run, which the reader passes
// over without decoding: a fault must be found wherever it sits.
TEST(Utf8, well_formed_text_is_told_from_malformed_anywhere_in_it) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  } cases[] = {
      {"empty", "", true},
      {"ascii with controls", std::string("a\tb\x7f", 4) + std::string(1, '\0'), true},
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},
      {"highest scalar value", "\xf4\x8f\xbf\xbf", true},
      {"lone continuation byte", "\x80", false},
      {"cut two-byte sequence", "\xc3", false},
      {"cut four-byte sequence", "\xf0\x9f\x98", false},
      {"overlong slash", "\xc0\xaf", false},
      {"surrogate", "\xed\xa0\x80", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false},
      {"ascii where a continuation belongs", "\xc3" "a", false},
      {"invalid lead byte", "\xff", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_valid_utf8(c.text), c.valid);
    EXPECT_EQ(is_valid_utf8("plain ascii " + c.text), c.valid);
    EXPECT_EQ(is_valid_utf8(c.text + " and after"), c.valid);
    // The repaired form is always well formed, and unchanged text stays so.
    const std::string repaired = valid_utf8("x" + c.text + "y");
    EXPECT_TRUE(is_valid_utf8(repaired));
    if (c.valid) EXPECT_EQ(repaired, "x" + c.text + "y");
  }
}

}  // namespace
}  // namespace platform

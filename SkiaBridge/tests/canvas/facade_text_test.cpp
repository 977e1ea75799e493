// Engine text reaching the interface: valid UTF-8 passes, anything else is empty.
#include <gtest/gtest.h>

#include "SkiaBridge/values/facade_text.h"

namespace skiabridge {

namespace {

TEST(FacadeText, only_well_formed_utf8_passes) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"Merge Down failed.", true},
      {"Größe × 2 — ok", true},
      {"\xF0\x9F\x8E\xA8 emoji", true},
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xFF", false},
      {"ok \x80 then", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
    EXPECT_EQ(utf8_or_empty(c.text), c.valid ? c.text : std::string()) << c.text;
  }
}

}  // namespace

}  // namespace skiabridge

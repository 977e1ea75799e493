// The Text Pencil's fill colour from the info panel's fill text, and script
// summaries for reports.
#include <gtest/gtest.h>

#include "Brenlow/models/window-controller/js_summary.h"
#include "Brenlow/models/window-controller/text_pencil_fill.h"

namespace brenlow {

namespace {

// White space around the text is dropped and one leading # is optional, while the case of the
// digits is kept. "NONE" gives black, but "mixed" and "red" give no colour at all. Full-width
// letters count as hex digits.
TEST(TextPencilFill, only_three_six_or_eight_hex_digits_make_a_colour) {
  struct Case {
    const char* fill;
    std::optional<std::string> expected;
  } cases[] = {
      {"  #AbC \n", "#AbC"},
      {"11223344", "#11223344"},
      {"NONE", "#000000"},
      {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", "#\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3"},  // full-width ABC
      {"mixed", std::nullopt},
      {"red", std::nullopt},
      {"#12345", std::nullopt},
      {"", std::nullopt},
      {"##abc", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(text_pencil_fill_hex(c.fill), c.expected) << c.fill;
}

TEST(JsSummary, a_script_is_named_by_its_head_or_its_start) {
  EXPECT_EQ(js_summary("  main.js_add_guide('v', 120.0)\n"), "main.js_add_guide");
  EXPECT_EQ(js_summary("svgCanvas.select\nmore"), "svgCanvas.select");
  EXPECT_EQ(js_summary("(function() { return 1; })()"), "(function() { return 1; })()");
  // With nothing before the first bracket there is no head, so the start of the script is used,
  // cut at 40 characters; a head may run to 80, as the next case shows.
  EXPECT_EQ(js_summary(std::string(50, '(')), std::string(40, '('));
  EXPECT_EQ(js_summary(std::string(100, 'a')), std::string(80, 'a'));
}

}  // namespace

}  // namespace brenlow

/*
 * Checks number helpers in both directions: doubles and byte counts become short text, and typed
 * text becomes numbers. Refused text gives an empty optional, which keeps a bad entry apart from a
 * real zero. The reader test also changes the process-wide numeric locale and sets it to "C" again
 * before the integer checks.
 */
#include "Brenlow/models/dialogs/image_dialog_numbers.h"

#include <gtest/gtest.h>

#include <clocale>

namespace brenlow {
namespace {

TEST(ImageDialogNumbers, format_number3_writes_whole_values_plainly_and_others_with_three_digits) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{300, "300"}, Case{72.5, "72.5"}, Case{199.5, "200"}, Case{1234.5, "1.23e+03"},
                        Case{2.6667, "2.67"}, Case{0, "0"}, Case{-90, "-90"}}) {
    EXPECT_EQ(formatNumber3(c.value), c.text) << c.value;
  }
}

TEST(ImageDialogNumbers, byte_sizes_step_from_kilobytes_to_gigabytes) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  };
  // The unit changes before 1024 is reached: 1'024'000 bytes are exactly 1000K, yet they print as
  // 1.0M (0.977 rounded).
  for (const Case& c : {Case{0, "0.0K"}, Case{500, "0.5K"}, Case{1'024'000, "1.0M"}, Case{1'048'576, "1.0M"},
                        Case{1'073'741'824, "1.00G"}, Case{18'446'744'073'709'551'615ull, "17179869184.00G"}}) {
    EXPECT_EQ(formatByteSize(c.bytes), c.text) << c.bytes;
  }
}

TEST(ImageDialogNumbers, readers_take_whole_finite_numbers_only_whatever_the_locale) {
  // Null means the locale is not installed, and the checks then run under the current one. With
  // it, a comma is the decimal mark, so a parser that follows the locale would stop at the point
  // in 72.5.
  const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(read_finite_number("72.5"), 72.5);
  EXPECT_EQ(read_finite_number("1e2"), 100);
  EXPECT_EQ(read_finite_number("-0x1p3"), -8);
  for (const char* bad : {"", "45°", "45,5", "inf", "nan", "1e400", " 5", "0x"}) {
    EXPECT_FALSE(read_finite_number(bad).has_value()) << bad;
  }
  if (old) std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(read_whole_integer("+1500"), 1500);
  EXPECT_EQ(read_whole_integer("-50"), -50);
  for (const char* bad : {"12.5", "", "+", "+-5", "99999999999999999999", "1 5"}) {
    EXPECT_FALSE(read_whole_integer(bad).has_value()) << bad;
  }
  EXPECT_EQ(trimmed_blanks(" \t800\t "), "800");
  EXPECT_EQ(trimmed_blanks("\u00A0800\u2003", true), "800");
  EXPECT_EQ(trimmed_blanks("\u00A0800", false), "\u00A0800");
  EXPECT_EQ(trimmed_blanks("\n45 "), "\n45");
}

}  // namespace
}  // namespace brenlow

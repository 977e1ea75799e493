/*
 * Checks how lengths given in points are written out as text, in a full and a short form, for
 * several unit numbers.
 */
#include "packages/utilities/units/length_format.h"

#include <gtest/gtest.h>

namespace utilities {

namespace {

TEST(LengthFormat, lengths_are_rounded_per_unit_and_trimmed) {
  // Halves round away from zero, so 2.5 becomes "3" in the short form, and a tiny negative gives
  // "0" without a sign. Unit 9 divides as unit 4 does.
  struct Case {
    double points;
    int unit;
    const char* full;
    const char* short_form;
  } cases[] = {
      {72, 2, "1", "1"},
      {12.5, 3, "4.41", "4.4"},
      {10.3, 0, "10.3", "10"},
      {28.346456692913385, 4, "1", "1"},
      {1, 2, "0.014", "0.01"},
      {1, 1, "0.08", "0.08"},
      {-3, 0, "-3", "-3"},
      {0.004, 0, "0", "0"},
      {-0.004, 0, "0", "0"},
      {2.5, 0, "2.5", "3"},
      {-2.5, 0, "-2.5", "-3"},
      {36, 1, "3", "3"},
      {1, 9, "0.035", "0.04"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatLength(c.points, c.unit), c.full) << c.points << " in " << c.unit;
    EXPECT_EQ(formatLengthShort(c.points, c.unit), c.short_form) << c.points << " in " << c.unit;
  }
}

}  // namespace

}  // namespace utilities

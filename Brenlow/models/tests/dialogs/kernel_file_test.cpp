// The Custom filter's kernel text file: writing, and lenient reading of
// files other tools and hands write.
#include "Brenlow/models/dialogs/kernel_file.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace brenlow {

namespace {

// Gives 25 different numbers from -12 to 12, so a swapped, lost or repeated cell shows up in a
// comparison.
std::vector<std::int32_t> ramp() {
  std::vector<std::int32_t> cells(25);
  std::iota(cells.begin(), cells.end(), -12);
  return cells;
}

TEST(KernelFile, written_text_has_tab_rows_and_rounded_scale_and_offset) {
  // Halves round away from zero on both sides: 2.5 is written as 3 and -0.5 as -1. Reading the
  // text back therefore gives the rounded values, not the ones passed in.
  std::string text = kernelFileText(ramp(), 2.5, -0.5);
  EXPECT_EQ(text,
            "-12\t-11\t-10\t-9\t-8\n-7\t-6\t-5\t-4\t-3\n-2\t-1\t0\t1\t2\n3\t4\t5\t6\t7\n8\t9\t10\t11\t12\n"
            "scale\t3\noffset\t-1");
  // Missing cells are written as zeros, so an empty list still gives a full first row.
  EXPECT_EQ(kernelFileText({}, 1, 0).substr(0, 10), "0\t0\t0\t0\t0\n");
  KernelFileContents back = readKernelFileText(text);
  EXPECT_EQ(back.numbers, ramp());
  EXPECT_EQ(back.scale, 3);
  EXPECT_EQ(back.offset, -1);
}

TEST(KernelFile, reading_accepts_the_separators_and_breaks_people_use) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t numbers;
    std::optional<double> scale;
    std::optional<double> offset;
  };
  const std::string rows = "1 2 3 4 5\n6 7 8 9 10\n11 12 13 14 15\n16 17 18 19 20\n21 22 23 24 25";
  // In "a 1.5 +2 -3 x4" only +2 and -3 count, because a token must be a whole number from end to
  // end. A scale line without a readable value sets no scale, and its 7 joins the kernel numbers.
  const std::vector<Case> cases = {
      {"spaces and LF", rows, 25, std::nullopt, std::nullopt},
      {"commas", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25", 25, {}, {}},
      {"tabs and CR LF", "1\t2\t3\t4\t5\r\n6\t7\t8\t9\t10\r\n11\t12\t13\t14\t15\r\n16\t17\t18\t19\t20\r\n"
                         "21\t22\t23\t24\t25\r\nscale\t4\r\noffset\t10\r\n", 25, 4, 10},
      {"old Mac CR and blank lines", "1 2 3 4 5\r\r6 7 8 9 10\r11 12 13 14 15\r16 17 18 19 20\r21 22 23 24 25\r",
       25, {}, {}},
      {"thirty numbers", rows + " 26 27 28 29 30", 30, {}, {}},
      {"twenty-four numbers", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24", 24, {}, {}},
      {"scale with fraction and exponent", "scale 2.5e1\noffset -3.5", 0, 25, -3.5},
      {"words and fractions are not kernel numbers", "a 1.5 +2 -3 x4", 2, {}, {}},
      {"a bad scale line counts its numbers", "scale x 7", 1, {}, {}},
      {"unicode line separators", "1\u20282\u20293\u00854", 4, {}, {}},
  };
  for (const Case& c : cases) {
    KernelFileContents read = readKernelFileText(c.text);
    EXPECT_EQ(read.numbers.size(), c.numbers) << c.name;
    EXPECT_EQ(read.scale, c.scale) << c.name;
    EXPECT_EQ(read.offset, c.offset) << c.name;
    // Extra numbers are kept, not cut off: thirty still hold a kernel, twenty-four do not.
    EXPECT_EQ(read.holdsKernel(), c.numbers >= 25) << c.name;
  }
  // Cell values are held between -999 and 999, so 5000 is read as 999.
  EXPECT_EQ(readKernelFileText("+2 -3 5000 -5000").numbers, (std::vector<std::int32_t>{2, -3, 999, -999}));
}

}  // namespace

}  // namespace brenlow

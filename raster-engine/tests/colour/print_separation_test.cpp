// RGB rows into device CMYK ink bytes for printing.

#include "raster-colour/print_separation.h"

#include <gtest/gtest.h>

#include <vector>

namespace photodoc {
namespace {

TEST(PrintSeparation, rows_carry_the_ink_of_the_document_separation) {
  mode_ops::SeparationSetup setup;
  setup.ink_maximum = 260;
  PrintSeparation sep;
  ASSERT_TRUE(make_print_separation(setup, sep));
  ASSERT_NE(sep.separation, nullptr);
  ASSERT_NE(sep.memo, nullptr);

  // Longer than one chunk, so the chunk edges are crossed.
  const int n = 1500;
  std::vector<std::uint8_t> rgb(3 * n), r(n), g(n), b(n);
  for (int i = 0; i < n; ++i) {
    // The same samples are stored interleaved and as planes, one form for each conversion path.
    // The casts wrap modulo 256, so blue goes from 0 at i = 255 back to 255 at i = 256.
    r[i] = rgb[3 * i] = static_cast<std::uint8_t>(i * 7);
    g[i] = rgb[3 * i + 1] = static_cast<std::uint8_t>(i * 3 + 40);
    b[i] = rgb[3 * i + 2] = static_cast<std::uint8_t>(255 - i);
  }
  // Pixel 0 becomes white in both copies, for the no-ink check below.
  rgb[0] = rgb[1] = rgb[2] = r[0] = g[0] = b[0] = 255;
  std::vector<std::uint8_t> c(n), m(n), y(n), k(n);
  sep.separation->convert_row_u8(r.data(), g.data(), b.data(), c.data(), m.data(), y.data(), k.data(), n);
  std::vector<std::uint8_t> cmyk(4 * n);
  ASSERT_TRUE(separate_rgb_row_for_print(sep, rgb.data(), cmyk.data(), n));
  for (int i = 0; i < n; ++i) {
    // The separation's planes use 255 for no ink, while the print row uses 0, so each byte is the
    // complement of the other.
    ASSERT_EQ(cmyk[4 * i], 255 - c[i]) << i;
    ASSERT_EQ(cmyk[4 * i + 1], 255 - m[i]) << i;
    ASSERT_EQ(cmyk[4 * i + 2], 255 - y[i]) << i;
    ASSERT_EQ(cmyk[4 * i + 3], 255 - k[i]) << i;
  }
  EXPECT_EQ(cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3], 0) << "white takes no ink";

  // The memo is optional: without it the row must still succeed and give identical bytes.
  PrintSeparation without_memo{sep.separation, nullptr};
  std::vector<std::uint8_t> direct(4 * n);
  ASSERT_TRUE(separate_rgb_row_for_print(without_memo, rgb.data(), direct.data(), n));
  EXPECT_EQ(direct, cmyk);
}

TEST(PrintSeparation, bad_arguments_are_refused) {
  PrintSeparation sep;
  ASSERT_TRUE(make_print_separation({}, sep));
  std::uint8_t rgb[3] = {1, 2, 3}, cmyk[4] = {};
  // Each call spoils one thing: the input, the output, the pixel count, then the separation
  // itself.
  EXPECT_FALSE(separate_rgb_row_for_print(sep, nullptr, cmyk, 1));
  EXPECT_FALSE(separate_rgb_row_for_print(sep, rgb, nullptr, 1));
  EXPECT_FALSE(separate_rgb_row_for_print(sep, rgb, cmyk, 0));
  EXPECT_FALSE(separate_rgb_row_for_print(PrintSeparation{}, rgb, cmyk, 1));
}

}  // namespace
}  // namespace photodoc

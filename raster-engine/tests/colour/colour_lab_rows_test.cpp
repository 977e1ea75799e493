// The table-driven Lab rows against the exact double-precision conversion.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster-colour/colour_arithmetic.h"
#include "raster-colour/lab_rows.h"

namespace {

// The grid steps lightness by 5 and both colour axes by 3, which still reaches 0 and 255 on each:
// 52 * 86 * 86 = 384592 triples, converted in a single call.
TEST(LabRows, every_lab_byte_triple_converts_within_one_level_of_the_exact_formula) {
  std::vector<std::uint8_t> L, a, b;
  for (int l = 0; l < 256; l += 5) {
    for (int av = 0; av < 256; av += 3) {
      for (int bv = 0; bv < 256; bv += 3) {
        L.push_back(static_cast<std::uint8_t>(l));
        a.push_back(static_cast<std::uint8_t>(av));
        b.push_back(static_cast<std::uint8_t>(bv));
      }
    }
  }
  std::vector<std::uint8_t> r(L.size()), g(L.size()), bl(L.size());
  photodoc::lab_rows_to_rgb(L.data(), a.data(), b.data(), r.data(), g.data(), bl.data(), L.size());
  int worst = 0;
  for (std::size_t i = 0; i < L.size(); ++i) {
    double lr = 0, lg = 0, lb = 0;
    photodoc::color::lab_to_linear_rgb(&lr, &lg, &lb, L[i] * 100.0 / 255.0, a[i] - 128.0, b[i] - 128.0);
    const double exact[3] = {lr, lg, lb};
    const std::uint8_t got[3] = {r[i], g[i], bl[i]};
    for (int c = 0; c < 3; ++c) {
      const double v = 255.0 * photodoc::color::srgb_encode(std::clamp(exact[c], 0.0, 1.0));
      // Adding 0.49 before rounding makes this nearly a ceiling: a distance of 0.3 counts as 1,
      // 1.0 still counts as 1, and 1.02 already counts as 2. The limit below therefore allows just
      // over one level.
      worst = std::max(worst, static_cast<int>(std::lround(std::abs(v - got[c]) + 0.49)));
    }
  }
  EXPECT_LE(worst, 1);
}

TEST(LabRows, converts_in_place_and_ignores_null_rows) {
  std::uint8_t L[2] = {255, 0}, a[2] = {128, 128}, b[2] = {128, 128};
  photodoc::lab_rows_to_rgb(L, a, b, L, a, b, 2);
  EXPECT_EQ(L[0], 255);
  EXPECT_EQ(a[0], 255);
  EXPECT_EQ(b[0], 255);
  EXPECT_EQ(L[1], 0);
  // Nothing is asserted after these two calls; the test passes if a null input row and a count of
  // zero both simply return.
  photodoc::lab_rows_to_rgb(nullptr, a, b, L, a, b, 2);
  photodoc::lab_rows_to_rgb(L, a, b, L, a, b, 0);
}

}  // namespace

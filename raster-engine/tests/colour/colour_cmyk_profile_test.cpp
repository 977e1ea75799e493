/*
 * Checks how a document's profile bytes become a converter and what that converter returns.
 * for_document falls back to the built-in profile for bytes it cannot use, and otherwise hands out
 * embedded profiles from a small cache. The two kinds convert differently, the built-in one
 * through its own press model and tables, an embedded one through Little CMS. Copies of the
 * built-in bytes with one changed letter carry the same tables, so the results of both routes can
 * be compared directly.
 */
#include "raster-colour/cmyk_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster-colour/builtin_cmyk_profile.h"
#include "raster-colour/cmyk_profile_core.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-engine/tests/colour_test_profiles.h"

namespace photodoc::color {
namespace {

// A CMYK profile that is not the built-in one: its bytes with another
// description letter (still a valid profile with the same tables).
std::vector<std::uint8_t> variant_of_builtin(char letter) {
  std::vector<std::uint8_t> icc = builtin_profile_bytes();
  // 216 is where the description tag starts, 28 skips its header up to the text, and 1 picks the
  // low byte of the first UTF-16 character. The letter must not be K, the original one, or the
  // bytes would be the built-in profile again.
  icc[216 + 28 + 1] = static_cast<std::uint8_t>(letter);  // first character of "desc"
  return icc;
}

using testing::srgb_profile_bytes;
using testing::widen;

TEST(CmykProfile, empty_builtin_and_unusable_bytes_give_the_builtin_profile) {
  const CmykProfile* builtin = builtin_cmyk_profile();
  EXPECT_EQ(CmykProfile::for_document({}).get(), builtin);
  EXPECT_EQ(CmykProfile::for_document(builtin_profile_bytes()).get(), builtin);
  std::vector<std::uint8_t> rgb = srgb_profile_bytes();
  EXPECT_EQ(CmykProfile::for_document(rgb).get(), builtin);
  // Asked a second time on purpose: the fallback must also hold once the same unusable bytes have
  // been seen.
  EXPECT_EQ(CmykProfile::for_document(rgb).get(), builtin);
  EXPECT_EQ(CmykProfile::for_document({1, 2, 3, 4, 5}).get(), builtin);
  EXPECT_NE(builtin->press_model(), nullptr);
}

TEST(CmykProfile, cache_holds_the_four_most_recently_used_profiles) {
  auto p1 = CmykProfile::for_document(variant_of_builtin('A'));
  ASSERT_EQ(p1->kind(), CmykProfile::kEmbedded);
  EXPECT_EQ(p1->name(), "Embedded CMYK profile");
  EXPECT_EQ(p1->press_model(), nullptr);
  const CmykProfile* first = p1.get();
  // Drops the test's own reference and keeps the bare address, so the cache alone keeps the
  // profile alive for the check below.
  p1.reset();
  auto p2 = CmykProfile::for_document(variant_of_builtin('B'));
  auto p3 = CmykProfile::for_document(variant_of_builtin('C'));
  // Asking for A again moves it to the front: it outlives three newcomers.
  EXPECT_EQ(CmykProfile::for_document(variant_of_builtin('A')).get(), first);
  // Most recent first, the cache holds A, C, B at this point. D makes it D, A, C, B; E pushes out
  // B; F pushes out C and leaves F, E, D, A, so A is still found.
  auto p4 = CmykProfile::for_document(variant_of_builtin('D'));
  auto p5 = CmykProfile::for_document(variant_of_builtin('E'));
  auto p6 = CmykProfile::for_document(variant_of_builtin('F'));
  auto again = CmykProfile::for_document(variant_of_builtin('A'));
  EXPECT_EQ(again.get(), first);
  // The fourth newcomer pushes it out; B went earlier.
  auto p7 = CmykProfile::for_document(variant_of_builtin('G'));
  auto p8 = CmykProfile::for_document(variant_of_builtin('H'));
  auto p9 = CmykProfile::for_document(variant_of_builtin('I'));
  auto p10 = CmykProfile::for_document(variant_of_builtin('J'));
  // again still owns the old A, and p2 the old B. While they live, a newly parsed profile cannot
  // get the same address, which makes the two inequality checks reliable.
  const CmykProfile* held = again.get();
  EXPECT_NE(CmykProfile::for_document(variant_of_builtin('A')).get(), held);  // parsed anew
  EXPECT_NE(CmykProfile::for_document(variant_of_builtin('B')).get(), p2.get());
}

TEST(CmykProfile, index_tables_cover_the_axis_ends) {
  const CmykProfileCore& core = builtin_cmyk_profile()->core();
  // 17 nodes make 16 cells, 0 to 15. The top level is the far end of cell 15 with full weight
  // 4096, not the start of a cell 16, so interpolation that reads the next node stays inside the
  // table.
  EXPECT_EQ(core.index8[255].cell, 15);
  EXPECT_EQ(core.index8[255].weight, 4096);
  EXPECT_EQ(core.index8[0].cell, 0);
  EXPECT_EQ(core.index8[0].weight, 0);
  EXPECT_EQ(core.index16[65535].cell, 15);
  EXPECT_EQ(core.index16[65535].weight, 4096);
  // 17^4 = 83521 nodes of three values, and one closing zero entry after them.
  ASSERT_EQ(core.table.size(), 83521u * 3 + 1);
  EXPECT_EQ(core.table.back(), 0);
}

TEST(CmykProfile, builtin_rows_through_the_press_model) {
  const CmykProfile& p = *builtin_cmyk_profile();
  // No ink is the paper, full ink nearly black; equal pixels repeat.
  std::vector<std::uint8_t> c = {255, 0, 255, 128, 128, 128, 64}, m = {255, 0, 255, 128, 128, 128, 200},
                            y = {255, 0, 255, 128, 128, 128, 30}, k = {255, 0, 255, 255, 255, 255, 255};
  const int n = static_cast<int>(c.size());
  std::vector<std::uint8_t> r(n), g(n), b(n), r_fast(n), g_fast(n), b_fast(n);
  p.to_rgb_row_u8(c.data(), m.data(), y.data(), k.data(), r.data(), g.data(), b.data(), n);
  p.to_rgb_row_u8_fast(c.data(), m.data(), y.data(), k.data(), r_fast.data(), g_fast.data(), b_fast.data(), n);
  // On the built-in profile the fast variant must match the normal one exactly; embedded profiles
  // are allowed a small difference below.
  EXPECT_EQ(r, r_fast);
  EXPECT_EQ((std::vector<int>{r[0], g[0], b[0]}), (std::vector<int>{255, 255, 255}));
  EXPECT_LE(std::max({r[1], g[1], b[1]}), 12);
  EXPECT_EQ(r[3], r[5]);

  // The table path agrees with the press model it was built from.
  for (int i = 0; i < n; ++i) {
    // Planes store ink inverted, 255 for none, while to_linear_rgb takes fractions with 1 for full
    // ink. A plane value of 64 becomes 1 - 64/255, about 0.75.
    double ink[4] = {1 - c[i] / 255.0, 1 - m[i] / 255.0, 1 - y[i] / 255.0, 1 - k[i] / 255.0};
    double lin[3];
    ASSERT_TRUE(p.to_linear_rgb(ink, lin));
    // The margin covers interpolation between the grid nodes besides the rounding to whole levels.
    EXPECT_NEAR(r[i], srgb_encode(lin[0]) * 255, 2.5) << i;
    EXPECT_NEAR(g[i], srgb_encode(lin[1]) * 255, 2.5) << i;
    EXPECT_NEAR(b[i], srgb_encode(lin[2]) * 255, 2.5) << i;
  }

  std::vector<std::uint16_t> c16 = widen(c), m16 = widen(m), y16 = widen(y), k16 = widen(k), r16(n), g16(n), b16(n);
  p.to_rgb_row_u16(c16.data(), m16.data(), y16.data(), k16.data(), r16.data(), g16.data(), b16.data(), n);
  // Rounding the 8-bit result accounts for up to 0.5 of a level; the rest is left for the finer
  // 16-bit arithmetic.
  for (int i = 0; i < n; ++i) EXPECT_NEAR(r16[i] / 257.0, r[i], 0.6) << i;

  // A null plane or an empty row writes nothing; a null profile is the built-in one.
  std::vector<std::uint8_t> untouched(n, 7);
  // A single null input plane is enough to skip the whole row; the sevens in the red output show
  // that nothing was written.
  p.to_rgb_row_u8(c.data(), nullptr, y.data(), k.data(), untouched.data(), g.data(), b.data(), n);
  p.to_rgb_row_u8(c.data(), m.data(), y.data(), k.data(), untouched.data(), g.data(), b.data(), 0);
  EXPECT_EQ(untouched, std::vector<std::uint8_t>(n, 7));
  cmyk_to_rgb_row_u8(c.data(), m.data(), y.data(), k.data(), untouched.data(), g.data(), b.data(), n, nullptr);
  EXPECT_EQ(untouched, r);
}

TEST(CmykProfile, embedded_profile_converts_through_little_cms) {
  // Any letter other than K sends the bytes down the embedded route while the tables remain those
  // of the built-in profile, which makes it the reference.
  auto embedded = CmykProfile::for_document(variant_of_builtin('Q'));
  ASSERT_EQ(embedded->kind(), CmykProfile::kEmbedded);
  const CmykProfile& builtin = *builtin_cmyk_profile();
  // Mid tones through both faces of the same press model.
  std::vector<std::uint8_t> c, m, y, k;
  for (int v : {255, 200, 150}) {
    for (int w : {255, 180, 110}) {
      c.push_back(static_cast<std::uint8_t>(v));
      m.push_back(static_cast<std::uint8_t>(w));
      y.push_back(static_cast<std::uint8_t>((v + w) / 2));
      // Black is held at 230, about 10 percent ink, so the nine pixels stay in the mid tones,
      // where both routes should agree closely.
      k.push_back(230);
    }
  }
  const int n = static_cast<int>(c.size());
  std::vector<std::uint8_t> r(n), g(n), b(n), r_fast(n), g_fast(n), b_fast(n), r_ref(n), g_ref(n), b_ref(n);
  embedded->to_rgb_row_u8(c.data(), m.data(), y.data(), k.data(), r.data(), g.data(), b.data(), n);
  embedded->to_rgb_row_u8_fast(c.data(), m.data(), y.data(), k.data(), r_fast.data(), g_fast.data(), b_fast.data(), n);
  builtin.to_rgb_row_u8(c.data(), m.data(), y.data(), k.data(), r_ref.data(), g_ref.data(), b_ref.data(), n);
  for (int i = 0; i < n; ++i) {
    // Two different engines interpolate here, hence the wide margin of 6. The fast and normal rows
    // of one profile must stay within 3.
    EXPECT_NEAR(r[i], r_ref[i], 6) << i;
    EXPECT_NEAR(g[i], g_ref[i], 6) << i;
    EXPECT_NEAR(b[i], b_ref[i], 6) << i;
    EXPECT_NEAR(r_fast[i], r[i], 3) << i;
    EXPECT_NEAR(b_fast[i], b[i], 3) << i;
  }
  std::vector<std::uint16_t> c16 = widen(c), m16 = widen(m), y16 = widen(y), k16 = widen(k), r16(n), g16(n), b16(n);
  embedded->to_rgb_row_u16(c16.data(), m16.data(), y16.data(), k16.data(), r16.data(), g16.data(), b16.data(), n);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(g16[i] / 257.0, g[i], 1.5) << i;

  // Ink fractions, so four zeros mean bare paper, the opposite sense to the plane bytes above.
  const double paper[4] = {0, 0, 0, 0}, cyan[4] = {0.6, 0.1, 0.2, 0.1};
  for (const double* ink : {paper, cyan}) {
    double lin[3], lin_ref[3];
    ASSERT_TRUE(embedded->to_linear_rgb(ink, lin));
    ASSERT_TRUE(builtin.to_linear_rgb(ink, lin_ref));
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(lin[ch], lin_ref[ch], 0.02) << ch;
  }
}

}  // namespace
}  // namespace photodoc::color

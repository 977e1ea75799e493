/*
 * Checks that the quick ways of turning RGB into CMYK plates give what the full solve gives.
 * Separations come from make_separation(), which shares cached objects, or are built directly when
 * a test needs one with no earlier state. The conversion tests run a grid, a row or a photograph
 * through a fast route, then ask for the kSeparateExact inks and compare, bit for bit or within a
 * plate level. Cells flagged smooth are interpolated from the table and other colours are solved,
 * so several tests count the smooth ones to show that the table was used.
 */
#include "raster-colour/separation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-colour/builtin_cmyk_profile.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-colour/separation_impl.h"
#include "raster-engine/tests/colour_photograph.h"

namespace photodoc::color {
namespace {

mode_ops::SeparationSetup setup_with_uca(int uca) {
  mode_ops::SeparationSetup setup;
  setup.uca_percent = uca;
  return setup;
}

// Every ink's density scaled by numerator / denominator.
mode_ops::SeparationSetup setup_with_inks(int numerator, int denominator) {
  mode_ops::SeparationSetup setup;
  // The product is formed before the division because both are integers: 6 / 10 alone would be 0,
  // while 100 * 6 / 10 is 60. A fractional result is cut towards zero.
  for (std::int32_t& p : setup.ink_percent) p = p * numerator / denominator;
  return setup;
}

// A 200% ink limit with 50% under-colour addition.
mode_ops::SeparationSetup ink_limited_setup() {
  mode_ops::SeparationSetup setup = setup_with_uca(50);
  setup.ink_maximum = 200;
  return setup;
}

TEST(Separation, default_setup_always_gives_the_builtin_separation) {
  mode_ops::SeparationSetup setup;
  auto a = make_separation(setup);
  setup.gamma_x100 = 250;  // gamma is not part of the key
  // b is the same shared object as a, so it reports the gamma that object was built with, 140, and
  // not the 250 asked for here. A caller cannot read its own gamma back from setup().
  auto b = make_separation(setup);
  EXPECT_EQ(a.get(), builtin_separation());
  EXPECT_EQ(b.get(), a.get());
  EXPECT_EQ(b->setup().gamma_x100, 140);
}

TEST(Separation, cache_keeps_the_four_most_recent_setups) {
  // The handles stay in scope to the end, so the first 12% separation is still held when its
  // replacement is built and the two pointers cannot match through a reused address.
  auto A = make_separation(setup_with_uca(11));
  auto B = make_separation(setup_with_uca(12));
  auto C = make_separation(setup_with_uca(13));
  auto D = make_separation(setup_with_uca(14));
  // Asking for 11 again makes it the most recent entry and leaves 12 the oldest, so building 15
  // pushes out 12. If the order of building decided, 11 would go instead and its lookup below
  // would return a new object.
  auto A2 = make_separation(setup_with_uca(11));
  auto E = make_separation(setup_with_uca(15));
  EXPECT_EQ(A2.get(), A.get());
  // Cache now C, D, A, E: these are hits, B is rebuilt.
  EXPECT_EQ(make_separation(setup_with_uca(13)).get(), C.get());
  EXPECT_EQ(make_separation(setup_with_uca(14)).get(), D.get());
  EXPECT_EQ(make_separation(setup_with_uca(11)).get(), A.get());
  EXPECT_EQ(make_separation(setup_with_uca(15)).get(), E.get());
  auto B2 = make_separation(setup_with_uca(12));
  EXPECT_NE(B2.get(), B.get());
  EXPECT_GT(B2->serial(), E->serial());
}

TEST(SeparationLut, table_hints_agree_with_the_exact_inverse) {
  auto sep = make_separation({});
  EXPECT_EQ(sep->lut_size(), 65);
  EXPECT_GE(sep->lut_build_ms(), 0.0);
  const Separation::Impl& impl = sep->impl();
  // 65 nodes along an axis bound 64 cells, and 64 * 64 * 64 is 262144.
  EXPECT_EQ(impl.cell_flag_count, 262144u);

  int hinted_fast = 0, in_gamut = 0;
  double worst_hinted = 0, worst_interpolated = 0;
  // Unequal steps and offsets spread the 18 * 15 * 14 = 3780 samples over different positions
  // inside the cells.
  for (int r = 0; r < 256; r += 15) {
    for (int g = 3; g < 256; g += 17) {
      for (int b = 7; b < 256; b += 19) {
        double exact[4], hinted[4], interpolated[4];
        // The 9s are values the calls must overwrite: exact mode has to report 3 through how, and
        // interpolation has to write a flag of 0.
        std::uint8_t flag_exact = 0, flag_hinted = 0, flag_interp = 9, how = 9;
        sep->to_cmyk_u8(r, g, b, exact, &flag_exact, kSeparateExact, &how);
        EXPECT_EQ(how, 3);
        sep->to_cmyk_u8(r, g, b, hinted, &flag_hinted, kSeparateHinted, &how);
        // Passing nullptr here leaves how as the hinted call set it, which the count of fast hints
        // below relies on.
        sep->to_cmyk_u8(r, g, b, interpolated, &flag_interp, kSeparateInterpolated, nullptr);
        EXPECT_EQ(flag_interp, 0);
        EXPECT_EQ(flag_hinted, flag_exact) << r << " " << g << " " << b;
        // This maximum is taken before the gamut test, so it covers colours outside the gamut too.
        // The interpolation error is gathered for colours inside it alone.
        for (int i = 0; i < 4; ++i) worst_hinted = std::max(worst_hinted, std::fabs(hinted[i] - exact[i]));
        if (flag_exact != 0) continue;
        // Inside the gamut the table is smooth enough to interpolate and
        // its hints are nearly always taken.
        ++in_gamut;
        if (how <= 1) ++hinted_fast;
        for (int i = 0; i < 4; ++i)
          worst_interpolated = std::max(worst_interpolated, std::fabs(interpolated[i] - exact[i]));
      }
    }
  }
  // A hint is trusted only after a Newton step of at most 0.001; one more
  // step's worth of error is far below a plate byte.
  EXPECT_LT(worst_hinted, 1e-5);
  // An ink error of 0.01 is about 2.55 plate levels. Interpolation is forced here whether or not a
  // cell is smooth, so the bound is looser than the one level that rows are held to.
  EXPECT_LT(worst_interpolated, 0.01);
  EXPECT_GT(in_gamut, 500);
  EXPECT_GT(hinted_fast, in_gamut * 9 / 10);
}

TEST(SeparationLut, cell_lookup_reaches_the_top_node) {
  auto sep = make_separation({});
  // The returned size is dropped. The call is made so that the table is ready before impl() is
  // used directly, as in the other tests that read cells this way.
  sep->lut_size();
  LutCell cell;
  // White is the far corner of the last cell. It must come out as cell 63 on each axis with
  // fraction 1, since there is no cell 64 to hold it with fraction 0. That makes the cell 64 * 64
  // * 64 - 1 = 262143, with all the weight on node[3], index 274624.
  const double white[3] = {1, 1, 1};
  sep->impl().lut_cell(white, &cell);
  EXPECT_EQ(cell.cell, 262143);
  EXPECT_EQ(cell.node[3], 65 * 65 * 65 - 1);
  EXPECT_EQ(cell.weight[3], 1.0);
  EXPECT_EQ(cell.weight[0] + cell.weight[1] + cell.weight[2], 0.0);
  const double mixed[3] = {0.25, 0.75, 0.5};  // fractions 0, 0, 0: the base node alone
  sep->impl().lut_cell(mixed, &cell);
  // Red has the largest stride and blue the smallest. 0.25, 0.75 and 0.5 times 64 give nodes 16,
  // 48 and 32, hence index 70752.
  EXPECT_EQ(cell.node[0], (16 * 65 + 48) * 65 + 32);
  EXPECT_EQ(cell.weight[0], 1.0);
}

// A cell still marked pending must have a searched node at its low corner, and refining it has to
// clear the mark both in the returned flags and in the stored ones. The default setup yields the
// shared builtin separation, so cells refined here stay refined for later users, and cells no
// longer pending are skipped.
TEST(SeparationLut, node_without_search_leaves_no_cell_pending) {
  auto sep = make_separation({});
  sep->lut_size();
  Separation::Impl& impl = sep->impl();
  // 97 has no factor in common with 64, so the 2703 sampled cells vary in position along all three
  // axes.
  for (int cell = 0; cell < static_cast<int>(impl.cell_flag_count); cell += 97) {
    if ((impl.cell_flags[cell] & kCellRefinePending) == 0) continue;
    // Cells are numbered with 64 to an axis but nodes with 65, so the index has to be taken apart
    // and rebuilt: cell 97 is (0, 1, 33), and its low corner is node 98.
    int a = cell / 4096, b = cell / 64 % 64, c = cell % 64;
    EXPECT_NE(impl.lut_node_status[(a * 65 + b) * 65 + c] & kNodeSearched, 0);
    std::uint8_t refined = impl.refine_cell(cell);
    EXPECT_EQ(refined & kCellRefinePending, 0);
    EXPECT_EQ(impl.cell_flags[cell], refined);
  }
}

// Compares order_descending with a stable sort on all 27 triples. Ties must keep the lower channel
// first: 0.5, 0.5, 0.75 gives 2, 0, 1.
TEST(SeparationLut, fractions_order_from_largest_down_keeping_r_g_b_among_equals) {
  // Every weak order of three fractions: all distinct, pairs equal, all equal.
  const double values[3] = {0.25, 0.5, 0.75};
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      for (int c = 0; c < 3; ++c) {
        const double frac[3] = {values[a], values[b], values[c]};
        int expected[3] = {0, 1, 2};
        std::stable_sort(expected, expected + 3, [&](int x, int y) { return frac[x] > frac[y]; });
        // An entry left at -1 would show that order_descending did not write it.
        int order[3] = {-1, -1, -1};
        order_descending(frac, order);
        EXPECT_EQ(std::vector<int>(order, order + 3), std::vector<int>(expected, expected + 3))
            << frac[0] << " " << frac[1] << " " << frac[2];
      }
}

// Every step-th 8-bit colour (from 0 up to 255, both ends) as three planes.
struct ColourGrid {
  // Parallel planes, filled with red changing slowest and blue fastest.
  std::vector<std::uint8_t> r, g, b;
  explicit ColourGrid(int step) {
    std::vector<int> levels;
    // The loop stops short of 255, which is then added once, so a step that divides 255 makes no
    // duplicate. Step 9 gives 0 to 252 and then 255: 30 levels and 27000 colours.
    for (int v = 0; v < 255; v += step) levels.push_back(v);
    levels.push_back(255);
    for (int rv : levels)
      for (int gv : levels)
        for (int bv : levels) {
          r.push_back(static_cast<std::uint8_t>(rv));
          g.push_back(static_cast<std::uint8_t>(gv));
          b.push_back(static_cast<std::uint8_t>(bv));
        }
  }
  int size() const { return static_cast<int>(r.size()); }
};

// A colour may be off by one level in its worst ink, but the mean of that error must stay under
// 0.2, so such misses have to be rare.
TEST(SeparationFastPath, rows_stay_within_a_plate_level_of_the_exact_solve) {
  const mode_ops::SeparationSetup light_inks = setup_with_inks(6, 10), limited = ink_limited_setup();
  const ColourGrid grid(9);
  const int n = grid.size();
  for (const mode_ops::SeparationSetup& setup : {mode_ops::SeparationSetup{}, light_inks, limited}) {
    Separation sep(setup);
    std::vector<std::uint8_t> out(4 * static_cast<std::size_t>(n));
    // The four planes lie end to end in out, so a given ink of colour i is found at ink * n + i.
    sep.convert_row_u8(grid.r.data(), grid.g.data(), grid.b.data(), &out[0], &out[n], &out[2 * n], &out[3 * n], n);
    std::atomic<int> worst{0}, interpolated{0};
    std::atomic<long> total{0};
    platform::parallel_for(0, n, [&](int i0, int i1) {
      for (int i = i0; i < i1; ++i) {
        double exact[4];
        sep.to_cmyk_u8(grid.r[i], grid.g[i], grid.b[i], exact, nullptr, kSeparateExact, nullptr);
        int d = 0;
        for (int ink = 0; ink < 4; ++ink) d = std::max(d, std::abs(out[ink * n + i] - ink_to_u8(exact[ink])));
        total += d;
        // A maximum kept across workers without a lock. A failed exchange reloads w with the
        // current value, so the loop ends once d is stored or another worker has stored something
        // at least as large.
        for (int w = worst.load(); d > w && !worst.compare_exchange_weak(w, d);) {
        }
        LutCell cell;
        sep.impl().lut_cell_u8(grid.r[i], grid.g[i], grid.b[i], &cell);
        if (sep.impl().cell_is_smooth(cell.cell)) ++interpolated;
      }
    });
    EXPECT_LE(worst.load(), 1) << setup.ink_percent[0] << " " << setup.ink_maximum;
    EXPECT_LT(static_cast<double>(total.load()) / n, 0.2);
    // The fast path is really taken.
    EXPECT_GT(interpolated.load(), n / 10);
  }
}

// Largest difference of any ink between inverted ink planes and the exact
// inks, in plate levels.
template <typename Sample>
double ink_difference(const Sample* planes, std::size_t plane_size, std::size_t at, const double exact[4]) {
  double worst = 0;
  for (int ink = 0; ink < 4; ++ink) {
    // The sample size picks byte or 16-bit rounding. 65535 / 255 is 257, so a 16-bit difference of
    // 514 is returned as two plate levels.
    const double expected = sizeof(Sample) == 1 ? ink_to_u8(exact[ink]) : ink_to_u16(exact[ink]);
    worst = std::max(worst, std::fabs(planes[ink * plane_size + at] - expected));
  }
  return sizeof(Sample) == 1 ? worst : worst / 257.0;
}

// Runs one picture through four entry points: whole planes, byte rows, 16-bit rows and linear
// float rows. Each result is compared with the exact solve of its own input, because the deeper
// samples can fall between the byte codes.
TEST(SeparationFastPath, a_photograph_through_planes_and_rows_stays_within_a_plate_level_of_the_exact_solve) {
  const testing::Photograph& photo = testing::photograph();
  // An absent photograph skips the test, while one that is not absent but carries a reason in why
  // fails it.
  if (photo.absent) GTEST_SKIP() << photo.why;
  ASSERT_TRUE(photo.why.empty()) << photo.why;
  constexpr int w = testing::Photograph::kWidth, h = testing::Photograph::kHeight;
  const std::size_t n = photo.pixels();
  std::vector<std::uint8_t> rgb8(3 * n);
  std::vector<std::uint16_t> rgb16(3 * n);
  std::vector<float> linear(3 * n);  // interleaved, from the 16-bit samples: colours between the 8-bit codes
  for (std::size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) {
      // Bytes and 16-bit samples are split into planes at c * n + i, while the linear copy stays
      // interleaved at 3 * i + c. These are the layouts the row calls below take.
      rgb8[c * n + i] = photo.rgb8[3 * i + c];
      rgb16[c * n + i] = photo.rgb16[3 * i + c];
      linear[3 * i + c] = static_cast<float>(srgb_decode(photo.rgb16[3 * i + c] / 65535.0));
    }
  for (const mode_ops::SeparationSetup& setup :
       {mode_ops::SeparationSetup{}, ink_limited_setup(), setup_with_inks(6, 10)}) {
    SCOPED_TRACE("ink limit " + std::to_string(setup.ink_maximum) + ", cyan " + std::to_string(setup.ink_percent[0]));
    Separation sep(setup);
    std::vector<std::uint8_t> planes(4 * n), rows(4 * n), from_linear(4 * n);
    std::vector<std::uint16_t> deep(4 * n);
    sep.separate_planes_u8(&rgb8[0], &rgb8[n], &rgb8[2 * n], w, &planes[0], &planes[n], &planes[2 * n],
                           &planes[3 * n], w, h, w, nullptr);
    for (int y = 0; y < h; ++y) {
      // Input and output rows share this offset within their planes, so the results can later be
      // compared by pixel index alone.
      const std::size_t at = static_cast<std::size_t>(y) * w;
      sep.convert_row_u8(&rgb8[at], &rgb8[n + at], &rgb8[2 * n + at], &rows[at], &rows[n + at], &rows[2 * n + at],
                         &rows[3 * n + at], w);
      sep.convert_row_u16(&rgb16[at], &rgb16[n + at], &rgb16[2 * n + at], &deep[at], &deep[n + at],
                          &deep[2 * n + at], &deep[3 * n + at], w);
      sep.convert_linear_row_u8(&linear[3 * at], &from_linear[at], &from_linear[n + at], &from_linear[2 * n + at],
                                &from_linear[3 * n + at], w);
    }
    // Worst differences of planes, byte rows, 16-bit rows and float rows.
    std::mutex mutex;
    double worst[4] = {};
    std::atomic<int> interpolated{0};
    platform::parallel_for(0, static_cast<int>(n), [&](int i0, int i1) {
      // Each band gathers its maxima locally and takes the mutex once at its end, not once per
      // pixel.
      double band[4] = {};
      for (int i = i0; i < i1; ++i) {
        double exact[4];
        sep.to_cmyk_u8(rgb8[i], rgb8[n + i], rgb8[2 * n + i], exact, nullptr, kSeparateExact, nullptr);
        band[0] = std::max(band[0], ink_difference(planes.data(), n, i, exact));
        band[1] = std::max(band[1], ink_difference(rows.data(), n, i, exact));
        // exact is reused, so both byte results must be measured before this call replaces it with
        // the 16-bit solution. The float solve below replaces it again.
        sep.to_cmyk_u16(rgb16[i], rgb16[n + i], rgb16[2 * n + i], exact, nullptr, kSeparateExact, nullptr);
        band[2] = std::max(band[2], ink_difference(deep.data(), n, i, exact));
        sep.to_cmyk(exact, nullptr, kSeparateExact, nullptr, linear[3 * i], linear[3 * i + 1], linear[3 * i + 2]);
        band[3] = std::max(band[3], ink_difference(from_linear.data(), n, i, exact));
        LutCell cell;
        sep.impl().lut_cell_u8(rgb8[i], rgb8[n + i], rgb8[2 * n + i], &cell);
        if (sep.impl().cell_is_smooth(cell.cell)) ++interpolated;
      }
      std::lock_guard lock(mutex);
      for (int k = 0; k < 4; ++k) worst[k] = std::max(worst[k], band[k]);
    });
    EXPECT_LE(worst[0], 1.0) << "planes";
    EXPECT_LE(worst[1], 1.0) << "byte rows";
    EXPECT_LE(worst[2], 1.0) << "16-bit rows";
    EXPECT_LE(worst[3], 1.0) << "float rows";
    // The table really serves a share of it (the dark uniform and the flag are solved).
    EXPECT_GT(interpolated.load(), static_cast<int>(n / 20));
  }
}

TEST(SeparationFastPath, dense_inks_leave_cells_where_the_solve_left_the_cube_to_the_solve) {
  // With inks a quarter denser, out-of-gamut purples end their Newton
  // iteration on its clamp and their inks jump from colour to colour.
  const mode_ops::SeparationSetup dense = setup_with_inks(5, 4);
  Separation sep(dense);
  // Colours are read down the columns: the first is 249, 18, 163. Blending across a jump between
  // neighbours could miss by far more than one level, so the tolerance below holds only if such
  // cells go to the solver.
  const std::uint8_t r[] = {249, 238, 248, 213}, g[] = {18, 25, 69, 23}, b[] = {163, 158, 182, 139};
  std::uint8_t out[4][4];
  sep.convert_row_u8(r, g, b, out[0], out[1], out[2], out[3], 4);
  for (int i = 0; i < 4; ++i) {
    double exact[4];
    sep.to_cmyk_u8(r[i], g[i], b[i], exact, nullptr, kSeparateExact, nullptr);
    for (int ink = 0; ink < 4; ++ink) EXPECT_NEAR(out[ink][i], ink_to_u8(exact[ink]), 1) << i << " " << ink;
  }
}

// Grouping colours must not change a result, so the doubles are compared without a tolerance.
TEST(SeparationFastPath, batched_solves_give_the_exact_inks_bit_for_bit) {
  const mode_ops::SeparationSetup dense = setup_with_inks(3, 2), limited = ink_limited_setup();
  const ColourGrid grid(13);
  const int n = grid.size();
  // The size of cmyk works out as 4 * 3n / 3 = 4n, and it depends on encoded being declared first.
  std::vector<double> encoded(3 * static_cast<std::size_t>(n)), linear(encoded.size()), cmyk(4 * encoded.size() / 3);
  for (int i = 0; i < n; ++i) {
    const std::uint8_t v[3] = {grid.r[i], grid.g[i], grid.b[i]};
    for (int c = 0; c < 3; ++c) {
      encoded[3 * i + c] = v[c] / 255.0;
      linear[3 * i + c] = srgb_decode(v[c] / 255.0);
    }
  }
  for (const mode_ops::SeparationSetup& setup : {mode_ops::SeparationSetup{}, dense, limited}) {
    Separation sep(setup);
    // Batches of every size up to full, past it, and one odd leftover.
    for (int at = 0, size = 1; at < n; at += size, size = size % 70 + 1) {
      // Sizes run from 1 to 70 and start over. The 9261 colours fill three rounds of 2485 and 59
      // more batches, which leaves 36 colours for a batch that would have held 60.
      const int count = std::min(size, n - at);
      sep.impl().solve_batch(reinterpret_cast<const double(*)[3]>(&encoded[3 * at]),
                             reinterpret_cast<const double(*)[3]>(&linear[3 * at]), count,
                             reinterpret_cast<double(*)[4]>(&cmyk[4 * at]));
    }
    for (int i = 0; i < n; ++i) {
      double exact[4];
      sep.impl().solve(&encoded[3 * i], &linear[3 * i], exact, nullptr, nullptr, nullptr, nullptr);
      for (int ink = 0; ink < 4; ++ink) ASSERT_EQ(cmyk[4 * i + ink], exact[ink]) << i << " " << ink;
    }
  }
}

// The packed result must round to the same bytes as the double sums. No smoothness check is made,
// so cells that rows would leave to the solver are compared as well, over 52 * 52 * 52 = 140608
// colours for each setup.
TEST(SeparationFastPath, packed_interpolation_gives_the_bytes_of_the_double_sums) {
  const mode_ops::SeparationSetup dense = setup_with_inks(2, 1);
  const ColourGrid grid(5);
  for (const mode_ops::SeparationSetup& setup : {mode_ops::SeparationSetup{}, dense}) {
    Separation sep(setup);
    sep.lut_size();
    const Separation::Impl& impl = sep.impl();
    for (int i = 0; i < grid.size(); ++i) {
      LutCell cell;
      impl.lut_cell_u8(grid.r[i], grid.g[i], grid.b[i], &cell);
      double cmyk[4];
      impl.interpolate_cell(cell, cmyk);
      ASSERT_EQ(impl.interpolate_cell_u8(cell), pack_cmyk_u8(cmyk)) << i;
    }
  }
}

TEST(SeparationFastPath, a_solved_colour_is_kept_for_later_rows) {
  // A separation built directly holds no colours kept by other tests, which the first, failing
  // lookup depends on.
  Separation sep(mode_ops::SeparationSetup{});
  sep.lut_size();
  Separation::Impl& impl = sep.impl();
  // The first colour of the grid that the table cannot serve.
  const ColourGrid grid(15);
  int found = -1;
  for (int i = 0; i < grid.size() && found < 0; ++i) {
    LutCell cell;
    impl.lut_cell_u8(grid.r[i], grid.g[i], grid.b[i], &cell);
    if (!impl.cell_is_smooth(cell.cell)) found = i;
  }
  ASSERT_GE(found, 0);
  // Red is the top byte of the key: 15, 30, 45 would be 0x0F1E2D.
  const std::uint32_t key = grid.r[found] << 16 | grid.g[found] << 8 | grid.b[found];
  std::uint32_t kept = 0;
  // The lookup fails before the conversion and succeeds after it, so it is the row call that
  // stores the colour.
  EXPECT_FALSE(impl.solved_u8->find(key, &kept));
  std::uint8_t c, m, y, k;
  sep.convert_row_u8(&grid.r[found], &grid.g[found], &grid.b[found], &c, &m, &y, &k, 1);
  ASSERT_TRUE(impl.solved_u8->find(key, &kept));
  double exact[4];
  sep.to_cmyk_u8(grid.r[found], grid.g[found], grid.b[found], exact, nullptr, kSeparateExact, nullptr);
  EXPECT_EQ(kept, pack_cmyk_u8(exact));
  // Cyan is the lowest byte and black the highest: inks 1, 2, 3, 4 pack to 0x04030201. Black is
  // widened to unsigned first, since a promoted int of 128 or more shifted by 24 would reach the
  // sign bit.
  EXPECT_EQ(kept, static_cast<std::uint32_t>(c) | m << 8 | y << 16 | static_cast<std::uint32_t>(k) << 24);
}

// A row with runs, repeats and every kind of colour.
struct TestRow {
  std::vector<std::uint8_t> r, g, b;
  explicit TestRow(int n) : r(n), g(n), b(n) {
    for (int i = 0; i < n; ++i) {
      // Red and blue hold for three pixels while green still alternates with i % 2. Pixels 3, 4
      // and 5 have red 37, blue 218 and greens 4, 3, 4, so pixel 5 repeats pixel 3 and not its
      // neighbour.
      int v = (i / 3) * 37 % 256;  // runs of three
      r[i] = static_cast<std::uint8_t>(v);
      g[i] = static_cast<std::uint8_t>((v * 7 + i % 2) % 256);
      b[i] = static_cast<std::uint8_t>(255 - v);
    }
  }
};

// Recomputes each pixel by the route its cell calls for, so the bytes must match exactly and not
// just within a level.
TEST(SeparationRows, byte_rows_interpolate_in_smooth_cells_and_solve_elsewhere) {
  auto sep = make_separation({});
  const int n = 300;
  TestRow row(n);
  std::vector<std::uint8_t> c(n), m(n), y(n), k(n);
  sep->convert_row_u8(row.r.data(), row.g.data(), row.b.data(), c.data(), m.data(), y.data(), k.data(), n);
  int smooth = 0;
  for (int i = 0; i < n; ++i) {
    LutCell cell;
    sep->impl().lut_cell_u8(row.r[i], row.g[i], row.b[i], &cell);
    const bool interpolated = sep->impl().cell_is_smooth(cell.cell);
    smooth += interpolated ? 1 : 0;
    double cmyk[4];
    sep->to_cmyk_u8(row.r[i], row.g[i], row.b[i], cmyk, nullptr,
                    interpolated ? kSeparateInterpolated : kSeparateExact, nullptr);
    ASSERT_EQ(c[i], ink_to_u8(cmyk[0])) << i;
    ASSERT_EQ(m[i], ink_to_u8(cmyk[1])) << i;
    ASSERT_EQ(y[i], ink_to_u8(cmyk[2])) << i;
    ASSERT_EQ(k[i], ink_to_u8(cmyk[3])) << i;
  }
  // Both routes must occur in the row, or half of the comparison above would have tested nothing.
  EXPECT_GT(smooth, 0);
  EXPECT_LT(smooth, n);
  // This setting outlives the test, so it is put back to 1 below. The ASSERTs that could leave the
  // test early come before this line, and the one check made while it is 0 does not return.
  separation_row_cache_set(0);
  EXPECT_EQ(separation_row_cache_get(), 0);
  std::vector<std::uint8_t> c2(n), m2(n), y2(n), k2(n);
  sep->convert_row_u8(row.r.data(), row.g.data(), row.b.data(), c2.data(), m2.data(), y2.data(), k2.data(), n);
  separation_row_cache_set(1);
  EXPECT_EQ(c2, c);
  EXPECT_EQ(k2, k);
  EXPECT_EQ(*separation_row_cache_flag(), 1);
}

TEST(SeparationRows, byte_rows_give_the_fast_path_bytes_across_spans_runs_and_kept_colours) {
  const mode_ops::SeparationSetup dense = setup_with_inks(3, 2), limited = ink_limited_setup();
  // Grid colours in a scrambled order, with runs of seven that cross span
  // boundaries and colours met again a few pixels on, long enough for many
  // spans and a short last one.
  const ColourGrid grid(11);
  const int colours = grid.size();
  std::vector<std::uint8_t> r, g, b;
  for (int i = 0; i < colours; ++i) {
    // 7919 has no factor in common with the 25 * 25 * 25 = 15625 colours, so the scrambled order
    // visits each colour once.
    const int from = static_cast<int>((static_cast<long>(i) * 7919) % colours);
    for (int run = 0; run < (i % 7 == 0 ? 7 : 1); ++run) {
      r.push_back(grid.r[from]);
      g.push_back(grid.g[from]);
      b.push_back(grid.b[from]);
    }
    if (i % 5 == 4) {
      // The index is taken before r grows, so that the three planes copy the same pixel. At i = 4
      // the size is 11, and pixel 7, the colour added for i = 1, is repeated.
      const std::size_t again = r.size() - 4;
      r.push_back(r[again]);
      g.push_back(g[again]);
      b.push_back(b[again]);
    }
  }
  const int n = static_cast<int>(r.size());
  // The row has 15625 + 2233 * 6 + 3125 = 32148 pixels, 148 more than a multiple of 256.
  ASSERT_NE(n % 256, 0);
  for (const mode_ops::SeparationSetup& setup : {mode_ops::SeparationSetup{}, dense, limited}) {
    // reference is a second object, so colours solved while making the expected bytes are not
    // already kept in sep on its first pass.
    Separation sep(setup), reference(setup);
    reference.lut_size();
    std::vector<std::uint32_t> expected(n);
    reference.impl().separate_fast_u8(r.data(), g.data(), b.data(), n, expected.data());
    // First pass solves what the table cannot serve; the second finds it kept.
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<std::uint8_t> out(4 * static_cast<std::size_t>(n));
      sep.convert_row_u8(r.data(), g.data(), b.data(), &out[0], &out[n], &out[2 * n], &out[3 * n], n);
      for (int i = 0; i < n; ++i) {
        const std::uint32_t got = out[i] | out[n + i] << 8 | out[2 * n + i] << 16 |
                                  static_cast<std::uint32_t>(out[3 * n + i]) << 24;
        ASSERT_EQ(got, expected[i]) << "pass " << pass << " pixel " << i << " ink limit " << setup.ink_maximum;
      }
    }
  }
}

TEST(SeparationRows, a_thread_switching_separations_keeps_its_results) {
  auto a = make_separation({});
  auto b = make_separation(setup_with_uca(60));
  const int n = 120;
  TestRow row(n);
  auto convert = [&](const Separation& sep) {
    std::vector<std::uint8_t> out(4 * n);
    sep.convert_row_u8(row.r.data(), row.g.data(), row.b.data(), &out[0], &out[n], &out[2 * n], &out[3 * n], n);
    return out;
  };
  std::vector<std::uint8_t> a1, b1, a2, b_alone;
  // One thread converts with a, b and a again, so anything remembered per thread from one
  // separation would show up in the other's inks. The second thread has never seen a and gives the
  // clean result for b.
  std::thread([&] {
    a1 = convert(*a);
    b1 = convert(*b);
    a2 = convert(*a);
  }).join();
  std::thread([&] { b_alone = convert(*b); }).join();
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(b1, b_alone);
  // The two setups must differ on this row, or mixing them up would go unnoticed.
  EXPECT_NE(a1, b1);
}

TEST(SeparationRows, sixteen_bit_and_float_rows_agree_with_byte_rows) {
  auto sep = make_separation({});
  const int n = 64;
  TestRow row(n);
  std::vector<std::uint16_t> r16(n), g16(n), b16(n), c16(n), m16(n), y16(n), k16(n);
  std::vector<float> linear(3 * n);
  for (int i = 0; i < n; ++i) {
    // Multiplying by 257 keeps the colour the same at 16 bits: 255 becomes 65535, and v * 257 /
    // 65535 equals v / 255.
    r16[i] = row.r[i] * 257;
    g16[i] = row.g[i] * 257;
    b16[i] = row.b[i] * 257;
    linear[3 * i] = static_cast<float>(srgb_decode(row.r[i] / 255.0));
    linear[3 * i + 1] = static_cast<float>(srgb_decode(row.g[i] / 255.0));
    linear[3 * i + 2] = static_cast<float>(srgb_decode(row.b[i] / 255.0));
  }
  std::vector<std::uint8_t> c(n), m(n), y(n), k(n), cf(n), mf(n), yf(n), kf(n);
  sep->convert_row_u8(row.r.data(), row.g.data(), row.b.data(), c.data(), m.data(), y.data(), k.data(), n);
  sep->convert_row_u16(r16.data(), g16.data(), b16.data(), c16.data(), m16.data(), y16.data(), k16.data(), n);
  sep->convert_linear_row_u8(linear.data(), cf.data(), mf.data(), yf.data(), kf.data(), n);
  std::vector<std::uint16_t> cf16(n), mf16(n), yf16(n), kf16(n);
  sep->convert_linear_row_u16(linear.data(), cf16.data(), mf16.data(), yf16.data(), kf16.data(), n);
  for (int i = 0; i < n; ++i) {
    // Rounding the same ink to a byte moves it by up to half a level, and 0.51 adds a little room
    // for the 16-bit rounding. The float rows get a whole level, which is 257 in 16-bit steps.
    EXPECT_NEAR(c16[i] / 257.0, c[i], 0.51) << i;
    EXPECT_NEAR(k16[i] / 257.0, k[i], 0.51) << i;
    EXPECT_NEAR(cf[i], c[i], 1) << i;
    EXPECT_NEAR(kf[i], k[i], 1) << i;
    EXPECT_NEAR(cf16[i], c16[i], 257) << i;
  }
  // Float input outside 0..1 is clamped, NaN counts as 0.
  const float odd[6] = {std::nanf(""), -1.0f, 2.0f, 0.0f, 0.0f, 1.0f};
  std::uint8_t oc[2], om[2], oy[2], ok[2];
  sep->convert_linear_row_u8(odd, oc, om, oy, ok, 2);
  EXPECT_EQ(oc[0], oc[1]);
  EXPECT_EQ(ok[0], ok[1]);

  // Null planes and empty rows write nothing.
  std::vector<std::uint8_t> untouched(n, 42);
  sep->convert_row_u8(nullptr, row.g.data(), row.b.data(), untouched.data(), m.data(), y.data(), k.data(), n);
  sep->convert_row_u8(row.r.data(), row.g.data(), row.b.data(), untouched.data(), m.data(), y.data(), k.data(), 0);
  EXPECT_EQ(untouched, std::vector<std::uint8_t>(n, 42));
}

// Planes are inverted: no ink is the highest sample and full ink is 0. Half ink is 127.5 on the
// byte scale and rounds up to 128.
TEST(SeparationRows, inks_outside_the_unit_range_map_to_the_plane_ends) {
  EXPECT_EQ(ink_to_u8(-0.5), 255);
  EXPECT_EQ(ink_to_u8(1.5), 0);
  EXPECT_EQ(ink_to_u8(0.5), 128);
  EXPECT_EQ(ink_to_u16(-0.5), 65535);
  EXPECT_EQ(ink_to_u16(2.0), 0);
}

}  // namespace
}  // namespace photodoc::color

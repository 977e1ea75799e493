/*
 * Runs filters by catalogue id through the kernel table and compares the pixels with a direct
 * kernel call whose arguments are written out by hand. A case therefore pins how catalogue values
 * become kernel arguments: rounding, clamping, defaults and argument order. The same rect goes
 * through the 8-bit and the 16-bit entry, and both comparisons are exact. They judge that mapping,
 * not whether the filter's own arithmetic is right.
 */
#include "raster-engine/filters/classic_handlers.h"

#include <gtest/gtest.h>

#include <functional>

#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/kernels/min_max_filter.h"
#include "raster-engine/kernels/mosaic.h"
#include "raster-engine/kernels/offset.h"
#include "raster-engine/kernels/rank_filter.h"
#include "raster-engine/tests/filter_scenes.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using filters::FilterArgs;
using filters::find_filter;
using testing::args_of;
using testing::Plane16T;
using testing::Plane8T;

// Each filter through the table equals its kernel called with the
// arguments the reader should make of the catalogue values.
TEST(ClassicHandlers, readers_round_clamp_and_pass_the_catalogue_arguments) {
  // The rect covers rows 3..26 and columns 4..29, which leaves 3 rows above and below it and 4
  // columns at either side. Small windows so read real samples outside the rect, while a radius of
  // 4 already runs past the top and bottom of the plane.
  constexpr int kRows = 30, kCols = 34;
  const IRect rect{3, 4, 27, 30};
  Plane8T src(kRows, kCols);
  src.fill([](int y, int x) { return testing::busy_sample(y, x, 1); });
  Plane16T src16(kRows, kCols);
  // The high byte is the 8-bit sample and the low byte varies with the position, so a 16-bit path
  // that dropped low bytes would not match.
  src16.fill([&](int y, int x) { return static_cast<std::uint16_t>(src.at(y, x) * 256 + (x * 5 + y) % 256); });
  using Direct8 = std::function<bool(const View8&, const View8&)>;
  using Direct16 = std::function<bool(const View16&, const View16&)>;
  // The id and args feed the table, and the two functions hold the expected call for each depth.
  // The lambdas capture rect by reference, so the cases must not outlive it.
  struct Case {
    const char* what;
    const char* id;
    FilterArgs args;
    Direct8 direct8;
    Direct16 direct16;
  };
  // The 16-bit dust threshold is 20 * 257 = 5140, because 65535 / 255 = 257 carries an 8-bit level
  // to the 16-bit scale.
  const Case cases[] = {
      {"median radius 2.5 rounds away from zero", "median", args_of({{"radius", 2.5}}),
       [&](auto& s, auto& d) { return rank_filter_u8(s, d, rect, 3, RankShape::square, RankStat::median, nullptr); },
       [&](auto& s, auto& d) { return rank_filter_u16(s, d, rect, 3, RankShape::square, RankStat::median, nullptr); }},
      {"median radius 0.4 is raised to 1, shape Round", "median", args_of({{"radius", 0.4}, {"shape", 1}}),
       [&](auto& s, auto& d) { return rank_filter_u8(s, d, rect, 1, RankShape::round, RankStat::median, nullptr); },
       [&](auto& s, auto& d) { return rank_filter_u16(s, d, rect, 1, RankShape::round, RankStat::median, nullptr); }},
      {"dust threshold in 8-bit levels, x257 at 16 bits", "dust_scratches", args_of({{"radius", 2}, {"threshold", 20}}),
       [&](auto& s, auto& d) { return dust_and_scratches_u8(s, d, rect, 2, 20, RankShape::square, nullptr); },
       [&](auto& s, auto& d) { return dust_and_scratches_u16(s, d, rect, 2, 20 * 257, RankShape::square, nullptr); }},
      {"maximum, Roundness", "maximum", args_of({{"radius", 4}, {"preserve", 1}}),
       [&](auto& s, auto& d) { return min_or_max_vhgw_impl(s, d, rect, 4, true, MinMaxShape::round, nullptr); },
       [&](auto& s, auto& d) { return min_or_max_vhgw_impl(s, d, rect, 4, true, MinMaxShape::round, nullptr); }},
      {"minimum radius 900 clamps to 500", "minimum", args_of({{"radius", 900}}),
       [&](auto& s, auto& d) { return min_or_max_vhgw_impl(s, d, rect, 500, false, MinMaxShape::square, nullptr); },
       [&](auto& s, auto& d) { return min_or_max_vhgw_impl(s, d, rect, 500, false, MinMaxShape::square, nullptr); }},
      {"mosaic default cell 4",
       "mosaic",
       {},
       [&](auto& s, auto& d) { return mosaic_impl<View8, unsigned short>(s, d, rect, 4, nullptr); },
       [&](auto& s, auto& d) { return mosaic_impl<View16, unsigned int>(s, d, rect, 4, nullptr); }},
      {"offset vertical is down, horizontal is right", "offset",
       args_of({{"horizontal", -7}, {"vertical", 5}, {"undefined_areas", 0}, {"__background", 300}}),
       [&](auto& s, auto& d) {
         // The kernel takes the row shift before the column shift, the reverse of the catalogue
         // order above. The background 300 does not fit 8 bits, so 255 is expected.
         return offset_impl(s, d, rect, 5, -7, OffsetEdge::background, std::uint8_t{255}, nullptr);
       },
       [&](auto& s, auto& d) {
         // At 16 bits 300 fits and is expected unscaled, unlike the dust threshold.
         return offset_impl(s, d, rect, 5, -7, OffsetEdge::background, std::uint16_t{300}, nullptr);
       }},
      {"offset wraps", "offset", args_of({{"horizontal", 40}, {"vertical", -3}, {"undefined_areas", 2}}),
       [&](auto& s, auto& d) { return offset_impl(s, d, rect, -3, 40, OffsetEdge::wrap, std::uint8_t{0}, nullptr); },
       [&](auto& s, auto& d) { return offset_impl(s, d, rect, -3, 40, OffsetEdge::wrap, std::uint16_t{0}, nullptr); }},
  };
  for (const Case& c : cases) {
    // The lookup result is dereferenced directly, so a new case must use an id that the catalogue
    // knows.
    const filters::FilterSpec& spec = *find_filter(c.id);
    // The outputs have the size of the rect, 27 - 3 = 24 rows and 30 - 4 = 26 columns, and must
    // change with it.
    Plane8T via_table(24, 26), direct(24, 26);
    std::string error;
    ASSERT_TRUE(run_fast_kernel(c.id, src.view(), via_table.view(), rect, c.args, spec, &error)) << c.what << error;
    ASSERT_TRUE(c.direct8(src.view(), direct.view())) << c.what;
    EXPECT_EQ(via_table.pixels(), direct.pixels()) << c.what;
    Plane16T via_table16(24, 26), direct16(24, 26);
    ASSERT_TRUE(run_kernel16(c.id, src16.view(), via_table16.view(), rect, c.args, spec, &error)) << c.what << error;
    ASSERT_TRUE(c.direct16(src16.view(), direct16.view())) << c.what;
    EXPECT_EQ(via_table16.pixels(), direct16.pixels()) << c.what;
  }
}

}  // namespace
}  // namespace photodoc::fast

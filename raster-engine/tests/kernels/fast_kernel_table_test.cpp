/*
 * Checks the table that joins a filter id to its kernel: which ids it lists, how a call fails, and
 * how stored argument values become kernel parameters. A call names the kernel by id and passes
 * views, a rect, FilterArgs and the FilterSpec; bad views must be refused before any argument is
 * read. What the readers do is mostly seen from outside, by comparing output pixels with a direct
 * kernel call or with known values.
 */
#include "raster-engine/filters/fast_kernel_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "raster-engine/kernels/diffuse.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using filters::FilterArgs;
using filters::find_filter;

TEST(FastKernelTable, holds_the_91_ids_once_in_order) {
  const std::vector<std::string> ids = fast_kernel_ids();
  // The size is asserted, not just expected, because the lines below index into the list. The set
  // at the end has 91 entries only if no id repeats.
  ASSERT_EQ(ids.size(), 91u);
  EXPECT_EQ(ids.front(), "maximum");
  EXPECT_EQ(ids[15], "facet");
  EXPECT_EQ(ids[19], "palettize");
  EXPECT_EQ(ids.back(), "pin_warp");
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 91u);
}

TEST(FastKernelTable, walkers_answer_missing_kernels_and_depths_by_name) {
  testing::Plane8T s8(4, 4), d8(4, 4);
  testing::Plane16T s16(4, 4), d16(4, 4);
  const FilterArgs args;
  // The palettize spec goes into every call, whatever the id, so the name in each message has to
  // come from the id argument. "Blur" and "Liquify" fail although "blur" and "liquify" have 8-bit
  // kernels: the lookup is case-sensitive.
  const filters::FilterSpec& palettize = *find_filter("palettize");
  struct Case {
    const char* id;
    bool sixteen;
    const char* message;
  } cases[] = {
      {"Blur", false, "no fast kernel for \"Blur\""},
      {"Liquify", false, "no fast kernel for \"Liquify\""},
      {"crystallize", true, "no 16-bit kernel for \"crystallize\""},
      {"no_such_filter", false, "no fast kernel for \"no_such_filter\""},
      {"palettize", true, "no 16-bit kernel for \"palettize\""},
      {"Facet", true, "no 16-bit kernel for \"Facet\""},
  };
  for (const Case& c : cases) {
    std::string error;
    const bool ok = c.sixteen ? run_kernel16(c.id, s16.view(), d16.view(), {0, 0, 4, 4}, args, palettize, &error)
                              : run_fast_kernel(c.id, s8.view(), d8.view(), {0, 0, 4, 4}, args, palettize, &error);
    EXPECT_FALSE(ok) << c.id;
    EXPECT_EQ(error, c.message);
  }
  EXPECT_TRUE(has_8bit_kernel("blur"));
  EXPECT_TRUE(has_8bit_kernel("liquify"));
  EXPECT_FALSE(has_16bit_kernel("liquify"));
  EXPECT_TRUE(has_8bit_kernel("cartoon"));
  EXPECT_TRUE(has_8bit_kernel("oil_paint"));
  EXPECT_TRUE(has_16bit_kernel("motion_blur"));
  EXPECT_TRUE(has_16bit_kernel("dither"));
  EXPECT_FALSE(has_16bit_kernel("palettize"));
  EXPECT_FALSE(has_16bit_kernel("unknown"));
}

TEST(FastKernelTable, walker_checks_views_before_the_reader_runs) {
  testing::Plane8T src(8, 8, 50), dst(8, 8, 7);
  std::string error;
  // The rect is 9 rows high on a plane of 8. The 7s put into dst beforehand show that the refused
  // call wrote nothing.
  EXPECT_FALSE(run_fast_kernel("facet", src.view(), dst.view(), {0, 0, 9, 8}, {}, *find_filter("facet"), &error));
  EXPECT_EQ(error, "the filter rect is not inside the source plane");
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(64, 7));

  PlaneRef8 empty{};
  EXPECT_FALSE(run_fast_kernel("facet", empty, dst.ref(), {0, 0, 8, 8}, {}, *find_filter("facet"), &error));
  EXPECT_EQ(error, "empty plane");
  EXPECT_TRUE(run_fast_kernel("facet", src.ref(), dst.ref(), {0, 0, 8, 8}, {}, *find_filter("facet"), &error));
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(64, 50));
}

TEST(FastKernelTable, readers_turn_out_of_range_seeds_into_one) {
  const filters::FilterSpec& spec = *find_filter("diffuse");
  struct Case {
    double stored;
    std::uint32_t seed;
  } cases[] = {{0, 1}, {5000000000.0, 1}, {std::nan(""), 1}, {7.9, 7}, {4294967295.0, 4294967295u}};
  // A fraction is dropped, so 7.9 gives 7, and 4294967295, the largest 32-bit value, still passes.
  // Zero, NaN and 5000000000, which does not fit 32 bits, all become 1.
  for (const Case& c : cases) {
    FilterArgs args;
    args.values["seed"] = c.stored;
    EXPECT_EQ(seed_arg(spec, args), c.seed) << c.stored;
  }
}

TEST(FastKernelTable, diffuse_reader_passes_mode_and_seed_as_the_kernel_takes_them) {
  testing::Plane8T src(40, 40), via_table(40, 40), direct(40, 40);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  FilterArgs args;
  args.values["mode"] = 1.6;  // rounds to 2, Lighten Only
  // Unlike the mode, the seed is cut and not rounded: 99.5 has to reach the kernel as 99, the
  // value the direct call below uses.
  args.values["seed"] = 99.5;
  ASSERT_TRUE(run_fast_kernel("diffuse", src.view(), via_table.view(), {0, 0, 40, 40}, args, *find_filter("diffuse"),
                              nullptr));
  ASSERT_TRUE(diffuse_impl(src.view(), direct.view(), {0, 0, 40, 40}, DiffuseMode::lighten, 99, nullptr));
  EXPECT_EQ(via_table.pixels(), direct.pixels());
}

TEST(FastKernelTable, palettize_reader_maps_catalogue_dither_choices_to_methods) {
  // Through the table a grey ramp with two grey colours and no dither ends as
  // the two nearest greys; choice 0 is "None".
  testing::Plane8T src(16, 16), dst(16, 16);
  // Sixteen columns at steps of 17 span 0..255. Column 7 holds 119 and goes to 0, column 8 holds
  // 136 and goes to 255.
  src.fill([](int, int x) { return static_cast<std::uint8_t>(x * 17); });
  FilterArgs args;
  args.values["palette"] = 3;  // Grayscale
  args.values["colors"] = 2;
  args.values["dither"] = 0;
  ASSERT_TRUE(run_fast_kernel("palettize", src.view(), dst.view(), {0, 0, 16, 16}, args, *find_filter("palettize"),
                              nullptr));
  for (int x = 0; x < 16; ++x) EXPECT_EQ(dst.at(3, x), x * 17 >= 128 ? 255 : 0) << x;
}

}  // namespace
}  // namespace photodoc::fast

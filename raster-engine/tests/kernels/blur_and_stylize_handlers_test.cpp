/*
 * Checks that filters reached by name through the kernel table turn their loose arguments into the
 * right kernel parameters. Each case runs twice on the same source and rect, once through
 * run_fast_kernel and once by calling the kernel directly with the values the handler should have
 * derived, and the two planes must match sample for sample. What is tested is therefore defaults,
 * rounding and limits, not the look of the effects. A separate test does the same for the
 * sixteen-bit motion blur.
 */
#include "raster-engine/filters/blur_and_stylize_handlers.h"

#include <gtest/gtest.h>

#include <functional>

#include "raster-engine/kernels/box_blur.h"
#include "raster-engine/kernels/cell_filters.h"
#include "raster-engine/kernels/clahe.h"
#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/kernels/halftone_screens.h"
#include "raster-engine/kernels/motion_blur.h"
#include "raster-engine/kernels/stylize.h"
#include "raster-engine/filters/surface_blur.h"
#include "raster-engine/tests/kernel_table_runs.h"

namespace photodoc::fast {
namespace {

using filters::FilterArgs;
using filters::find_filter;
using testing::args_of;
using testing::Plane16T;
using testing::Plane8T;

using Direct = std::function<bool(const View8&, const View8&, const IRect&)>;

TEST(BlurAndStylizeHandlers, table_rows_read_their_arguments_and_call_their_kernel) {
  // An id may appear several times with different arguments. An empty args set exercises the
  // defaults, such as angle 0 and distance 10 for motion_blur or radius 5 for box_blur.
  struct Case {
    const char* id;
    FilterArgs args;
    // The direct calls spell out the conversions. A distance of 6.5 rounds to 7 and a background
    // of 99.5 to 100, but a seed of 3.9 is cut to 3 and a crystallize cell size of 7.5 stays
    // fractional. Out-of-range values are pulled to the nearest limit: background 300 becomes 255
    // and -4 becomes 0, hexagonal cell size 1 becomes 3, local_contrast tiles 1 becomes 2, and
    // surface_blur threshold 1 becomes 2.
    Direct direct;
  } cases[] = {
      {"motion_blur", {}, [](auto& s, auto& d, auto& r) { return motion_blur_u8(s, d, r, 0, 10, nullptr); }},
      {"motion_blur", args_of({{"angle", 33}, {"distance", 6.5}}),
       [](auto& s, auto& d, auto& r) { return motion_blur_u8(s, d, r, 33, 7, nullptr); }},
      {"color_halftone", args_of({{"max_radius", 5}, {"__plane", 5}, {"angle_2", 20}}),
       [](auto& s, auto& d, auto& r) { return color_halftone_u8(s, d, r, 5, 20, nullptr); }},
      {"color_halftone", {}, [](auto& s, auto& d, auto& r) { return color_halftone_u8(s, d, r, 8, 108, nullptr); }},
      {"crystallize", args_of({{"cell_size", 7.5}, {"seed", 3.9}}),
       [](auto& s, auto& d, auto& r) { return crystallize_u8(s, d, r, 7.5, 3, nullptr); }},
      {"pointillize", args_of({{"cell_size", 9}}),
       [](auto& s, auto& d, auto& r) { return pointillize_u8(s, d, r, 9, 1, 255, nullptr); }},
      {"pointillize", args_of({{"cell_size", 9}, {"__background", 300}}),
       [](auto& s, auto& d, auto& r) { return pointillize_u8(s, d, r, 9, 1, 255, nullptr); }},
      {"pointillize", args_of({{"cell_size", 9}, {"__background", -4}}),
       [](auto& s, auto& d, auto& r) { return pointillize_u8(s, d, r, 9, 1, 0, nullptr); }},
      {"pointillize", args_of({{"cell_size", 9}, {"__background", 99.5}}),
       [](auto& s, auto& d, auto& r) { return pointillize_u8(s, d, r, 9, 1, 100, nullptr); }},
      {"hexagonal_pixelate", args_of({{"cell_size", 1}}),
       [](auto& s, auto& d, auto& r) { return hexagonal_pixelate_u8(s, d, r, 3, nullptr); }},
      {"dot_screen", {}, [](auto& s, auto& d, auto& r) { return dot_screen_u8(s, d, r, 6, 0, 10, nullptr); }},
      {"local_contrast", {}, [](auto& s, auto& d, auto& r) { return clahe_u8(s, d, r, 8, 2, 100, nullptr); }},
      {"local_contrast", args_of({{"tiles", 1}, {"clip_limit", 7}, {"amount", 40}}),
       [](auto& s, auto& d, auto& r) { return clahe_u8(s, d, r, 2, 7, 40, nullptr); }},
      {"average", {}, [](auto& s, auto& d, auto& r) { return average_u8(s, d, r, nullptr); }},
      {"box_blur", {}, [](auto& s, auto& d, auto& r) { return box_blur_u8(s, d, r, 5, nullptr); }},
      {"surface_blur", args_of({{"radius", 3}, {"threshold", 1}}),
       [](auto& s, auto& d, auto& r) { return surface_blur_u8(s, d, r, 3, 2, nullptr); }},
      {"emboss", {}, [](auto& s, auto& d, auto& r) { return emboss_u8(s, d, r, 135, 3, 100, nullptr); }},
      {"solarize", {}, [](auto& s, auto& d, auto& r) { return solarize_u8(s, d, r, nullptr); }},
      {"glowing_edges", args_of({{"edge_width", 3}, {"brightness", 12}, {"smoothness", 2}}),
       [](auto& s, auto& d, auto& r) { return glowing_edges_u8(s, d, r, 3, 12, 2, nullptr); }},
  };
  Plane8T src(40, 36);
  // Dividing the coordinates by 3 makes blocks of 3 x 3 equal samples, so the filters meet flat
  // patches as well as steps.
  src.fill([](int y, int x) { return testing::busy_sample(y / 3, x / 3, 1); });
  // The rect is top, left, bottom, right, with the last two exclusive: 32 rows by 30 columns, the
  // size of the outputs. It starts away from the origin, so a handler that lost the offset would
  // differ from the direct call.
  const IRect rect{4, 3, 36, 33};
  for (const Case& c : cases) {
    Plane8T through_table(32, 30), direct(32, 30);
    std::string error;
    // find_filter is dereferenced at once, so an id listed above must exist in the filter
    // registry. Failure stops the test here, since comparing an unwritten plane would only add
    // noise to the report.
    ASSERT_TRUE(run_fast_kernel(c.id, src.view(), through_table.view(), rect, c.args, *find_filter(c.id), &error))
        << c.id << ": " << error;
    ASSERT_TRUE(c.direct(src.view(), direct.view(), rect)) << c.id;
    EXPECT_EQ(through_table.pixels(), direct.pixels()) << c.id;
  }
}

TEST(BlurAndStylizeHandlers, motion_blur_has_a_sixteen_bit_row) {
  Plane16T src(20, 24), a(20, 24), b(20, 24);
  // Multiplying by 257 stretches 0..255 over the full sixteen-bit range, as 255 * 257 = 65535.
  src.fill([](int y, int x) { return static_cast<std::uint16_t>(testing::busy_sample(y, x) * 257); });
  const FilterArgs args = args_of({{"angle", -40}, {"distance", 9}});
  // The negative angle has to reach the kernel with the same effect as the -40 in the direct call.
  ASSERT_TRUE(run_kernel16("motion_blur", src.view(), a.view(), {0, 0, 20, 24}, args, *find_filter("motion_blur"), nullptr));
  ASSERT_TRUE(motion_blur_u16(src.view(), b.view(), {0, 0, 20, 24}, -40, 9, nullptr));
  EXPECT_EQ(a.pixels(), b.pixels());
}

}  // namespace
}  // namespace photodoc::fast

/*
 * Tests the distortion filters from catalogue settings to warped pixels. Settings are read into a
 * DistortArgs record, the record gives a displacement for a point or a stretch of a row, and the
 * kernels sample the source at the displaced positions. The tests check these stages separately
 * and then together, through run_table and run_fast_kernel. Displace also depends on a map held as
 * shared state, which MapScope installs for the length of a test. The last test walks the whole
 * kernel table and checks that a row either runs or refuses with a message.
 */
#include "raster-engine/kernels/distort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include <limits>

#include "platform/worker_pool.h"
#include "raster-engine/filters/distort_args.h"
#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/filters/filter_planes.h"
#include "raster-engine/kernels/remap.h"
#include "raster-engine/tests/kernel_table_runs.h"

namespace photodoc::fast {
namespace {

using filters::FilterArgs;
using filters::find_filter;
using testing::args_of;
using testing::busy;
using testing::Plane8T;
using testing::run_table;

// Installs a shared displacement map and clears it on destruction, so that a later test does not
// inherit it; the refusal test for displace relies on no map being set. The destructor sets null
// and does not restore an earlier map, so nested scopes would leave the outer one without its map.
struct MapScope {
  explicit MapScope(std::shared_ptr<filters::DisplacementMap> map) { filters::set_displacement_map(std::move(map)); }
  ~MapScope() { filters::set_displacement_map(nullptr); }
};

// Gives both channels the same value. 128 means no movement, and 255 means 127 pixels at a scale
// of 100 %.
std::shared_ptr<filters::DisplacementMap> uniform_map(int w, int h, std::uint8_t value) {
  auto map = std::make_shared<filters::DisplacementMap>();
  map->width = w;
  map->height = h;
  map->horizontal.assign(static_cast<std::size_t>(w * h), value);
  map->vertical.assign(static_cast<std::size_t>(w * h), value);
  return map;
}

TEST(DistortFamily, settings_at_their_neutral_end_leave_the_plane_unchanged) {
  const Plane8T src = busy(48, 64);
  // Displace runs with its default scales in this test, so it is the neutral 128 in the map that
  // keeps its pixels in place. The mirror case instead puts its line at the far right edge, where
  // nothing is left beyond it to be replaced.
  MapScope grey(uniform_map(5, 3, 128));
  struct Case {
    const char* id;
    FilterArgs args;
  } cases[] = {
      {"pinch", args_of({{"amount", 0}})},
      {"spherize", args_of({{"amount", 0}})},
      {"twirl", args_of({{"angle", 0}})},
      {"zigzag", args_of({{"amount", 0}})},
      {"ripple", args_of({{"amount", 0}})},
      {"shear", args_of({{"top", 0}, {"bottom", 0}, {"bow", 0}})},
      {"glass", args_of({{"distortion", 0}})},
      {"ocean_ripple", args_of({{"magnitude", 0}})},
      {"kaleidoscope", args_of({{"segments", 1}})},
      {"perspective_warp", {}},
      {"wave", args_of({{"horizontal_scale", 0}, {"vertical_scale", 0}})},
      {"displace", {}},
      {"mirror", args_of({{"axis", 0}, {"mode", 0}, {"position_x", 100}})},
  };
  for (const Case& c : cases) EXPECT_EQ(run_table(c.id, c.args, src).pixels(), src.pixels()) << c.id;
}

TEST(DistortFamily, kinds_move_pixels_as_their_geometry_says) {
  // The displacement of chosen points on a 100 x 80 plane (centre 50, 40).
  const auto offset = [](const char* id, const FilterArgs& args, float x, float y) {
    const DistortArgs record = filters::distort_args(*find_filter(id), args);
    float dx = 0, dy = 0;
    distort_displacement(record, 100, 80, nullptr, x, y, &dx, &dy);
    return std::pair{dx, dy};
  };
  // Expected values follow from the centre at (50, 40). A mirror about y = 40 sends y = 10 to 70,
  // so dy = 60; one about x = 50 sends x = 70 to 30, so dx = -40. The ripple is read at y = 6.25,
  // a quarter of its wavelength of 25, where the sine peaks and the full 12.5 pixels appear.
  struct Case {
    const char* id;
    FilterArgs args;
    float x, y, dx, dy;
  } cases[] = {
      // Outside the inscribed circle (radius 40) twirl and zigzag do nothing.
      {"twirl", args_of({{"angle", 500}}), 50 + 40.5f, 40, 0, 0},
      {"zigzag", args_of({{"amount", 100}}), 50, 40 - 41, 0, 0},
      {"twirl", args_of({{"angle", 500}}), 50, 40, 0, 0},  // the centre stays
      // Small ripples at full amount: 12.5 px at wavelength 25.
      {"ripple", args_of({{"amount", 999}, {"size", 1}}), 0, 25.0f / 4, 12.5f, 0},
      // Mirror about the horizontal axis moves y only, reflect-all everywhere.
      {"mirror", args_of({{"axis", 1}, {"mode", 2}}), 30, 10, 0, 60},
      {"mirror", args_of({{"axis", 0}, {"mode", 2}, {"position_x", 50}}), 30, 10, 40, 0},
      {"mirror", args_of({{"axis", 0}, {"mode", 0}}), 70, 10, -40, 0},  // second half shows the first
      // Shear rows: the top row moves right by "top".
      {"shear", args_of({{"top", 12}, {"bottom", 0}}), 10, 0, -12, 0},
      {"shear", args_of({{"top", 0}, {"bottom", 0}, {"bow", 10}}), 10, 40, -10, 0},
      // Perspective: the destination's top-right corner shows the source at
      // the top-right handle, moved half in; the other corners stay.
      {"perspective_warp", args_of({{"top_right_x", 50}}), 100, 0, -50, 0},
      {"perspective_warp", args_of({{"top_right_x", 50}}), 0, 80, 0, 0},
      // Pinch and spherize leave the inscribed ellipse's rim and outside.
      {"pinch", args_of({{"amount", 100}}), 100, 40, 0, 0},
      {"spherize", args_of({{"amount", -100}}), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto [dx, dy] = offset(c.id, c.args, c.x, c.y);
    EXPECT_NEAR(dx, c.dx, 1e-3) << c.id << " at " << c.x << "," << c.y;
    EXPECT_NEAR(dy, c.dy, 1e-3) << c.id << " at " << c.x << "," << c.y;
  }
  // Wave: swapped ranges read as ordered, randomize 0 as seed 1.
  const FilterArgs ordered = args_of({{"min_wavelength", 20}, {"max_wavelength", 90}, {"randomize", 1}});
  const FilterArgs swapped = args_of({{"min_wavelength", 90}, {"max_wavelength", 20}, {"randomize", 0}});
  for (float x = 0; x < 100; x += 9.5f) EXPECT_EQ(offset("wave", ordered, x, 33), offset("wave", swapped, x, 33));
  // Pinch pulls in (positive amount samples farther out), bulges out.
  EXPECT_GT(offset("pinch", args_of({{"amount", 60}}), 70, 40).first, 0);
  // x = 70 lies right of the centre at 50, so a negative dx samples nearer the centre and spreads
  // the middle outwards.
  EXPECT_LT(offset("pinch", args_of({{"amount", -60}}), 70, 40).first, 0);
}

TEST(DistortFamily, reader_turns_catalogue_choices_into_the_record) {
  const auto read = [](const char* id, const FilterArgs& args) { return filters::distort_args(*find_filter(id), args); };
  EXPECT_EQ(read("wave", {}).edge, 1);  // Wrap Around
  // The catalogue's choice number is not the record's edge code. Here choice 1 becomes edge 0, and
  // for perspective_warp below choice 0 becomes edge 1, so passing the number straight through
  // would swap the two.
  EXPECT_EQ(read("shear", args_of({{"undefined_areas", 1}})).edge, 0);
  EXPECT_EQ(read("displace", args_of({{"undefined_areas", 2}})).edge, 2);
  EXPECT_EQ(read("perspective_warp", {}).edge, 2);  // Transparent by default
  EXPECT_EQ(read("perspective_warp", args_of({{"undefined_areas", 0}})).edge, 1);
  EXPECT_EQ(read("pinch", args_of({{"__background", 300}})).background, 255);
  // Degrees become radians with the sign turned, since the record describes where to sample and
  // not how the picture moves.
  EXPECT_NEAR(read("twirl", args_of({{"angle", 180}})).twirl_angle, -M_PI, 1e-12);
  EXPECT_EQ(read("kaleidoscope", args_of({{"segments", 40}})).segments, 32);
  EXPECT_EQ(read("kaleidoscope", args_of({{"segments", 1.4}})).segments, 1);
  filters::FilterSpec unknown;
  unknown.id = "no_such_distortion";
  // An unknown id does not fail here; it falls back to twirl.
  EXPECT_EQ(filters::distort_args(unknown, {}).kind, static_cast<std::int32_t>(DistortKind::twirl));

  // Shear curves: two or more points, at most 16, sorted by position.
  FilterArgs curve = args_of({{"shear_point_count", 20}});
  for (int i = 0; i < 20; ++i) {
    // Positions fall as i rises, from 1 at i = 0 to 0 at i = 19, so the points arrive in reverse
    // order and the reader has to sort them.
    curve.values["shear_p" + std::to_string(i) + "_t"] = 1.0 - i / 19.0;
    curve.values["shear_p" + std::to_string(i) + "_dx"] = i;
  }
  const DistortArgs sheared = read("shear", curve);
  ASSERT_EQ(sheared.shear_t.size(), 16u);
  EXPECT_TRUE(std::is_sorted(sheared.shear_t.begin(), sheared.shear_t.end()));
  // The cut to 16 points comes before the sort. Points 0 to 15 are kept, and the smallest position
  // among them, 1 - 15 / 19, belongs to point 15; sorting first would put point 19 at the front.
  EXPECT_EQ(sheared.shear_dx.front(), 15);
  EXPECT_TRUE(read("shear", args_of({{"shear_point_count", 1}, {"shear_p0_t", 0.5}})).shear_t.empty());
}

TEST(DistortFamily, degenerate_corner_quads_and_parallelograms) {
  // Starts as true so that the first call has to write false; the second then has to turn it back
  // to true.
  bool degenerate = true;
  const auto affine = square_to_quad({0, 0, 2, 0, 3, 1, 1, 1}, &degenerate);
  EXPECT_FALSE(degenerate);
  // The coefficients read x = 2u + v and y = v, which takes (1, 1) to (3, 1). The last two are 0
  // because a parallelogram needs no perspective divide.
  EXPECT_EQ(affine, (std::array<double, 8>{2, 1, 0, 0, 1, 0, 0, 0}));
  // Three handles on one line, the fourth off it.
  const auto flat = square_to_quad({0.2, 0.3, 1, 0, 1, 0.5, 1, 1}, &degenerate);
  EXPECT_TRUE(degenerate);
  // A degenerate quad yields the identity mapping along with the flag, so the coefficients can
  // still be evaluated without dividing by zero.
  EXPECT_EQ(flat, (std::array<double, 8>{1, 0, 0, 0, 1, 0, 0, 0}));
  // A true quad maps its corners.
  const std::array<double, 8> corners{0.1, 0.0, 0.9, 0.2, 1.0, 1.0, 0.0, 0.8};
  const auto h = square_to_quad(corners, &degenerate);
  const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k < 4; ++k) {
    // The ninth coefficient of the homography is fixed at 1 and is therefore not stored. The
    // corners go round the square in the order of uv, not row by row.
    const double u = uv[k][0], v = uv[k][1], d = h[6] * u + h[7] * v + 1;
    EXPECT_NEAR((h[0] * u + h[1] * v + h[2]) / d, corners[2 * k], 1e-12);
    EXPECT_NEAR((h[3] * u + h[4] * v + h[5]) / d, corners[2 * k + 1], 1e-12);
  }
}

TEST(DistortFamily, displace_reads_its_map_top_down_and_refuses_without_one) {
  const Plane8T src = busy(40, 40);
  {
    // The fill of 3 shows that the refusal leaves the destination untouched. This block must run
    // before the MapScope further down, because it needs the shared map to be unset.
    Plane8T dst(40, 40, 3);
    std::string error;
    EXPECT_FALSE(run_fast_kernel("displace", Plane8T(src).view(), dst.view(), {0, 0, 40, 40}, {},
                                 *find_filter("displace"), &error));
    EXPECT_EQ(error, "Displace: no displacement map is loaded \u2014 choose one first");
    EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(1600, 3));
  }
  {
    // 255 in both channels at 100 %: every pixel samples 127 right and down.
    auto full = uniform_map(3, 3, 255);
    const DistortArgs record =
        filters::distort_args(*find_filter("displace"), args_of({{"horizontal_scale", 100}, {"vertical_scale", 100}}));
    float dx = 0, dy = 0;
    // The map is handed over directly here, so the shared one plays no part. The shift is (255 -
    // 128) * 100 % = 127.
    distort_displacement(record, 40, 40, full.get(), 20.5f, 7.5f, &dx, &dy);
    EXPECT_EQ(dx, 127);
    EXPECT_EQ(dy, 127);
  }
  // A map white above and neutral below moves only the top half; on a ramp
  // the bilinear sample of the 5.08 px shift is exact.
  Plane8T ramp(40, 40);
  // The y % 8 term makes an unwanted vertical shift visible. The largest value is 4 * 39 + 7 =
  // 163, so adding 20 cannot overflow a byte.
  ramp.fill([](int y, int x) { return static_cast<std::uint8_t>(4 * x + y % 8); });
  auto half = uniform_map(10, 10, 128);
  // The first 50 entries are map rows 0 to 4, the top half. The vertical channel stays at 128, so
  // its scale of 100 must have no effect.
  for (int i = 0; i < 50; ++i) half->horizontal[static_cast<std::size_t>(i)] = 255;
  MapScope scope(half);
  const Plane8T dst =
      run_table("displace", args_of({{"horizontal_scale", 4}, {"vertical_scale", 100}, {"undefined_areas", 1}}), ramp);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 30; ++x) {
      // The ramp climbs 4 per column, so 5.08 pixels add 20.32, rounded to 20. Stopping at x = 29
      // keeps the samples off the right edge. Rows 18 to 21 are not checked: a map row covers four
      // plane rows, so they lie between the centres of map rows 4 and 5, at 18 and 22, where the
      // two halves blend.
      if (y < 18) EXPECT_EQ(dst.at(y, x), ramp.at(y, x) + 20) << y << "," << x;  // 127 x 4 % = 5.08 px
      if (y > 21) EXPECT_EQ(dst.at(y, x), ramp.at(y, x)) << y << "," << x;
    }
  }
}

TEST(DistortFamily, row_displacements_follow_the_point_function_across_a_wide_plane) {
  // A 6000 x 4000 plane: large angles and phases far from zero. Twirl and
  // Wave compute their sines a row at a time, the rest point by point.
  struct Case {
    const char* id;
    FilterArgs args;
    float tolerance;  // pixels
  } cases[] = {
      {"twirl", args_of({{"angle", 300}}), 0.01f},
      {"twirl", args_of({{"angle", -999}}), 0.01f},
      {"wave", args_of({{"undefined_areas", 1}}), 0.02f},
      {"wave", args_of({{"generators", 40}, {"min_wavelength", 1}, {"max_wavelength", 999}, {"randomize", 77}}),
       0.02f},
      {"wave", args_of({{"type", 1}}), 1e-4f},
      {"wave", args_of({{"type", 2}, {"generators", 9}}), 1e-4f},
      {"zigzag", args_of({{"amount", 80}}), 0.0f},
      {"ocean_ripple", args_of({{"magnitude", 10}}), 0.0f},
  };
  constexpr std::int32_t kCols = 6000, kRows = 4000;
  std::vector<float> dx(kCols), dy(kCols);
  for (const Case& c : cases) {
    const DistortArgs record = filters::distort_args(*find_filter(c.id), c.args);
    for (const std::int32_t row : {0, 1333, 2000, 3999}) {
      // After the map come the row, the first column and the number of columns. Entry x must agree
      // with the point function at the pixel's centre, (x + 0.5, row + 0.5). A tolerance of 0
      // demands identical floats.
      distort_row_displacements(record, kCols, kRows, nullptr, row, 0, kCols, dx.data(), dy.data());
      float worst = 0;
      for (std::int32_t x = 0; x < kCols; ++x) {
        float px = 0, py = 0;
        distort_displacement(record, kCols, kRows, nullptr, static_cast<float>(x) + 0.5f,
                             static_cast<float>(row) + 0.5f, &px, &py);
        worst = std::max({worst, std::fabs(px - dx[static_cast<std::size_t>(x)]),
                          std::fabs(py - dy[static_cast<std::size_t>(x)])});
      }
      EXPECT_LE(worst, c.tolerance) << c.id << " row " << row;
    }
  }
  // A run that starts mid-row gives that stretch of the whole row's values.
  const DistortArgs twirl = filters::distort_args(*find_filter("twirl"), args_of({{"angle", 300}}));
  distort_row_displacements(twirl, kCols, kRows, nullptr, 1700, 0, kCols, dx.data(), dy.data());
  std::vector<float> part_dx(700), part_dy(700);
  // Equality is exact although the row version of twirl is allowed to differ slightly from the
  // point function. Values must therefore depend on the column itself and not on where a run
  // begins, or a split row would show seams.
  distort_row_displacements(twirl, kCols, kRows, nullptr, 1700, 2500, 700, part_dx.data(), part_dy.data());
  for (std::size_t j = 0; j < 700; ++j) {
    EXPECT_EQ(part_dx[j], dx[2500 + j]) << j;
    EXPECT_EQ(part_dy[j], dy[2500 + j]) << j;
  }
}

TEST(DistortFamily, planes_warped_together_match_each_warped_alone) {
  Plane8T r = busy(70, 90), g(70, 90), b(70, 90);
  g.fill([](int y, int x) { return testing::busy_sample(y, x, 3); });
  b.fill([](int y, int x) { return testing::busy_sample(y, x, 11); });
  const IRect rect{5, 9, 66, 83};
  for (const char* id : {"twirl", "wave", "pinch"}) {
    // One set of settings serves the three filters: angle is for twirl, amount is for pinch, and
    // wave runs on its defaults.
    const DistortArgs record = filters::distort_args(*find_filter(id), args_of({{"angle", 400}, {"amount", 70}}));
    Plane8T out_r(61, 74), out_g(61, 74), out_b(61, 74);
    const View8 sources[3] = {r.view(), g.view(), b.view()};
    const View8 destinations[3] = {out_r.view(), out_g.view(), out_b.view()};
    RemapPlanes planes;
    for (int k = 0; k < 3; ++k) {
      // The record stores pointers to the views, so both arrays have to live until the call has
      // returned.
      planes.src[static_cast<std::size_t>(k)] = &sources[k];
      planes.dst[static_cast<std::size_t>(k)] = &destinations[k];
    }
    planes.count = 3;
    std::string error;
    ASSERT_TRUE(distort_planes_u8(planes, rect, record, &error)) << id << ": " << error;
    // These are the planes written by the joint call; the single-plane result they are compared
    // with is the local called alone.
    const Plane8T* alone_of[3] = {&out_r, &out_g, &out_b};
    Plane8T* source_of[3] = {&r, &g, &b};
    for (int k = 0; k < 3; ++k) {
      Plane8T alone(61, 74);
      ASSERT_TRUE(distort_u8(source_of[k]->view(), alone.view(), rect, record, nullptr)) << id;
      EXPECT_EQ(alone.pixels(), alone_of[k]->pixels()) << id << " plane " << k;
    }
  }
  // A bad plane record is refused by name, before anything is written.
  RemapPlanes none;
  std::string error;
  EXPECT_FALSE(distort_planes_u8(none, rect, DistortArgs{}, &error));
  EXPECT_EQ(error, "remap: 1 … 4 planes");
}

TEST(DistortFamily, results_do_not_depend_on_the_band_split) {
  const Plane8T src = busy(120, 90);
  for (const char* id : {"wave", "ocean_ripple", "glass", "twirl"}) {
    platform::set_band_budget(1);
    const Plane8T one = run_table(id, args_of({{"angle", 300}}), src);
    platform::set_band_budget(16);
    const Plane8T many = run_table(id, args_of({{"angle", 300}}), src);
    // The budget is shared state, so it is set to 0 before the checks and the 16 does not carry
    // over into later tests.
    platform::set_band_budget(0);
    EXPECT_EQ(one.pixels(), many.pixels()) << id;
    // A filter that changed nothing would pass the comparison above, so the result must also
    // differ from the source.
    EXPECT_NE(one.pixels(), src.pixels()) << id;
  }
}

TEST(FastKernelTableWalk, every_row_runs_at_its_depths_or_refuses_by_name) {
  // Catalogue defaults on a small busy plane: a row with a kernel runs or
  // fails with its own sentence, a row without one refuses by its id.
  MapScope grey(uniform_map(4, 4, 128));
  for (const FastKernelRow& row : fast_kernel_table()) {
    const filters::FilterSpec* spec = find_filter(row.id);
    if (spec == nullptr) continue;
    const FilterArgs args = filters::default_args(*spec);
    // Every row of the table has its 8-bit kernel.
    EXPECT_NE(row.handler8, nullptr) << row.id;
    Plane8T src = busy(24, 28), dst(24, 28);
    std::string error;
    // The rectangle lies inside the plane and starts off its corner, so kernels meet an origin
    // other than (0, 0).
    const bool ok = run_fast_kernel(row.id, src.view(), dst.view(), {2, 3, 22, 25}, args, *spec, &error);
    if (row.handler8 == nullptr) {
      EXPECT_FALSE(ok) << row.id;
      EXPECT_EQ(error, "no fast kernel for \"" + std::string(row.id) + "\"");
      EXPECT_FALSE(filters::has_kernel(row.id)) << row.id;
    } else {
      // A kernel may still refuse the defaults, as remove_object does below for want of a
      // selection, but then it has to say why.
      EXPECT_TRUE(ok || !error.empty()) << row.id;
    }
    testing::Plane16T s16(24, 28, 1000), d16(24, 28);
    // The string is reused, so an old 8-bit message must not be left to pass for a 16-bit one.
    error.clear();
    const bool ok16 = run_kernel16(row.id, s16.view(), d16.view(), {0, 0, 24, 28}, args, *spec, &error);
    if (row.handler16 == nullptr) {
      EXPECT_FALSE(ok16);
      EXPECT_EQ(error, "no 16-bit kernel for \"" + std::string(row.id) + "\"");
    }
  }
  for (const char* id : {"red_eye", "defringe"}) {
    Plane8T src = busy(8, 8), dst(8, 8, 1);
    std::string error;
    EXPECT_FALSE(run_fast_kernel(id, src.view(), dst.view(), {0, 0, 8, 8}, {}, *find_filter(id), &error)) << id;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(64, 1)) << id;
  }
  Plane8T src = busy(8, 8), dst(8, 8, 1);
  std::string error;
  EXPECT_FALSE(run_fast_kernel("remove_object", src.view(), dst.view(), {0, 0, 8, 8}, {}, *find_filter("remove_object"),
                               &error));
  EXPECT_EQ(error, "Remove Object needs the selection as the hole to fill");
}

}  // namespace
}  // namespace photodoc::fast

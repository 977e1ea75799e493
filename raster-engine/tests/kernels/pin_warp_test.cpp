/*
 * Tests an image warp steered by pins, each moving a source point p to a target point q. The
 * kernel works backwards: for an output pixel it finds the source position, so the tests ask where
 * a target came from. They go from the plain mapping, through the reader that turns filter
 * arguments into pins, to the lattice that speeds up the inversion. The mode selects the kind of
 * local transform: 0 rigid, 1 similarity and 2 affine.
 */
#include "raster-engine/kernels/pin_warp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/filters/pin_warp_args.h"
#include "raster-engine/kernels/remap.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using filters::FilterArgs;
using testing::Plane8T;

// Each pin is listed as px, py, qx, qy, the source point before the target.
PinWarpArgs pins(std::int32_t mode, std::initializer_list<Pin> list) {
  PinWarpArgs a;
  a.mode = mode;
  a.pins = list;
  return a;
}

TEST(PinWarp, unmoved_pins_copy_and_one_pin_translates_in_every_mode) {
  Plane8T src(30, 40), dst(30, 40);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  // Pins whose source and target coincide leave the picture byte for byte as it was, and so does
  // an empty pin list below.
  ASSERT_TRUE(pin_warp_u8(src.view(), dst.view(), {0, 0, 30, 40}, pins(0, {{5, 5, 5, 5}, {20, 9, 20, 9}}), nullptr));
  EXPECT_EQ(dst.pixels(), src.pixels());
  ASSERT_TRUE(pin_warp_u8(src.view(), dst.view(), {0, 0, 30, 40}, {}, nullptr));
  EXPECT_EQ(dst.pixels(), src.pixels());
  for (std::int32_t mode = 0; mode < 3; ++mode) {
    // The pin moves by (+3, -2), so the source of an output point lies at (-3, +2) from it. A
    // single pin carries no stretch or turn, which is why the modes must agree.
    const PinWarpArgs one = pins(mode, {{10, 10, 13, 8}});
    for (const auto& [x, y] : {std::pair{0.5, 0.5}, {20.5, 3.5}, {39.5, 29.5}}) {
      const MlsPoint s = pin_warp_source(one, x, y);
      EXPECT_NEAR(s.x, x - 3, 1e-9) << mode;
      EXPECT_NEAR(s.y, y + 2, 1e-9) << mode;
    }
  }
  std::string error;
  EXPECT_FALSE(pin_warp_u8(src.view(), dst.view(), {0, 0, 31, 40}, {}, &error));
  EXPECT_EQ(error, "pin warp: the filter rect is not inside the source plane");
}

TEST(PinWarp, targets_map_back_to_their_sources_and_modes_differ_in_scale) {
  const PinWarpArgs three = pins(2, {{10, 10, 12, 11}, {50, 12, 47, 15}, {30, 40, 33, 44}});
  // At a pin's target the inverse has to return that pin's source, because the mapping passes
  // through the pins themselves.
  for (const Pin& p : three.pins) {
    const MlsPoint s = pin_warp_source(three, p.qx, p.qy);
    EXPECT_NEAR(s.x, p.px, 1e-6);
    EXPECT_NEAR(s.y, p.py, 1e-6);
  }
  // Pins pulled apart horizontally: affine and similarity stretch, rigid
  // keeps lengths (the local linear part across).
  const auto stretch = [](std::int32_t mode) {
    // The outer pins go from 40 apart to 60 apart while the middle one stays. The affine map x *
    // 1.5 - 20 meets all three pins exactly, hence the factor 1.5 at any point.
    const PinWarpArgs apart = pins(mode, {{20, 30, 10, 30}, {60, 30, 70, 30}, {40, 60, 40, 60}});
    std::array<double, 4> linear{};
    mls_map(apart, false, 37, 33, &linear);
    // The first element is how much the mapped x grows for a step in x.
    return linear[0];
  };
  EXPECT_NEAR(stretch(2), 1.5, 1e-9);
  EXPECT_GT(stretch(1), 1.2);
  EXPECT_NEAR(stretch(0), 1.0, 0.05);
  // Inversion error stays small over the plane.
  double worst = 0;
  for (double y = 0.5; y < 60; y += 3)
    for (double x = 0.5; x < 70; x += 3) {
      double residual = 0;
      // The optional output reports how far the inversion is from a true solution, so the worst
      // value over the grid bounds the error.
      pin_warp_source(three, x, y, &residual);
      worst = std::max(worst, residual);
    }
  EXPECT_LT(worst, 0.05);
}

TEST(PinWarp, reader_takes_percentages_and_caps_the_pins) {
  // The lookup result is dereferenced at once, so the filter must be registered under this name.
  const filters::FilterSpec& spec = *filters::find_filter("pin_warp");
  FilterArgs args;
  // More pins are announced than the reader accepts. It keeps the first 64.
  args.values["pin_count"] = 70;
  for (int i = 0; i < 70; ++i) {
    const std::string stem = "pin" + std::to_string(i) + "_";
    args.values[stem + "px"] = 10;
    args.values[stem + "py"] = 50;
    // Only pin 0 gets a target, and only in x. A missing target coordinate takes the source value,
    // which leaves qy at 50.
    if (i == 0) args.values[stem + "qx"] = 20;
    if (i == 1) args.values[stem + "fixed"] = 1;
  }
  args.values["pin2_py"] = std::nan("");
  args.values["edge"] = 2;
  args.values["__background"] = 300;
  // Positions are percentages of a 200 by 100 plane: px 10 becomes 20, qx 20 becomes 40 and py 50
  // stays 50. The background 300 is limited to 255.
  const PinWarpArgs a = filters::pin_warp_args(spec, args, 200, 100);
  ASSERT_EQ(a.pins.size(), 64u);
  EXPECT_EQ(a.pins[0].px, 20);
  EXPECT_EQ(a.pins[0].qx, 40);
  EXPECT_EQ(a.pins[0].qy, 50);
  EXPECT_EQ(a.pins[2].py, 0);  // not a number reads 0
  EXPECT_EQ(a.edge, 2);
  EXPECT_EQ(a.background, 255);
  EXPECT_EQ(a.mode, 0);
  // The uniforms hold 24 pins, fewer than the 64 that were read, and all_pins is 0 here. Four
  // numbers follow each other per pin, so element 4 * 23 + 1 is py of the last one.
  const filters::PinWarpUniforms u = filters::pin_warp_uniforms(a);
  EXPECT_EQ(u.count, 24);
  EXPECT_EQ(u.all_pins, 0);
  EXPECT_EQ(u.pins[2], 40);
  EXPECT_EQ(u.pins[4 * 23 + 1], 50);

  // Transparent edges take the background where the warp pulls from outside.
  Plane8T src(20, 20, 90), dst(20, 20);
  // The pin moves from x = 10 to x = 15 on a 20 pixel plane, a shift of 5 to the right. Column 2
  // then reads from x = -2.5, outside the source, and column 15 from x = 10.5, inside it.
  FilterArgs shift;
  shift.values["pin_count"] = 1;
  shift.values["pin0_px"] = 50;
  shift.values["pin0_py"] = 50;
  shift.values["pin0_qx"] = 75;
  shift.values["edge"] = 2;
  shift.values["__background"] = 7;
  std::string error;
  ASSERT_TRUE(run_fast_kernel("pin_warp", src.view(), dst.view(), {0, 0, 20, 20}, shift, spec, &error)) << error;
  EXPECT_EQ(dst.at(10, 2), 7);
  EXPECT_EQ(dst.at(10, 15), 90);
}

// The kernel inverts on a lattice and interpolates. Against pin_warp_source
// at every pixel its sources stay within 5e-4 px per axis, so a bilinear
// sample moves by at most 255 * 1e-3, a quarter of a level: on the steepest
// picture (a 0/255 checkerboard) no byte moves by more than one.
TEST(PinWarp, lattice_sources_stay_within_a_fraction_of_a_level) {
  // Far pins bend the rect gently (interpolated cells); the one inside it
  // bends its surroundings faster (cells inverted pixel by pixel).
  struct Case {
    IRect rect;
    std::int32_t mode;
    std::vector<Pin> pins;
  } cases[] = {{{3, 5, 51, 85}, 0, {{-60, -40, -57, -41}, {200, -40, 200, -40}, {-60, 150, -60, 150},
                                    {200, 150, 198, 152}, {30, 20, 31, 20}}}};
  for (const Case& c : cases) {
    PinWarpArgs args;
    args.mode = c.mode;
    args.pins = c.pins;
    // The sources are prepared once for the rect and then read row by row as offsets.
    const PinWarpSources sources(args, c.rect);
    std::vector<float> dx(static_cast<std::size_t>(c.rect.width())), dy(dx.size());
    double worst = 0;
    bool interpolated = false;
    for (std::int32_t y = c.rect.top; y < c.rect.bottom; ++y) {
      sources.offsets(y, c.rect.left, c.rect.width(), dx.data(), dy.data());
      for (std::int32_t x = c.rect.left; x < c.rect.right; ++x) {
        float ex = 0, ey = 0;
        // The reference is taken at the pixel centre, hence the added halves.
        pin_warp_offset(args, x + 0.5f, y + 0.5f, &ex, &ey);
        const std::size_t j = static_cast<std::size_t>(x - c.rect.left);
        worst = std::max({worst, std::fabs(static_cast<double>(dx[j] - ex)), std::fabs(static_cast<double>(dy[j] - ey))});
        // Exact float comparison is intended. If no offset differed in any bit, each pixel could
        // have been inverted directly and the error bound would say nothing about interpolation.
        interpolated = interpolated || dx[j] != ex || dy[j] != ey;
      }
    }
    EXPECT_LE(worst, 5e-4) << "mode " << c.mode;
    EXPECT_TRUE(interpolated);  // the case reaches the lattice

    Plane8T src(c.rect.bottom + 2, c.rect.right + 2), ours(c.rect.height(), c.rect.width()),
        exact(c.rect.height(), c.rect.width());
    // The squares are 3 pixels wide: x = 2 gives 0 and x = 3 gives 255 in the first row.
    src.fill([](int y, int x) { return static_cast<std::uint8_t>(((x / 3 + y / 3) % 2) * 255); });
    ASSERT_TRUE(pin_warp_u8(src.view(), ours.view(), c.rect, args, nullptr));
    RemapField field;
    // The reference goes through the general remap with an inversion at each pixel, so the two
    // pictures differ only by how the offsets were found. The lambda refers to args, which
    // outlives the field.
    field.fn = [&args](float x, float y, float* fx, float* fy) { pin_warp_offset(args, x, y, fx, fy); };
    ASSERT_TRUE(remap_plane_u8(src.view(), exact.view(), c.rect, field, {}, nullptr));
    int moved = 0;
    for (std::size_t k = 0; k < ours.pixels().size(); ++k)
      moved = std::max(moved, std::abs(ours.pixels()[k] - exact.pixels()[k]));
    EXPECT_LE(moved, 1) << "mode " << c.mode;
  }
}

}  // namespace
}  // namespace photodoc::fast

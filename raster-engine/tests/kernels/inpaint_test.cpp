/*
 * Checks that holes in a plane are filled plausibly from their surroundings and that impossible
 * requests are refused. Most tests lay a mask of 255 over a ramp or pattern whose hidden samples
 * are known, run the kernel, and compare the filled area with the source. Mask and destination are
 * addressed from the corner of the filter rect, the source from its own corner. Results must not
 * depend on the band budget, which is shared state and is set back to 0.
 */
#include "raster-engine/kernels/inpaint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

// A horizontal ramp with a little texture; a filled hole should continue it.
Plane8T ramp(int rows, int cols) {
  // The texture adds 0 to 2, and at 60 columns the top value is 40 + 118 + 2 = 160, so the cast
  // does not wrap.
  Plane8T p(rows, cols);
  p.fill([](int y, int x) { return static_cast<std::uint8_t>(40 + 2 * x + (testing::busy_sample(y, x) % 3)); });
  return p;
}

std::vector<std::uint8_t> square_hole(int rows, int cols, int top, int left, int size) {
  std::vector<std::uint8_t> m(static_cast<std::size_t>(rows) * cols, 0);
  for (int y = top; y < top + size; ++y)
    for (int x = left; x < left + size; ++x) m[static_cast<std::size_t>(y) * cols + x] = 255;
  return m;
}

TEST(Inpaint, auto_picks_fast_marching_for_thin_holes_and_exemplars_for_wide_ones) {
  // Method 0 in the call below leaves the choice to the kernel, which reports it through used. A
  // square 4 wide has a hole_radius of 2, as a later test checks, and counts as thin.
  struct Case {
    int hole;
    int method;
  } cases[] = {{4, 1}, {20, 3}};
  for (const Case& c : cases) {
    Plane8T src = ramp(60, 60), dst(60, 60, 0);
    const auto mask = square_hole(60, 60, 20, 20, c.hole);
    const View8 s = src.view(), d = dst.view();
    int used = -1;
    std::string error;
    ASSERT_TRUE(inpaint(&s, &d, 1, {0, 0, 60, 60}, mask.data(), 60, 0, 9, 5, 64, &used, &error)) << error;
    EXPECT_EQ(used, c.method) << c.hole;
    // Known pixels stay; the hole follows the ramp.
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        if (mask[static_cast<std::size_t>(y) * 60 + x] == 0) {
          ASSERT_EQ(dst.at(y, x), src.at(y, x));
        } else {
          // The ramp climbs 2 a column, so 10 allows about five columns of error and 16 about
          // eight.
          EXPECT_NEAR(dst.at(y, x), src.at(y, x), c.method == 1 ? 10 : 16) << c.hole << " @" << y << "," << x;
        }
      }
  }
}

TEST(Inpaint, every_method_fills_a_hole_in_all_planes_alike) {
  for (int method : {1, 2, 3}) {
    // The sources are 40 x 50 but the rect is 30 x 30 at row 5, column 10: mask sample (10, 12)
    // stands for source sample (15, 22). Planes a and b hold the same samples, so their fills have
    // to be equal.
    Plane8T a = ramp(40, 50), b = ramp(40, 50), da(30, 30, 0), db(30, 30, 0);
    const auto mask = square_hole(30, 30, 10, 12, 8);
    const View8 sources[2] = {a.view(), b.view()}, destinations[2] = {da.view(), db.view()};
    std::string error;
    ASSERT_TRUE(inpaint(sources, destinations, 2, {5, 10, 35, 40}, mask.data(), 30, method, 7, 5, 16, nullptr, &error))
        << method << ": " << error;
    EXPECT_EQ(da.pixels(), db.pixels()) << method;
    for (int y = 10; y < 18; ++y)
      for (int x = 12; x < 20; ++x) EXPECT_NEAR(da.at(y, x), a.at(y + 5, x + 10), 12) << method;
  }
}

// Holes flush with the plane's edges, where the relaxation's rows and runs
// meet the work's border: a flat plane stays exactly flat, and ramps on both
// planes come back alike.
TEST(Inpaint, navier_stokes_fills_holes_on_the_plane_edges) {
  struct Hole {
    int top, left, rows, cols;
  };
  // The holes touch the left, right, top and bottom edge in turn, then a corner; the last spans
  // all 50 columns, so it can be filled only from above and below.
  const Hole holes[] = {{10, 0, 12, 9}, {10, 41, 12, 9}, {0, 10, 7, 20}, {33, 10, 7, 20}, {0, 0, 9, 9}, {15, 0, 6, 50}};
  for (const Hole& h : holes) {
    std::vector<std::uint8_t> mask(40 * 50, 0);
    for (int y = h.top; y < h.top + h.rows; ++y)
      for (int x = h.left; x < h.left + h.cols; ++x) mask[static_cast<std::size_t>(y) * 50 + x] = 255;
    Plane8T flat(40, 50), a = ramp(40, 50), b = ramp(40, 50), df(40, 50, 0), da(40, 50, 0), db(40, 50, 0);
    flat.fill([](int, int) { return std::uint8_t{100}; });
    std::string error;
    const View8 flat_source[1] = {flat.view()}, flat_out[1] = {df.view()};
    ASSERT_TRUE(inpaint_navier_stokes(flat_source, flat_out, 1, {0, 0, 40, 50}, mask.data(), 50, 5, &error)) << error;
    for (std::uint8_t v : df.pixels()) ASSERT_EQ(v, 100) << h.top << "," << h.left;
    const View8 sources[2] = {a.view(), b.view()}, destinations[2] = {da.view(), db.view()};
    ASSERT_TRUE(inpaint_navier_stokes(sources, destinations, 2, {0, 0, 40, 50}, mask.data(), 50, 5, &error)) << error;
    EXPECT_EQ(da.pixels(), db.pixels()) << h.top << "," << h.left;
    for (int y = h.top; y < h.top + h.rows; ++y)
      for (int x = h.left; x < h.left + h.cols; ++x) EXPECT_NEAR(da.at(y, x), a.at(y, x), 16) << y << "," << x;
  }
}

TEST(Inpaint, refusals_and_plain_copies) {
  // The 9s in the destination show that the plain copy really writes.
  Plane8T src = ramp(20, 20), dst(20, 20, 9);
  const View8 s = src.view(), d = dst.view();
  std::string error;
  // A mask below 128 everywhere changes nothing; so does no mask.
  std::vector<std::uint8_t> faint(400, 127);
  ASSERT_TRUE(inpaint(&s, &d, 1, {0, 0, 20, 20}, faint.data(), 20, 0, 9, 5, 64, nullptr, &error));
  EXPECT_EQ(dst.pixels(), src.pixels());
  // A hole over the whole plane has nothing to fill from.
  std::vector<std::uint8_t> all(400, 255);
  for (int method : {1, 2, 3}) {
    EXPECT_FALSE(inpaint(&s, &d, 1, {0, 0, 20, 20}, all.data(), 20, method, 9, 5, 64, nullptr, &error));
    EXPECT_EQ(error, "the selection leaves nothing to fill from: every pixel around the hole is inside it too");
  }
  // The mask still covers everything, so this message and the next show that plane count and mask
  // stride are checked before the hole is examined.
  EXPECT_FALSE(inpaint(&s, &d, 0, {0, 0, 20, 20}, all.data(), 20, 1, 9, 5, 64, nullptr, &error));
  EXPECT_EQ(error, "the inpainting kernel needs at least one plane");
  EXPECT_FALSE(inpaint(&s, &d, 1, {0, 0, 20, 20}, all.data(), 19, 1, 9, 5, 64, nullptr, &error));
  EXPECT_EQ(error, "the hole mask is narrower than the filter rect");
  // 21 rows exceed both planes, and the destination is reported first; only the roomy destination
  // brings out the source message. The mask has 400 samples where 21 x 20 needs 420, so both
  // refusals have to come before it is read.
  EXPECT_FALSE(inpaint(&s, &d, 1, {0, 0, 21, 20}, all.data(), 20, 1, 9, 5, 64, nullptr, &error));
  EXPECT_EQ(error, "the destination plane is smaller than the filter rect");
  Plane8T roomy(30, 30, 0);
  const View8 r = roomy.view();
  EXPECT_FALSE(inpaint(&s, &r, 1, {0, 0, 21, 20}, all.data(), 20, 1, 9, 5, 64, nullptr, &error));
  EXPECT_EQ(error, "the filter rect is not inside the source plane");
  EXPECT_EQ(hole_radius(nullptr, 4, 4, 4, &error), -1);
  EXPECT_EQ(error, "invalid hole mask");
  const auto hole = square_hole(20, 20, 5, 5, 4);
  EXPECT_NEAR(hole_radius(hole.data(), 20, 20, 20, nullptr), 2.0, 1e-9);
  // Margins shrink by quarters while the grown area passes 2^26 samples, never below 4.
  EXPECT_EQ(inpaint_margin({0, 0, 100, 100}, 10), 10);
  EXPECT_EQ(inpaint_margin({0, 0, 100, 100}, -3), 0);
  // The rect alone holds 10^8 samples, above 2^26 = 67108864, so no shrinking gets under the limit
  // and the floor of 4 is reached.
  EXPECT_EQ(inpaint_margin({0, 0, 10000, 10000}, 100), 4);
}

// Exemplar search ties go to the top-most, then left-most candidate,
// however the search is cut into bands.
TEST(Inpaint, exemplar_results_do_not_depend_on_the_band_split) {
  Plane8T src(80, 80);
  // Squares of 4 in two greys repeat every 8 samples, so many candidate patches match equally well
  // and the tie rule has to decide among them.
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(((x / 4 + y / 4) % 2) * 200 + 20); });
  const auto mask = square_hole(80, 80, 30, 30, 16);
  std::vector<std::uint8_t> first;
  for (int budget : {1, 3, 16}) {
    platform::set_band_budget(budget);
    Plane8T dst(80, 80, 0);
    const View8 s = src.view(), d = dst.view();
    ASSERT_TRUE(inpaint(&s, &d, 1, {0, 0, 80, 80}, mask.data(), 80, 3, 9, 5, 40, nullptr, nullptr));
    if (first.empty()) first = dst.pixels();
    EXPECT_EQ(dst.pixels(), first) << budget;
  }
  platform::set_band_budget(0);
  // A periodic checkerboard is continued exactly from the matching patches.
  Plane8T dst(80, 80, 0);
  const View8 s = src.view(), d = dst.view();
  ASSERT_TRUE(inpaint(&s, &d, 1, {0, 0, 80, 80}, mask.data(), 80, 3, 9, 5, 40, nullptr, nullptr));
  EXPECT_EQ(dst.pixels(), src.pixels());
}

}  // namespace
}  // namespace photodoc::fast

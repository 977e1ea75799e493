/*
 * Checks the kernels that soften and reshape coverage masks: a Gaussian blur for masks,
 * feathering, a fringe band along a selection edge, and a map from fringe pixels to solid ones.
 * The mask blur is held against a slow direct evaluation within one level, and against the general
 * blur byte for byte at the sigmas it hands over. The other kernels are held against shapes whose
 * answer follows from simple geometry. Refused calls are checked for their message as well as
 * their result.
 */
#include "raster-engine/kernels/mask_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster-engine/kernels/gaussian_blur.h"
#include "raster-engine/kernels/gaussian_plan.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

// The blur evaluated plainly in double precision with edges repeated.
std::vector<double> plain_blur(const Plane8T& src, const IRect& rect, double sigma) {
  // The weights are one-sided: entry 0 is the centre and entry k serves both +k and -k, so the
  // radius is one less than the count. EXPECT is used because ASSERT needs a void function; if no
  // weights came back, the radius would be -1 and each sum would stay 0.
  std::vector<float> w;
  EXPECT_TRUE(gaussian_weights(&w, sigma));
  const int r = static_cast<int>(w.size()) - 1;
  auto at = [&](int y, int x) { return static_cast<double>(src.at(std::clamp(y, 0, src.rows - 1), std::clamp(x, 0, src.cols - 1))); };
  std::vector<double> out;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      double sum = 0;
      // The 2D weight is the product of a row and a column weight. Nothing divides by the total,
      // so the two-sided weights have to add up to 1.
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) sum += w[static_cast<std::size_t>(std::abs(dy))] * w[static_cast<std::size_t>(std::abs(dx))] * at(y + dy, x + dx);
      out.push_back(sum);
    }
  return out;
}

TEST(GaussianBlurMask, follows_the_plain_gaussian_on_masks_and_busy_planes) {
  Plane8T mask(40, 50, 0);
  mask.fill([](int y, int x) { return static_cast<std::uint8_t>((y - 20) * (y - 20) + (x - 22) * (x - 22) < 150 ? 255 : 0); });
  mask.at(3, 45) = 90;
  Plane8T busy(40, 50);
  busy.fill([](int y, int x) { return testing::busy_sample(y, x, 5); });
  for (Plane8T* src : {&mask, &busy})
    for (double sigma : {0.6, 2.0, 4.5, 9.5})
      for (const IRect rect : {IRect{0, 0, 40, 50}, IRect{7, 9, 30, 41}}) {
        // The output has the size of the rect, and its (0, 0) holds the rect's top left pixel.
        Plane8T dst(rect.height(), rect.width(), 3);
        ASSERT_TRUE(gaussian_blur_mask_u8(src->view(), dst.view(), rect, sigma, nullptr));
        const std::vector<double> expected = plain_blur(*src, rect, sigma);
        int worst = 0;
        for (int y = 0; y < rect.height(); ++y)
          for (int x = 0; x < rect.width(); ++x)
            worst = std::max(worst, static_cast<int>(std::fabs(dst.at(y, x) - expected[static_cast<std::size_t>(y * rect.width() + x)]) + 0.5));
        // Adding 0.5 before the cast rounds each difference to the nearest integer, so an error of
        // 1.4 still passes as 1 while 1.5 becomes 2 and fails.
        EXPECT_LE(worst, 1) << sigma << " " << rect.top;
      }
}

TEST(GaussianBlurMask, flat_planes_stay_flat_and_a_sub_rect_reads_its_real_neighbours) {
  for (std::uint8_t v : {0, 255, 77}) {
    // The output starts at 1, which is none of the tested values, so a pixel left unwritten would
    // show.
    Plane8T flat(30, 33, v), dst(30, 33, 1);
    ASSERT_TRUE(gaussian_blur_mask_u8(flat.view(), dst.view(), {0, 0, 30, 33}, 3.0, nullptr));
    EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(30 * 33, v));
  }
  Plane8T src(36, 36);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  Plane8T whole(36, 36), part(10, 12);
  ASSERT_TRUE(gaussian_blur_mask_u8(src.view(), whole.view(), {0, 0, 36, 36}, 2.5, nullptr));
  // Pixel (0, 0) of the part is (20, 3) of the whole. The match must be exact, so pixels just
  // outside the rect have to be read from the source; repeating the rect's own edge would change
  // its outer rows and columns.
  ASSERT_TRUE(gaussian_blur_mask_u8(src.view(), part.view(), {20, 3, 30, 15}, 2.5, nullptr));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(part.at(y, x), whole.at(20 + y, 3 + x));
}

TEST(GaussianBlurMask, sigmas_it_does_not_handle_go_to_the_general_blur) {
  Plane8T src(24, 24);
  src.fill([](int y, int x) { return testing::busy_sample(y, x, 9); });
  // 10.0 marks the upper limit, since 9.5 is compared with the plain Gaussian above. From there
  // on, and at 0, the bytes must equal those of the general blur.
  for (double sigma : {0.0, 10.0, 14.0}) {
    Plane8T mine(24, 24), general(24, 24);
    ASSERT_TRUE(gaussian_blur_mask_u8(src.view(), mine.view(), {0, 0, 24, 24}, sigma, nullptr));
    ASSERT_TRUE(run_kernel_sigma(src.view(), general.view(), {0, 0, 24, 24}, sigma, nullptr));
    EXPECT_EQ(mine.pixels(), general.pixels()) << sigma;
  }
  Plane8T dst(24, 24);
  // Invalid sigmas must give the same result and the same text through either entry point, and the
  // text must not be empty.
  for (double sigma : {-1.0, std::nan("")}) {
    std::string mine, general;
    EXPECT_EQ(gaussian_blur_mask_u8(src.view(), dst.view(), {0, 0, 24, 24}, sigma, &mine),
              run_kernel_sigma(src.view(), dst.view(), {0, 0, 24, 24}, sigma, &general));
    EXPECT_EQ(mine, general);
    EXPECT_FALSE(mine.empty());
  }
  std::string error;
  // Rows and columns 24 to 29 of this rect lie beyond the 24 x 24 source.
  EXPECT_FALSE(gaussian_blur_mask_u8(src.view(), dst.view(), {20, 20, 30, 30}, 2.0, &error));
  EXPECT_EQ(error, "the filter rect is not inside the source plane");
}

TEST(FeatherCoverage, blurs_symmetrically_and_keeps_flat_planes) {
  Plane8 plane = Plane8::allocate(41, 41, 0);
  plane.fill_rect({15, 15, 26, 26}, 255);
  ASSERT_TRUE(feather_coverage(plane, 4.0, nullptr));
  // The square covers 15 to 25 in both directions, centred on 20, so pixels 15 and 25 are mirror
  // images and must agree exactly.
  EXPECT_EQ(plane.row(20)[15], plane.row(20)[25]);
  EXPECT_EQ(plane.row(15)[20], plane.row(25)[20]);
  EXPECT_NEAR(plane.row(20)[20], 177, 1);  // 255·(2Φ(5.5 / 4) − 1)²
  EXPECT_EQ(plane.row(0)[0], 0);
  for (double radius : {0.5, 1.5, 12.0}) {
    // With only 9 rows, the wide radius reaches past the top and bottom together, and repeated
    // edges must still give 201.
    Plane8 flat = Plane8::allocate(9, 70, 201);
    ASSERT_TRUE(feather_coverage(flat, radius, nullptr));
    EXPECT_EQ(flat.row(4)[69], 201) << radius;
    EXPECT_EQ(flat.row(0)[0], 201) << radius;
  }
  Plane8 untouched = Plane8::allocate(5, 5, 0);
  untouched.row(2)[2] = 255;
  // Radius 0 succeeds and changes nothing, whereas an empty plane is an error.
  ASSERT_TRUE(feather_coverage(untouched, 0, nullptr));
  EXPECT_EQ(untouched.row(2)[2], 255);
  Plane8 empty;
  std::string error;
  EXPECT_FALSE(feather_coverage(empty, 2, &error));
  EXPECT_EQ(error, "feather: empty coverage plane");
  EXPECT_EQ(feather_margin(0), 0);
  EXPECT_EQ(feather_margin(2), 9);
  EXPECT_EQ(feather_margin(10), kernel_radius_for(10));
  // The margin stops growing at radius 1000, so 5000 gets the same value.
  EXPECT_EQ(feather_margin(5000), kernel_radius_for(1000));
}

TEST(FringePlane, margins_levels_and_a_plane_without_edges) {
  const std::pair<std::int32_t, std::int32_t> margins[] = {{0, 0}, {-1, 0}, {1, 3}, {2, 3}, {10, 11}, {9, 11}, {64, 65}, {255, 257}};
  // Even widths need one pixel more than the width and odd widths two more, so 9 and 10 share a
  // margin of 11. Zero and negative widths need none.
  for (const auto& [width, margin] : margins) EXPECT_EQ(fringe_margin(width), margin) << width;
  // A half-plane edge: the levels inside, column by column away from it.
  struct Levels {
    std::int32_t width;
    std::vector<int> inside;
    int first_outside;  // even widths seed the outside edge pixels too
  };
  // Levels drop by 256 over the width when it is even, or over width + 1 when odd, and stop at 0.
  // Width 3 drops by 64: 255, 191, 127, 63, 0. Width 10 drops by 25.6, which gives 229 and then
  // 203 once fractions are cut.
  const Levels cases[] = {{1, {255, 127, 0}, 127}, {2, {255, 127, 0}, 255}, {3, {255, 191, 127, 63, 0}, 191},
                          {10, {255, 229, 203}, 255}};
  for (const Levels& c : cases) {
    Plane8 coverage = Plane8::allocate(3, 40, 0);
    coverage.fill_rect({0, 20, 3, 40}, 255);
    Plane8 band;
    ASSERT_TRUE(fringe_plane(coverage, c.width, band, nullptr));
    // Column 20 is the first covered one, so i counts away from the edge into the selection, and
    // column 19 is its first neighbour outside.
    for (std::size_t i = 0; i < c.inside.size(); ++i) EXPECT_EQ(band.row(1)[20 + i], c.inside[i]) << c.width;
    EXPECT_EQ(band.row(1)[19], c.first_outside) << c.width;
  }
  // The border of the plane is not an edge: full coverage succeeds with an empty band.
  Plane8 whole = Plane8::allocate(6, 6, 255);
  Plane8 band;
  ASSERT_TRUE(fringe_plane(whole, 4, band, nullptr));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(band.row(y)[x], 0);
  std::string error;
  EXPECT_FALSE(fringe_plane(Plane8{}, 3, band, &error));
  EXPECT_EQ(error, "fringe: bad arguments");
}

TEST(DefringeMap, points_fringe_pixels_at_their_nearest_core_pixel) {
  // A 9 x 9 opaque square with a soft ring, and one stray transparent pixel.
  constexpr int kSize = 17;
  Plane8T alpha(kSize, kSize, 0);
  // The ring at 60 is visible but not opaque, so depth is counted from the square's own border:
  // row 4 has depth 1, row 5 depth 2 and row 6 depth 3.
  alpha.fill([](int y, int x) {
    const bool square = y >= 4 && y < 13 && x >= 4 && x < 13;
    const bool ring = y >= 3 && y < 14 && x >= 3 && x < 14;
    return static_cast<std::uint8_t>(square ? 255 : ring ? 60 : 0);
  });
  std::vector<std::int32_t> indices;
  ASSERT_TRUE(defringe_map(alpha.samples.data(), kSize, kSize, alpha.stride, 2, indices, nullptr));
  ASSERT_EQ(indices.size(), static_cast<std::size_t>(kSize * kSize));
  // Core: depth above 2, so rows and columns 6..10.
  auto core = [](int y, int x) { return y >= 6 && y <= 10 && x >= 6 && x <= 10; };
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const std::int32_t index = indices[static_cast<std::size_t>(y * kSize + x)];
      // Transparent pixels and core pixels need no replacement colour, and -1 marks both. The ring
      // and the two outer layers of the square must each get an index.
      if (alpha.at(y, x) == 0 || core(y, x)) {
        EXPECT_EQ(index, -1) << y << "," << x;
        continue;
      }
      ASSERT_GE(index, 0) << y << "," << x;
      // Indices count pixels in rows of kSize, without the padding that the plane's stride may
      // add.
      const int ny = index / kSize, nx = index % kSize;
      EXPECT_TRUE(core(ny, nx));
      // The core is a filled square, so clamping each coordinate finds its nearest pixel. From (3,
      // 3) that is (6, 6), at a squared distance of 18.
      const int best_y = std::clamp(y, 6, 10), best_x = std::clamp(x, 6, 10);
      EXPECT_EQ((ny - y) * (ny - y) + (nx - x) * (nx - x), (best_y - y) * (best_y - y) + (best_x - x) * (best_x - x));
    }
  std::string error = "unchanged";
  // The centre of the square has depth 5, so no pixel is deeper than a width of 5. The call
  // returns false with an empty map but leaves the error text alone, unlike the null plane below,
  // which does report one.
  EXPECT_FALSE(defringe_map(alpha.samples.data(), kSize, kSize, alpha.stride, 5, indices, &error));
  EXPECT_EQ(error, "unchanged");
  EXPECT_TRUE(indices.empty());
  EXPECT_FALSE(defringe_map(nullptr, kSize, kSize, kSize, 1, indices, &error));
  EXPECT_EQ(error, "defringe: bad plane");
}

}  // namespace
}  // namespace photodoc::fast

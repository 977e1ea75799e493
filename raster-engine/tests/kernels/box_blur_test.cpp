/*
 * Checks the box blur against a slow reference that follows the definition literally, and the rect
 * average against means worked out by hand. The reference reads neighbours from the whole source,
 * with coordinates clamped to the plane, and writes them relative to the rect, which is the
 * contract the kernel has to meet. Further tests cover the copy at radius zero, independence from
 * the worker count, and refused radii.
 */
#include "raster-engine/kernels/box_blur.h"

#include <gtest/gtest.h>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

// The rounded mean of the clamped (2r + 1)² square, sample by sample.
Plane8T reference(const Plane8T& src, const IRect& rect, int r) {
  Plane8T out(rect.height(), rect.width());
  // At radius 30 the square has 61 * 61 = 3721 samples, so the sum stays below a million.
  const long n = static_cast<long>(2 * r + 1) * (2 * r + 1);
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      long sum = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          sum += src.at(std::clamp(y + dy, 0, src.rows - 1), std::clamp(x + dx, 0, src.cols - 1));
      // Adding n / 2 before dividing rounds to nearest. For radius 1, n is 9: a sum of 13 gives 17
      // / 9 = 1 and a sum of 14 gives 18 / 9 = 2.
      out.at(y - rect.top, x - rect.left) = static_cast<std::uint8_t>((sum + n / 2) / n);
    }
  return out;
}

TEST(Average, fills_the_rect_with_its_rounded_mean) {
  Plane8T src(6, 8);
  src.fill([](int y, int x) { return static_cast<std::uint8_t>((x + y) % 2 == 0 ? 0 : 255); });
  Plane8T out(4, 4, 3);
  // The 4 x 4 rect of the checkerboard holds eight 0s and eight 255s; 2040 / 16 = 127.5 rounds up
  // to 128.
  ASSERT_TRUE(average_u8(src.view(), out.view(), {1, 2, 5, 6}, nullptr));
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(16, 128));
  std::uint8_t value = 0;
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(y * 8 + x); });
  ASSERT_TRUE(average_value_u8(src.view(), {0, 0, 6, 8}, &value, nullptr));
  EXPECT_EQ(value, 24);  // (0 + ... + 47 + 24) / 48
  std::string error;
  EXPECT_FALSE(average_value_u8(View8{}, {0, 0, 1, 1}, &value, &error));
  EXPECT_EQ(error, "invalid plane view");
  // Seven rows are asked of a six-row plane; the rect is refused rather than trimmed.
  EXPECT_FALSE(average_value_u8(src.view(), {0, 0, 7, 8}, &value, &error));
  EXPECT_EQ(error, "the filter rect is not inside the source plane");
}

TEST(BoxBlur, equals_the_clamped_square_mean_inside_and_at_the_edges) {
  Plane8T src(37, 45);
  src.fill([](int y, int x) { return testing::busy_sample(y, x, 4); });
  // The whole plane, an inner rect and the bottom-left corner. Up to radius 7 the inner rect's
  // windows stay inside the plane but reach outside the rect, so a kernel clamping to the rect
  // would fail. Radius 30 spans 61 samples, more than either side of the plane.
  const IRect rects[] = {{0, 0, 37, 45}, {10, 12, 30, 33}, {30, 0, 37, 9}};
  for (int r : {1, 2, 7, 30})
    for (const IRect& rect : rects) {
      Plane8T out(rect.height(), rect.width());
      ASSERT_TRUE(box_blur_u8(src.view(), out.view(), rect, r, nullptr));
      EXPECT_EQ(out.pixels(), reference(src, rect, r).pixels()) << "radius " << r << " rect top " << rect.top;
    }
}

TEST(BoxBlur, radius_zero_copies_constants_stay_and_bands_do_not_matter) {
  Plane8T src(700, 300);
  src.fill([](int y, int x) { return testing::busy_sample(y, x, 6); });
  Plane8T copy(20, 30);
  ASSERT_TRUE(box_blur_u8(src.view(), copy.view(), {5, 7, 25, 37}, 0, nullptr));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(copy.at(y, x), src.at(y + 5, x + 7));
  Plane8T flat(40, 50, 131), out(40, 50);
  // The largest radius covers 1999 * 1999 samples, nearly all of them repeated edge samples; a
  // flat plane must still come back exactly.
  ASSERT_TRUE(box_blur_u8(flat.view(), out.view(), {0, 0, 40, 50}, 999, nullptr));
  EXPECT_EQ(out.pixels(), flat.pixels());

  Plane8T one(700, 300), many(700, 300);
  // One worker and sixteen must agree to the bit, so no rounding may depend on where a band
  // starts.
  set_worker_count(1);
  ASSERT_TRUE(box_blur_u8(src.view(), one.view(), {0, 0, 700, 300}, 21, nullptr));
  set_worker_count(16);
  ASSERT_TRUE(box_blur_u8(src.view(), many.view(), {0, 0, 700, 300}, 21, nullptr));
  set_worker_count(0);
  EXPECT_EQ(one.pixels(), many.pixels());
}

TEST(BoxBlur, radii_outside_zero_to_999_fail) {
  Plane8T src(4, 4), out(4, 4, 8);
  // The nearest refused values on either side of the accepted range.
  for (int r : {1000, -1}) {
    std::string error;
    EXPECT_FALSE(box_blur_u8(src.view(), out.view(), {0, 0, 4, 4}, r, &error));
    EXPECT_EQ(error, "the Box Blur radius must be 1…999 px");
  }
  // The fill of 8 survives, so the radius is checked before any output is written.
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(16, 8));
}

}  // namespace
}  // namespace photodoc::fast

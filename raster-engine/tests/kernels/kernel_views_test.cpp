/*
 * Checks the validation of plane views and filter rects. check_views looks first at the views
 * themselves, then at the rect against the source, then at the destination's size, and reports
 * only the first fault. Some cases combine faults to show that order.
 */
#include "raster-engine/kernels/kernel_views.h"

#include <gtest/gtest.h>

#include <string>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

TEST(KernelViews, check_views_reports_the_first_fault_in_order) {
  testing::Plane8T src(10, 20), dst(10, 20);
  const View8 s = src.view(), d = dst.view();
  View8 narrow_stride = d;
  // A stride of 19 for 20 columns would make neighbouring rows overlap.
  narrow_stride.stride = d.cols - 1;
  View8 short_dst = d;
  short_dst.rows = 4;
  View8 no_data = s;
  no_data.data = nullptr;
  struct Case {
    const char* name;
    View8 source, destination;
    IRect rect;
    const char* message;  // null: accepted
  } cases[] = {
      {"whole plane", s, d, {0, 0, 10, 20}, nullptr},
      {"bottom on the last row", s, d, {5, 0, 10, 20}, nullptr},
      {"source without data", no_data, d, {0, 0, 1, 1}, "invalid plane view"},
      {"destination stride below cols, before the rect", s, narrow_stride, {0, 0, 99, 99}, "invalid plane view"},
      {"empty rect", s, d, {3, 3, 3, 8}, "the filter rect is not inside the source plane"},
      {"bottom one past the plane", s, d, {0, 0, 11, 20}, "the filter rect is not inside the source plane"},
      {"negative left", s, d, {0, -1, 5, 5}, "the filter rect is not inside the source plane"},
      {"destination one row short", s, short_dst, {0, 0, 5, 20}, "the destination plane is smaller than the filter rect"},
  };
  for (const Case& c : cases) {
    // The starting text shows that success leaves the error string alone.
    std::string error = "untouched";
    const bool ok = check_views(c.source, c.destination, c.rect, &error);
    EXPECT_EQ(ok, c.message == nullptr) << c.name;
    EXPECT_EQ(error, c.message ? c.message : "untouched") << c.name;
  }
}

TEST(KernelViews, sixteen_bit_views_validate_alike) {
  testing::Plane16T src(4, 4), dst(2, 2);
  std::string error;
  // The destination needs only the size of the rect: {1, 1, 3, 3} is 2 x 2 and fits, {0, 0, 3, 3}
  // is 3 x 3 and does not.
  EXPECT_TRUE(check_views(src.view(), dst.view(), {1, 1, 3, 3}, &error));
  EXPECT_FALSE(check_views(src.view(), dst.view(), {0, 0, 3, 3}, &error));
  EXPECT_EQ(error, "the destination plane is smaller than the filter rect");
}

TEST(KernelViews, plane_reference_becomes_a_view_with_rows_and_cols_swapped_into_place) {
  testing::Plane8T plane(3, 7);
  const View8 v = to_view(plane.ref());
  EXPECT_EQ(v.rows, 3);
  EXPECT_EQ(v.cols, 7);
  EXPECT_EQ(v.stride, plane.stride);
  PlaneRef8 huge = plane.ref();
  // 2^40 is beyond 32 bits and its low 32 bits are zero, so plain narrowing would lose it; the
  // view has to come out invalid instead.
  huge.stride = std::int64_t{1} << 40;
  EXPECT_FALSE(to_view(huge).valid());
}

}  // namespace
}  // namespace photodoc::fast

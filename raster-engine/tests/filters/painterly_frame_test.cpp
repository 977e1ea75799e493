/*
 * Checks the helpers shared by the painterly filters: validation of plane sets, luminance
 * extraction, seeded value noise, and the float work planes with their Gaussian blur. Expected
 * values come from tiny planes that can be worked out by hand, or from comparing two calls that
 * must agree. Several tests reuse one output plane or error string across calls, so the order of
 * the statements matters.
 */
#include "raster-engine/filters/stylize_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "raster-engine/filters/work_planes.h"
#include "raster-engine/tests/float_test_planes.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::FloatPlane;
using testing::Plane8T;

// Rects are given by corners, so {2, 0, 2, 4} has no width. Nine planes also include one of the
// wrong size, yet the count is reported, which shows that it is checked first. Destination 1 is
// only 3 px wide: it fails for a 4 px rect and fits {0, 0, 3, 12} exactly.
TEST(PainterlyFrame, joint_plane_checks_come_in_order) {
  std::vector<Plane8T> src(9, Plane8T(10, 12, 5)), dst(9, Plane8T(10, 12));
  src[2] = Plane8T(11, 12, 5);
  dst[1] = Plane8T(3, 12);
  auto views = [](std::vector<Plane8T>& planes) {
    std::vector<View8> v;
    for (auto& p : planes) v.push_back(p.view());
    return v;
  };
  std::vector<View8> s = views(src), d = views(dst);
  struct Case {
    int count;
    IRect rect;
    bool use_bad_dst;
    const char* message;
  } cases[] = {
      {0, {0, 0, 4, 4}, false, "the joint filter needs 1\u20268 planes"},
      {9, {0, 0, 4, 4}, false, "the joint filter needs 1\u20268 planes"},
      {1, {2, 0, 2, 4}, false, "the filter rect is empty"},
      {1, {0, 0, 4, 13}, false, "the filter rect is not inside the source plane"},
      {3, {0, 0, 4, 4}, false, "the joint planes do not have the same size"},
      {2, {0, 0, 4, 4}, true, "the destination plane is smaller than the filter rect"},
      {2, {0, 0, 3, 12}, true, ""},
  };
  for (const Case& c : cases) {
    std::vector<View8> dd = d;
    // Replaces the narrow destination by a full-sized one, so that the other cases can fail only
    // for the reason they name.
    if (!c.use_bad_dst) dd[1] = dst[0].view();
    std::string error;
    // An empty message stands for success, so the return value has to be true exactly when no
    // sentence is expected.
    EXPECT_EQ(check_joint_planes(s.data(), dd.data(), c.count, c.rect, &error), *c.message == 0) << c.message;
    EXPECT_EQ(error, c.message);
  }
  std::string error;
  EXPECT_FALSE(check_joint_planes(nullptr, d.data(), 1, {0, 0, 1, 1}, &error));
  EXPECT_EQ(error, "invalid plane view");
  std::vector<View8> eight(s.begin(), s.begin() + 8);
  // Plane 2 is the odd-sized one; swapping it out leaves eight equal planes, the largest count
  // allowed. The same array then serves as source and destination, so working in place is
  // accepted.
  eight[2] = s[0];
  EXPECT_TRUE(check_joint_planes(eight.data(), eight.data(), 8, {0, 0, 10, 12}, nullptr));
}

TEST(PainterlyFrame, luminance_follows_the_space) {
  Plane8T r(2, 2, 255), g(2, 2, 0), b(2, 2, 0), w(2, 2, 255);
  const View8 red[3] = {r.view(), g.view(), b.view()};
  const View8 white[4] = {w.view(), w.view(), w.view(), g.view()};
  FloatPlane out(2, 2);
  ASSERT_TRUE(stylize_luma(red, 3, {0, 0, 2, 2}, StylizeSpace::Rgb, out.view(), nullptr));
  EXPECT_NEAR(out.at(1, 1), 0.30f, 1e-6f);
  ASSERT_TRUE(stylize_luma(white, 3, {0, 0, 2, 2}, StylizeSpace::Rgb, out.view(), nullptr));
  EXPECT_NEAR(out.at(0, 0), 1.0f, 1e-6f);
  // The fourth plane is 0, so the mean is 3/4. Weighting only the first three as RGB would have
  // given 1.
  ASSERT_TRUE(stylize_luma(white, 4, {0, 0, 2, 2}, StylizeSpace::Rgb, out.view(), nullptr));
  EXPECT_NEAR(out.at(0, 0), 0.75f, 1e-6f);  // four planes: the mean
  ASSERT_TRUE(stylize_luma(red, 3, {0, 0, 2, 2}, StylizeSpace::Generic, out.view(), nullptr));
  EXPECT_NEAR(out.at(0, 0), 1.0f / 3, 1e-6f);
  // In Lab the first plane alone is the lightness: 255 gives 1, and the two zero planes do not
  // pull it down.
  ASSERT_TRUE(stylize_luma(red, 3, {0, 0, 2, 2}, StylizeSpace::Lab, out.view(), nullptr));
  EXPECT_NEAR(out.at(0, 0), 1.0f, 1e-6f);
  std::string error;
  // The rect is three rows high, which also overruns the 2 x 2 sources, but the sentence names the
  // output plane.
  EXPECT_FALSE(stylize_luma(red, 3, {0, 0, 2, 3}, StylizeSpace::Rgb, out.view(), &error));
  EXPECT_EQ(error, "stylize_luma: the output plane does not match the rect");
  EXPECT_FALSE(stylize_luma(red, 0, {0, 0, 2, 2}, StylizeSpace::Rgb, out.view(), &error));
  EXPECT_EQ(error, "stylize_luma: no planes");
}

TEST(PainterlyFrame, value_noise_is_seeded_bounded_and_clamps_its_octaves) {
  // The octave count is held to 1 through 8, so 0 acts as 1 and 12 as 8. The last argument has a
  // floor of 0.5, which makes 0.1 equal to it.
  EXPECT_EQ(value_noise(0, 9, 3.5, 7.25, 4), value_noise(1, 9, 3.5, 7.25, 4));
  EXPECT_EQ(value_noise(12, 9, 3.5, 7.25, 4), value_noise(8, 9, 3.5, 7.25, 4));
  EXPECT_EQ(value_noise(3, 9, 3.5, 7.25, 0.1), value_noise(3, 9, 3.5, 7.25, 0.5));
  EXPECT_NE(value_noise(2, 9, 3.5, 7.25, 4), value_noise(2, 10, 3.5, 7.25, 4));
  double sum = 0;
  for (int i = 0; i < 2000; ++i) {
    const float v = value_noise(2, 77, i * 0.37, i * 0.11, 3);
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    // The same arguments must repeat the same value after other calls, so the noise may not depend
    // on state kept between calls.
    EXPECT_EQ(v, value_noise(2, 77, i * 0.37, i * 0.11, 3));
    sum += v;
  }
  EXPECT_NEAR(sum / 2000, 0.5, 0.08);
}

TEST(WorkPlanes, sizes_and_blur_borders) {
  OwnedPlaneF plane;
  std::string error;
  EXPECT_FALSE(make_work_plane(plane, 0, 5, &error, "Oil Paint"));
  EXPECT_EQ(error, "Oil Paint: empty plane");
  // 32768 x 32769 is one row more than 2^30 samples.
  EXPECT_FALSE(make_work_plane(plane, 32768, 32769, &error, "Cartoon"));
  EXPECT_EQ(error, "Cartoon: plane too large");
  ASSERT_TRUE(make_work_plane(plane, 7, 3, nullptr, "x"));
  // Rows are packed without padding, and a new plane starts at zero up to its last sample.
  EXPECT_EQ(plane.plane.stride, 7);
  EXPECT_EQ(plane.plane.row(2)[6], 0.0f);

  EXPECT_EQ(gauss_radius(0), 0);
  EXPECT_EQ(gauss_radius(std::nan("")), 0);
  // Infinity gives a radius of 1, not the largest one, which is why the blur below reaches just
  // one sample to either side.
  EXPECT_EQ(gauss_radius(std::numeric_limits<double>::infinity()), 1);
  EXPECT_EQ(gauss_radius(500), 801);
  EXPECT_EQ(gauss_radius(1.5), 7);

  // dst starts at -1, a value the source never holds, so a sample that was not written would show
  // up.
  FloatPlane src(9, 7), dst(9, 7, -1);
  src.fill([](int y, int x) { return testing::busy_sample(y, x) / 255.0f; });
  for (double sigma : {0.0, -2.0, std::nan("")}) {
    ASSERT_TRUE(gauss_blur_f(src.view(), sigma, dst.view(), 0, nullptr));
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(dst.at(y, x), src.at(y, x));
  }
  // An infinite sigma is a three-tap mean; a wide one on a small plane the
  // renormalised mean of what is in reach.
  ASSERT_TRUE(gauss_blur_f(src.view(), std::numeric_limits<double>::infinity(), dst.view(), 1, nullptr));
  float mean = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) mean += src.at(3 + dy, 4 + dx);
  EXPECT_NEAR(dst.at(3, 4), mean / 9, 1e-6f);
  // At the corner only 4 of the 9 samples exist; dividing by 4 rather than 9 keeps the brightness.
  float corner = (src.at(0, 0) + src.at(0, 1) + src.at(1, 0) + src.at(1, 1)) / 4;
  EXPECT_NEAR(dst.at(0, 0), corner, 1e-6f);
  // Constant stays constant at the borders; one worker and the pool agree;
  // in place gives what two planes give.
  FloatPlane flat(30, 20, 0.37f), flat_out(30, 20);
  ASSERT_TRUE(gauss_blur_f(flat.view(), 12, flat_out.view(), 0, nullptr));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_NEAR(flat_out.at(y, x), 0.37f, 1e-6f);
  FloatPlane big(80, 120), one(80, 120), pool(80, 120);
  big.fill([](int y, int x) { return testing::busy_sample(y, x, 4) / 255.0f; });
  ASSERT_TRUE(gauss_blur_f(big.view(), 2.5, one.view(), 1, nullptr));
  ASSERT_TRUE(gauss_blur_f(big.view(), 2.5, pool.view(), 0, nullptr));
  // Exact equality: the way rows are shared among workers may not change a single bit.
  EXPECT_EQ(one.samples, pool.samples);
  // This has to stay last among the calls on big, because it overwrites the source the other two
  // results were made from.
  ASSERT_TRUE(gauss_blur_f(big.view(), 2.5, big.view(), 0, nullptr));
  EXPECT_EQ(big.samples, pool.samples);
  // With one sample in reach, renormalising must give that sample back, however wide the kernel
  // is.
  FloatPlane one_pixel(1, 1, 0.8f);
  ASSERT_TRUE(gauss_blur_f(one_pixel.view(), 3, one_pixel.view(), 0, nullptr));
  EXPECT_NEAR(one_pixel.at(0, 0), 0.8f, 1e-7f);
  EXPECT_FALSE(gauss_blur_f(src.view(), 1, flat.view(), 0, &error));
  EXPECT_EQ(error, "gauss_blur_f: mismatched planes");
}

}  // namespace
}  // namespace photodoc::fast

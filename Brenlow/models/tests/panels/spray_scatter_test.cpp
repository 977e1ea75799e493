// The Spray palette's preview scatter: the generator's values, the stamp
// count, the disc, cone and fade rules, the stamp outlines and the
// seed-stable picture.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Brenlow/models/tool-options/WexoSprayScatter.h"

namespace brenlow {
namespace {

using S = WexoSprayScatter;

TEST(SprayScatter, seed_1_starts_with_the_known_values) {
  // The generator carries state from call to call, so the four expected values hold only when they
  // are drawn in this order from a fresh object.
  WexoSprayPreviewRandom random(1);
  const double expected[] = {0.9816849980032886, 0.5459533422983783, 0.8167623442311164, 0.07549210711405419};
  for (double e : expected) EXPECT_DOUBLE_EQ(random.next(), e);
  // The seed whose start state would be 0 starts from the fixed constant.
  WexoSprayPreviewRandom zero(0x3f681078cd61d75bLL);
  EXPECT_DOUBLE_EQ(zero.next(), 0.052790873358508184);
}

TEST(SprayScatter, counts_and_disc_size) {
  // Both ends of the density range are clamped: 1, 2.9 and NaN all give 8 stamps, while 100 and
  // 1000 both give 180. NaN needs its own row because ordinary comparisons with it are false.
  for (const auto& [density, n] : std::vector<std::pair<double, int>>{
           {20, 60}, {1, 8}, {100, 180}, {2.9, 8}, {std::nan(""), 8}, {1000, 180}}) {
    EXPECT_EQ(S::count(density), n) << density;
  }
  S::Settings s;
  // The disc radius is half the height less 3. Height 11 leaves 2.5 and draws the default 60
  // stamps, while height 10 would leave 2 and gives an empty list.
  EXPECT_TRUE(S::stamps(s, 200, 10).empty());
  const std::vector<WexoSprayStamp> small = S::stamps(s, 200, 11);
  ASSERT_EQ(small.size(), 60u);
  for (const WexoSprayStamp& st : small) EXPECT_LE(std::hypot(st.x - 100, st.y - 5.5), 2.5 + 1e-9);
}

TEST(SprayScatter, direction_fade_and_radius_rules) {
  S::Settings s;
  s.direction = "right";
  s.spread = 90;
  s.density = 100;
  // Angles are taken from the preview's centre, (107, 27) for 214 x 54. A spread of 90 degrees
  // means at most 45 to either side of the direction, hence pi / 4.
  for (const WexoSprayStamp& st : S::stamps(s, 214, 54)) {
    EXPECT_LE(std::fabs(std::atan2(st.y - 27, st.x - 107)), std::numbers::pi / 4 + 1e-9);
  }
  s.spread = 0;
  for (const WexoSprayStamp& st : S::stamps(s, 214, 54)) {
    // A spread of 0 still leaves a cone one degree wide, half a degree (pi / 360) to either side.
    EXPECT_LE(std::fabs(std::atan2(st.y - 27, st.x - 107)), std::numbers::pi / 360 + 1e-9);
  }

  S::Settings fade;
  fade.edge_fade = 1;
  const double R = 54 * 0.5 - 3;
  for (const WexoSprayStamp& st : S::stamps(fade, 214, 54)) {
    const double d = std::hypot(st.x - 107, st.y - 27);
    // With R = 24, a stamp 12 from the centre gets alpha 0.5. One at 23.5 would get about 0.02, so
    // the floor of 0.05 applies.
    EXPECT_NEAR(st.alpha, std::max(1 - d / R, 0.05), 1e-9);
  }

  S::Settings big;
  big.size = 20;
  big.dot_size = 30;
  // The dot radius is capped at half the disc radius, here 12. The tiny settings below reach the
  // same cap with a dot size of 1, so the cap does not depend on a large dot size alone.
  EXPECT_DOUBLE_EQ(S::stamps(big, 214, 54)[0].radius, R * 0.5);
  S::Settings tiny;
  tiny.size = 1;
  tiny.dot_size = 1;
  EXPECT_DOUBLE_EQ(S::stamps(tiny, 214, 54)[0].radius, R * 0.5);
}

TEST(SprayScatter, the_shape_alone_moves_no_stamp_and_the_seed_changes_the_picture) {
  S::Settings circle;
  circle.seed = 42;
  S::Settings star = circle;
  star.shape = "star";
  const std::vector<WexoSprayStamp> a = S::stamps(circle, 214, 54), b = S::stamps(star, 214, 54);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].y, b[i].y);
  }
  const std::vector<WexoSprayStamp> again = S::stamps(circle, 214, 54);
  // Index 7 exists at any density, since a drawn preview has at least 8 stamps.
  EXPECT_EQ(again[7].x, a[7].x);
  S::Settings other = circle;
  other.seed = 43;
  EXPECT_NE(S::stamps(other, 214, 54)[0].x, a[0].x);
  // Random rotation draws one more value per stamp.
  star.rotate = "random";
  // Stamp 1 is compared because the extra value drawn for stamp 0 shifts what the next stamp
  // receives.
  EXPECT_NE(S::stamps(star, 214, 54)[1].x, a[1].x);
}

TEST(SprayScatter, stamp_outlines) {
  // A circle has no polygon, so its outline is empty and has no first vertex to read.
  EXPECT_TRUE(S::outline("circle", 0, 0, 1, 30).empty());
  struct Case {
    const char* shape;
    std::size_t vertices;
    skiabridge::WexoPoint first;
  };
  // The square's first corner lies 4 from the centre on the diagonal, about 2.83 along each axis.
  const double h = std::sqrt(0.5) * 4;
  for (const Case& c : {Case{"square", 4, {10 + h, 10 + h}}, Case{"diamond", 4, {14, 10}}, Case{"triangle", 3, {10, 6}},
                        Case{"hexagon", 6, {14, 10}}, Case{"star", 10, {10, 6}}, Case{"cross", 12, {10 - 1.36, 6}},
                        Case{"blob", 4, {10 + h, 10 + h}}}) {
    const std::vector<skiabridge::WexoPoint> o = S::outline(c.shape, 10, 10, 4, 0);
    ASSERT_EQ(o.size(), c.vertices) << c.shape;
    EXPECT_NEAR(o[0].x, c.first.x, 1e-9) << c.shape;
    EXPECT_NEAR(o[0].y, c.first.y, 1e-9) << c.shape;
  }
  // Quarter-turning the diamond moves its first vertex from (4, 0) to (0, 4), so positive angles
  // turn from +x towards +y.
  const std::vector<skiabridge::WexoPoint> turned = S::outline("diamond", 0, 0, 4, 90);
  EXPECT_NEAR(turned[0].x, 0, 1e-9);
  EXPECT_NEAR(turned[0].y, 4, 1e-9);
  // Star vertices alternate between the outer radius and 0.45 of it. Vertex 1 is an inner one, 36
  // degrees on from the tip at -90, so its radius is 1.8 and its angle -54.
  EXPECT_NEAR(S::outline("star", 0, 0, 4, 0)[1].x, 0.45 * 4 * std::cos(-54 * std::numbers::pi / 180), 1e-9);
}

}  // namespace
}  // namespace brenlow

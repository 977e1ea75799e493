/*
 * Checks the grey and colour guided filters on float planes, mostly by comparing two calls that
 * must agree rather than against stored numbers. Degenerate guides are compared with box_mean
 * applied twice, aliasing with separate copies, subsampling with an equivalent setting, and
 * threaded runs with a single-threaded one. Most of these comparisons are bit-exact. The last test
 * feeds one broken argument at a time and expects both the message and an untouched destination.
 * GuidedOptions is filled by position throughout: radius, eps, subsample, thread count.
 */
#include "raster-engine/filters/guided_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "raster-engine/filters/float_planes.h"
#include "raster-engine/tests/float_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::FloatPlane;

// Mixes a step of 0.5 just past the middle column, a smooth ripple of at most 0.3 and a fine
// pattern from 0 to 0.04, so that the guide has edges, slopes and detail. The salt moves the
// ripple and the pattern, giving different planes of one size.
FloatPlane textured(int w, int h, int salt) {
  FloatPlane p(w, h);
  p.fill([salt, w](int y, int x) {
    const float edge = x > w / 2 ? 0.6f : 0.1f;
    return edge + 0.3f * std::sin(0.21f * x + salt) * std::cos(0.17f * y - salt) + 0.01f * ((x * 7 + y * 3 + salt) % 5);
  });
  return p;
}

TEST(GuidedFilter, a_constant_plane_stays_constant_on_both_roads) {
  FloatPlane flat(41, 29, 0.375f), guide = textured(41, 29, 1), out(41, 29);
  for (int subsample : {1, 3}) {
    // The flat plane serves first as its own guide, then under a textured one. With a constant
    // input there is nothing to correlate with the guide, so the result is the constant either
    // way, within float rounding.
    for (FloatPlane* g : {&flat, &guide}) {
      const GuidedOptions o{4, 1e-3, subsample, 0};
      ASSERT_TRUE(guided_filter(g->view(), flat.view(), o, out.view(), nullptr));
      for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 41; ++x) ASSERT_NEAR(out.at(y, x), 0.375f, 1e-5) << subsample << " " << y << "," << x;
    }
  }
}

// With no variance in the guide and eps 0 the slope would be 0 / 0; it has to come out as 0. What
// remains is the local mean of the input, averaged once more over the windows, which is exactly
// box_mean applied twice.
TEST(GuidedFilter, a_constant_guide_with_zero_eps_gives_the_input_box_filtered_twice) {
  FloatPlane guide(30, 20, 0.5f), input = textured(30, 20, 2), out(30, 20), once(30, 20), twice(30, 20);
  ASSERT_TRUE(guided_filter(guide.view(), input.view(), {3, 0, 1, 0}, out.view(), nullptr));
  ASSERT_TRUE(box_mean(input.view(), 3, once.view(), 0, nullptr));
  ASSERT_TRUE(box_mean(once.view(), 3, twice.view(), 0, nullptr));
  EXPECT_EQ(out.samples, twice.samples);

  // Three identical colour channels make the covariance singular for eps 0.
  const ConstPlaneF channels[3] = {guide.view(), guide.view(), guide.view()};
  FloatPlane colour(30, 20);
  // The colour path has to fall back to zero slopes in the same way and reach the very same floats
  // as the grey one.
  ASSERT_TRUE(guided_filter_color(channels, input.view(), {3, 0, 1, 0}, colour.view(), nullptr));
  EXPECT_EQ(colour.samples, twice.samples);
}

TEST(GuidedFilter, the_same_plane_as_guide_and_input_equals_two_identical_planes) {
  // The copy has equal samples at another address, so any shortcut taken when guide and input are
  // one plane must not alter a single bit.
  FloatPlane p = textured(50, 37, 3), copy = p, a(50, 37), b(50, 37);
  for (int subsample : {1, 2}) {
    const GuidedOptions o{5, 0.01, subsample, 0};
    ASSERT_TRUE(guided_filter(p.view(), p.view(), o, a.view(), nullptr));
    ASSERT_TRUE(guided_filter(p.view(), copy.view(), o, b.view(), nullptr));
    EXPECT_EQ(a.samples, b.samples) << subsample;
  }
  // The destination may be the guide itself.
  ASSERT_TRUE(guided_filter(p.view(), p.view(), {5, 0.01, 1, 0}, p.view(), nullptr));
  // p has just been overwritten by its own result, so the reference is computed from the untouched
  // copy.
  ASSERT_TRUE(guided_filter(copy.view(), copy.view(), {5, 0.01, 1, 0}, b.view(), nullptr));
  EXPECT_EQ(p.samples, b.samples);
}

TEST(GuidedFilter, subsampling_sizes_and_radii_follow_the_grid) {
  FloatPlane guide = textured(23, 17, 4), input = textured(23, 17, 5), a(23, 17), b(23, 17);
  // A subsample above the smaller side acts as that side.
  ASSERT_TRUE(guided_filter(guide.view(), input.view(), {6, 0.02, 1000, 0}, a.view(), nullptr));
  // The plane is 23x17, so 17 is the largest subsample that can take effect.
  ASSERT_TRUE(guided_filter(guide.view(), input.view(), {6, 0.02, 17, 0}, b.view(), nullptr));
  EXPECT_EQ(a.samples, b.samples);
  // Subsample 4 turns radius 2 and radius 7 alike into a radius of 1.
  ASSERT_TRUE(guided_filter(guide.view(), input.view(), {2, 0.02, 4, 0}, a.view(), nullptr));
  // In whole numbers 2 / 4 is 0 and 7 / 4 is 1; the zero is raised to 1, so both calls do the same
  // work.
  ASSERT_TRUE(guided_filter(guide.view(), input.view(), {7, 0.02, 4, 0}, b.view(), nullptr));
  EXPECT_EQ(a.samples, b.samples);
}

TEST(GuidedFilter, any_thread_count_gives_the_same_floats) {
  FloatPlane guide = textured(333, 150, 6), input = textured(333, 150, 7), one(333, 150), many(333, 150);
  for (int subsample : {1, 3}) {
    ASSERT_TRUE(guided_filter(guide.view(), input.view(), {8, 0.01, subsample, 1}, one.view(), nullptr));
    ASSERT_TRUE(guided_filter(guide.view(), input.view(), {8, 0.01, subsample, 16}, many.view(), nullptr));
    EXPECT_EQ(one.samples, many.samples);
    // The single-thread result serves as a third channel, which gives the colour filter three
    // different guides without another texture.
    const ConstPlaneF channels[3] = {guide.view(), input.view(), one.view()};
    ASSERT_TRUE(guided_filter_color(channels, input.view(), {8, 0.01, subsample, 1}, many.view(), nullptr));
    FloatPlane again(333, 150);
    ASSERT_TRUE(guided_filter_color(channels, input.view(), {8, 0.01, subsample, 16}, again.view(), nullptr));
    EXPECT_EQ(many.samples, again.samples);
  }
}

TEST(GuidedFilter, refusals_name_the_first_problem) {
  FloatPlane p(8, 8), q(8, 8), narrow(7, 8);
  const ConstPlaneF three[3] = {p.view(), p.view(), p.view()};
  // The middle plane is the narrow one, so checking the first guide alone would not find it.
  const ConstPlaneF bad[3] = {p.view(), narrow.view(), p.view()};
  // Each call keeps the remaining arguments valid where it can. The first case breaks two rules,
  // as an empty guide also differs in size from the input, and so fixes which message wins.
  struct Case {
    const char* expected;
    std::function<bool(std::string*)> call;
  } cases[] = {
      {"guided_filter: invalid guide or input plane",
       [&](std::string* e) { return guided_filter(PlaneF{}, p.view(), {1, 0, 1, 0}, q.view(), e); }},
      {"guided_filter: guide and input must have the same size",
       [&](std::string* e) { return guided_filter(narrow.view(), p.view(), {1, 0, 1, 0}, q.view(), e); }},
      {"guided_filter: destination must have the input's size",
       [&](std::string* e) { return guided_filter(p.view(), p.view(), {1, 0, 1, 0}, narrow.view(), e); }},
      {"guided_filter: negative radius",
       [&](std::string* e) { return guided_filter(p.view(), p.view(), {-1, 0, 1, 0}, q.view(), e); }},
      {"guided_filter: negative eps",
       [&](std::string* e) { return guided_filter(p.view(), p.view(), {1, -0.5, 1, 0}, q.view(), e); }},
      {"guided_filter: subsample must be >= 1",
       [&](std::string* e) { return guided_filter(p.view(), p.view(), {1, 0, 0, 0}, q.view(), e); }},
      {"guided_filter_color: no guide",
       [&](std::string* e) { return guided_filter_color(nullptr, p.view(), {1, 0, 1, 0}, q.view(), e); }},
      {"guided_filter_color: the three guide planes must have the input's size",
       [&](std::string* e) { return guided_filter_color(bad, p.view(), {1, 0, 1, 0}, q.view(), e); }},
      {"guided_filter_color: invalid input plane",
       [&](std::string* e) {
         // Size and stride are plausible but the data pointer is null, so the plane must be
         // refused for its missing samples.
         return guided_filter_color(three, ConstPlaneF(nullptr, 8, 8, 8), {1, 0, 1, 0}, q.view(), e);
       }},
      {"guided_filter_color: destination must have the input's size",
       [&](std::string* e) { return guided_filter_color(three, p.view(), {1, 0, 1, 0}, narrow.view(), e); }},
      {"guided_filter_color: invalid radius, eps or subsample",
       [&](std::string* e) { return guided_filter_color(three, p.view(), {1, 0, 0, 0}, q.view(), e); }},
  };
  for (const Case& c : cases) {
    // The destination is reset to 9 before each case, so a write made before the arguments were
    // checked would show at (3, 3).
    q.fill([](int, int) { return 9.0f; });
    std::string error;
    EXPECT_FALSE(c.call(&error)) << c.expected;
    EXPECT_EQ(error, c.expected);
    EXPECT_EQ(q.at(3, 3), 9.0f) << "the destination was written: " << c.expected;
  }
}

}  // namespace
}  // namespace photodoc::fast

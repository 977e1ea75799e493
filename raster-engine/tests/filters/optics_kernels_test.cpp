/*
 * Checks the horizon detector, the phase-correlation shift estimator and the focus-stacking
 * kernels on synthetic planes whose right answer is known beforehand. horizon, texture and shifted
 * build the inputs: an edge at a set tilt, repeatable seeded detail, and a copy moved by a set
 * number of pixels. The tests hand views of those planes to the kernels, so the owning planes have
 * to outlive the calls. The refusal tests compare whole error sentences, which fixes the wording
 * and, where an input breaks more than one rule, the order of the checks.
 */
#include "raster-engine/filters/optics_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "raster-engine/tests/float_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::FloatPlane;

constexpr double kTestPi = 3.14159265358979323846;

// A light sky over dark ground split by a straight edge through the centre,
// turned `degrees` clockwise on screen (y grows downwards), antialiased.
FloatPlane horizon(int w, int h, double degrees, bool vertical = false) {
  FloatPlane p(w, h);
  const double t = std::tan(degrees * kTestPi / 180.0);
  p.fill([&](int y, int x) {
    // Signed distance to the edge, sampled 4 x 4 within the pixel.
    int inside = 0;
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        // Sample positions relative to the plane centre, at 1/8, 3/8, 5/8 and 7/8 of the pixel on
        // both axes. On a plane 400 px wide, pixel 200 has its first sample at sx = 0.125.
        const double sx = x + (i + 0.5) / 4 - w / 2.0, sy = y + (j + 0.5) / 4 - h / 2.0;
        // The light side lies above the edge, or left of a vertical one. With y growing downwards
        // a positive t lowers the edge towards the right, which is clockwise; turning a vertical
        // edge the same way moves its lower end left, hence the minus sign.
        inside += vertical ? (sx < -t * sy ? 1 : 0) : (sy < t * sx ? 1 : 0);
      }
    // All 16 samples inside give 0.8, none gives 0.2, and a pixel cut in half (8 of 16) gives 0.5.
    return static_cast<float>(0.2 + 0.6 * inside / 16.0);
  });
  return p;
}

// Deterministic texture with detail at every scale.
FloatPlane texture(int w, int h, std::uint32_t seed = 7) {
  FloatPlane p(w, h);
  std::uint32_t s = seed;
  p.fill([&](int y, int x) {
    // Unsigned arithmetic wraps modulo 2^32 by definition, so a seed repeats the same sequence.
    // The state advances once per call, so a sample depends on the order in which fill visits the
    // pixels as well as on x and y.
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly; dividing by 2^24 gives a
    // value in [0, 1). The sum returned below therefore stays between about 0.1 and 0.9.
    const float noise = static_cast<float>(s >> 8) / 16777216.0f;
    return 0.35f + 0.25f * std::sin(0.11f * x + 0.07f * y) * std::cos(0.05f * y) + 0.3f * noise;
  });
  return p;
}

// Moves the content right by dx and down by dy; what leaves on one side comes back on the opposite
// one. No sample is lost, so the copy is an exact circular shift and no new border content
// disturbs the correlation.
FloatPlane shifted(const FloatPlane& src, int dx, int dy) {
  FloatPlane p(src.width, src.height);
  p.fill([&](int y, int x) {
    // % keeps the sign of its left operand, so a second addition and remainder bring the index
    // into range. With width 96, x = 2 and dx = 5, -3 % 96 is -3, plus 96 is 93, and 93 % 96 stays
    // 93.
    const int sx = ((x - dx) % src.width + src.width) % src.width;
    const int sy = ((y - dy) % src.height + src.height) % src.height;
    return src.at(sy, sx);
  });
  return p;
}

TEST(HorizonAngle, refuses_bad_planes_and_options_in_order) {
  // One buffer serves two views, 14910 and 14900 px wide, both with a stride of 14910. The wider
  // one needs 9001 x 29837 = 268,562,837 cells against 2^28 = 268,435,456. Both calls pass a
  // workSize of 0, because a reduced plane would have a shorter distance range and stay far from
  // the limit.
  std::vector<float> big(static_cast<std::size_t>(14910) * 8, 0.5f);
  FloatPlane small(7, 8), ok(16, 16);
  struct Case {
    ConstPlaneF plane;
    HorizonOptions options;
    const char* sentence;
  } cases[] = {
      {ConstPlaneF(), {}, "estimate_horizon_angle: empty plane"},
      {ConstPlaneF(ok.samples.data(), 16, 16, 15), {}, "estimate_horizon_angle: empty plane"},
      {small.view(), {}, "estimate_horizon_angle: the plane is smaller than 8 x 8 px"},
      {ok.view(), {0, 0.1, 3, 0.9, 1024}, "estimate_horizon_angle: maxAngleDeg must be in (0, 45]"},
      {ok.view(), {45.5, 0.1, 3, 0.9, 1024}, "estimate_horizon_angle: maxAngleDeg must be in (0, 45]"},
      {ok.view(), {15, 0.009, 3, 0.9, 1024}, "estimate_horizon_angle: stepDeg must be in [0.01, 5]"},
      {ok.view(), {15, 5.5, 3, 0.9, 1024}, "estimate_horizon_angle: stepDeg must be in [0.01, 5]"},
      {ok.view(), {15, 0.1, 3, 1.0, 1024}, "estimate_horizon_angle: edgeQuantile must be in [0, 1)"},
      {ok.view(), {15, 0.1, 3, -0.1, 1024}, "estimate_horizon_angle: edgeQuantile must be in [0, 1)"},
      {ok.view(), {0.04, 0.1, 3, 0.9, 1024}, "estimate_horizon_angle: the angle search has fewer than 3 bins"},
      // 9001 angle bins x 29837 distance bins is just above 2^28 cells.
      {ConstPlaneF(big.data(), 14910, 8, 14910), {45, 0.01, 3, 0.9, 0},
       "estimate_horizon_angle: the accumulator would be larger than 1 GB (lower workSize or raise stepDeg)"},
  };
  for (const Case& c : cases) {
    HorizonResult r;
    // Preset to a hit, so that the check below proves that a refusal resets the result instead of
    // leaving it as it came in.
    r.found = 1;
    std::string error;
    EXPECT_FALSE(estimate_horizon_angle(c.plane, c.options, r, &error)) << c.sentence;
    EXPECT_EQ(error, c.sentence);
    EXPECT_EQ(r.found, 0);
    EXPECT_EQ(r.factor, 1);
  }
  // One cell fewer in distance passes the limit (and finds nothing on a flat plane).
  HorizonResult r;
  EXPECT_TRUE(estimate_horizon_angle(ConstPlaneF(big.data(), 14900, 8, 14910), {45, 0.01, 3, 0.9, 0}, r, nullptr));
  EXPECT_EQ(r.found, 0);
}

TEST(HorizonAngle, finds_tilted_horizons_and_verticals) {
  struct Case {
    double degrees;
    bool vertical;
  } cases[] = {{2, false}, {-2, false}, {0.5, false}, {-7, false}, {11.3, false}, {3, true}, {-6.5, true}, {1.2, true}};
  for (const Case& c : cases) {
    FloatPlane p = horizon(400, 400, c.degrees, c.vertical);
    HorizonResult r;
    ASSERT_TRUE(estimate_horizon_angle(p.view(), {}, r, nullptr));
    ASSERT_EQ(r.found, 1) << c.degrees;
    // Clockwise is positive for both kinds of edge, so one signed comparison serves both, and the
    // vertical flag alone tells them apart.
    EXPECT_NEAR(r.angleDeg, c.degrees, 0.1) << c.degrees << (c.vertical ? " vertical" : "");
    EXPECT_EQ(r.vertical, c.vertical ? 1 : 0) << c.degrees;
    EXPECT_GT(r.confidence, 0.25) << c.degrees;
    EXPECT_GT(r.votes, 0u);
    EXPECT_EQ(r.factor, 1);
  }
}

TEST(HorizonAngle, reduces_large_planes_and_finds_nothing_on_flat_ones) {
  FloatPlane p = horizon(2100, 300, 4);
  HorizonResult r;
  ASSERT_TRUE(estimate_horizon_angle(p.view(), {15, 0.1, 3, 0.9, 1024}, r, nullptr));
  EXPECT_EQ(r.factor, 3);  // ceil(2100 / 1024)
  // The angle survives the reduction because dividing both axes by the same factor leaves the
  // slope of the edge unchanged.
  EXPECT_NEAR(r.angleDeg, 4, 0.1);
  // Reducing by 3 would leave a side of 5 px: no reduction.
  FloatPlane thin = horizon(3000, 16, 1);
  ASSERT_TRUE(estimate_horizon_angle(thin.view(), {15, 0.1, 3, 0.9, 1024}, r, nullptr));
  EXPECT_EQ(r.factor, 1);

  // 8 x 8 is the smallest size accepted. Finding no edge is a success with found at 0, not an
  // error. The reused r still holds the previous result, so the call has to overwrite it.
  FloatPlane flat(8, 8, 0.4f);
  ASSERT_TRUE(estimate_horizon_angle(flat.view(), {}, r, nullptr));
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(r.votes, 0u);
  // A tilt beyond the search range is clamped to it.
  FloatPlane steep = horizon(400, 300, 9);
  ASSERT_TRUE(estimate_horizon_angle(steep.view(), {5, 0.1, 3, 0.9, 1024}, r, nullptr));
  // Whether a 9 degree edge counts as found in a 5 degree search is left open; only the bound on a
  // reported angle is fixed.
  if (r.found) EXPECT_LE(std::fabs(r.angleDeg), 5.0);
}

TEST(PhaseCorrelation, refuses_bad_planes) {
  // b is one row taller than a, and tiny has a side of 3 px, one below the minimum. The second
  // case describes 16 px rows with a stride of 4, which is reported as an empty plane.
  FloatPlane a(16, 16), b(16, 17), tiny(3, 8);
  struct Case {
    ConstPlaneF a, b;
    const char* sentence;
  } cases[] = {
      {ConstPlaneF(), a.view(), "phase_correlate: empty plane"},
      {a.view(), ConstPlaneF(a.samples.data(), 16, 16, 4), "phase_correlate: empty plane"},
      {a.view(), b.view(), "phase_correlate: the two planes have different sizes"},
      {tiny.view(), tiny.view(), "phase_correlate: the planes are smaller than 4 x 4 px"},
  };
  for (const Case& c : cases) {
    PhaseCorrResult r;
    std::string error;
    EXPECT_FALSE(phase_correlate(c.a, c.b, {}, r, &error));
    EXPECT_EQ(error, c.sentence);
    EXPECT_EQ(r.found, 0);
  }
}

TEST(PhaseCorrelation, finds_whole_pixel_shifts_with_the_aligning_sign) {
  FloatPlane a = texture(96, 80);
  struct Case {
    int dx, dy;
  } cases[] = {{0, 0}, {5, 0}, {-3, 7}, {0, -11}, {17, 13}, {-20, -1}};
  for (const Case& c : cases) {
    FloatPlane b = shifted(a, c.dx, c.dy);
    PhaseCorrResult r;
    ASSERT_TRUE(estimate_shift(a.view(), b.view(), {1, 1, 0.5, 0}, r, nullptr, 1.5));
    EXPECT_EQ(r.found, 1) << c.dx << "," << c.dy;
    // The result is the move that puts b back onto a, so its sign is opposite to the shift that
    // made b: content moved by (-3, 7) is reported as (3, -7). Exact comparison works because
    // estimate_shift gives whole pixels.
    EXPECT_EQ(r.dx, -c.dx);
    EXPECT_EQ(r.dy, -c.dy);
    EXPECT_GT(r.ratio, 3.0);
  }
  // The unrounded estimate lies within half a pixel of the shift.
  PhaseCorrResult r;
  // The shifted plane is a temporary. It lives until the end of the full expression, so its view
  // stays valid throughout the call.
  ASSERT_TRUE(phase_correlate(a.view(), FloatPlane(shifted(a, 5, 0)).view(), {1, 1, 0.5, 0}, r, nullptr));
  EXPECT_NEAR(r.dx, -5, 0.5);
  EXPECT_NEAR(r.dy, 0, 0.5);
}

TEST(PhaseCorrelation, search_window_and_ratio_gate) {
  FloatPlane a = texture(64, 64);
  // maxShift 0.01 on 64 px still searches one pixel either way.
  PhaseCorrResult r;
  // A minimum ratio of 0 takes the gate out of play, so the search window alone decides the
  // outcome here.
  ASSERT_TRUE(estimate_shift(a.view(), shifted(a, 1, -1).view(), {1, 0, 0.01, 0}, r, nullptr, 0));
  EXPECT_EQ(r.dx, -1);
  EXPECT_EQ(r.dy, 1);
  // A shift beyond the window cannot be the peak.
  ASSERT_TRUE(estimate_shift(a.view(), shifted(a, 6, 0).view(), {1, 0, 0.01, 0}, r, nullptr, 0));
  EXPECT_LE(std::fabs(r.dx), 1.0);
  // A ratio below minRatio clears found but keeps the measurement.
  FloatPlane moved = shifted(a, 4, 2);
  ASSERT_TRUE(estimate_shift(a.view(), moved.view(), {1, 1, 0.5, 0}, r, nullptr, 0));
  // The next call demands twice this ratio. Twice infinity is still infinity, so with an infinite
  // ratio the gate could not be made to fail that way.
  ASSERT_TRUE(std::isfinite(r.ratio));
  const double measured = r.ratio;
  ASSERT_TRUE(estimate_shift(a.view(), moved.view(), {1, 1, 0.5, 0}, r, nullptr, measured * 2));
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(r.dx, -4);
  EXPECT_EQ(r.dy, -2);
  // Unrelated noise gives a weak peak.
  FloatPlane n1(64, 64), n2(64, 64);
  std::uint32_t s = 12345;
  // s is captured by reference, so n2 continues the sequence where n1 stopped. Restarting from the
  // same seed would make the planes identical and give a strong peak at zero shift.
  auto next = [&](int, int) { s = s * 1664525u + 1013904223u; return static_cast<float>(s >> 8) / 16777216.0f; };
  n1.fill(next);
  n2.fill(next);
  ASSERT_TRUE(estimate_shift(n1.view(), n2.view(), {1, 1, 0.5, 0}, r, nullptr, 1.5));
  EXPECT_EQ(r.found, 0);
}

// With a positive centre c and a larger positive neighbour n, the offset is n / (c + n) towards n:
// 0.5 / 1.5 = 1/3 to the left, 0.25 / 1.25 = 0.2 to the right. The parabola gives (left - right) /
// (2 (left - 2 centre + right)): for -1, 0, -3 that is 2 / -8 = -0.25.
TEST(PhaseCorrelation, subpixel_offsets) {
  struct Case {
    double left, centre, right, offset;
  } cases[] = {
      {0, 1, 0, 0},          // no positive neighbour: the parabola, flat
      {0.5, 1, 0, -1.0 / 3}, // towards the larger neighbour
      {0, 1, 1, 0.5},        // capped at half a pixel
      {0.2, 1, 0.25, 0.2},
      {-1, 0, -1, 0},        // non-positive centre: the parabola
      {-1, 0, -3, -0.25},
      {1, 0, 1, 0},          // no curvature
  };
  for (const Case& c : cases)
    EXPECT_NEAR(subpixel_peak_offset(c.left, c.centre, c.right), c.offset, 1e-12)
        << c.left << " " << c.centre << " " << c.right;
}

TEST(FocusKernels, refuse_bad_input) {
  FloatPlane a(20, 20, 0.5f), b(20, 21, 0.5f), out(20, 20);
  std::string error;
  EXPECT_FALSE(focus_sharpness(a.view(), 1, a.view(), 0, &error));
  EXPECT_EQ(error, "focus_sharpness: the output may not alias the input");
  EXPECT_FALSE(focus_sharpness(a.view(), -1, out.view(), 0, &error));
  EXPECT_EQ(error, "focus_sharpness: the radius is negative");
  EXPECT_FALSE(focus_sharpness(a.view(), 1, b.view(), 0, &error));
  EXPECT_EQ(error, "focus_sharpness: the output plane has a different size");

  std::vector<std::vector<float>> w;
  struct Case {
    std::vector<ConstPlaneF> sources;
    FocusOptions options;
    const char* sentence;
  } cases[] = {
      {{}, {}, "focus_weights: no source"},
      {{a.view(), ConstPlaneF()}, {}, "focus_weights: empty source plane"},
      {{a.view(), b.view()}, {}, "focus_weights: the sources have different sizes"},
      {{a.view(), a.view()}, {0, -1, 1, 0}, "focus_weights: the sharpness radius is negative"},
      {{a.view(), a.view()}, {0, 3, 0, 0}, "focus_weights: contrast must be positive"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(focus_weights(c.sources, c.options, w, &error));
    EXPECT_EQ(error, c.sentence);
  }
  // Real weights are needed from here on, because w0, w1 and weightAsOutput point into w. Another
  // focus_weights call on w could move its buffers and leave these views dangling.
  ASSERT_TRUE(focus_weights({a.view(), a.view()}, {}, w, &error));
  const ConstPlaneF w0(w[0].data(), 20, 20, 20), w1(w[1].data(), 20, 20, 20);
  // Aims the output at a weight plane rather than a source, since the alias rule covers both kinds
  // of input.
  const PlaneF weightAsOutput{w[1].data(), 20, 20, 20};
  struct Blend {
    std::vector<ConstPlaneF> sources, weights;
    PlaneF output;
    const char* sentence;
  } blends[] = {
      {{}, {}, out.view(), "focus_blend_channel: no source"},
      {{a.view(), a.view()}, {w0}, out.view(), "focus_blend_channel: one weight plane per source is required"},
      {{a.view(), a.view()}, {w0, w1}, PlaneF{}, "focus_blend_channel: empty output plane"},
      {{a.view(), ConstPlaneF()}, {w0, w1}, out.view(), "focus_blend_channel: empty plane"},
      {{a.view(), b.view()}, {w0, w1}, out.view(), "focus_blend_channel: the planes have different sizes"},
      {{a.view(), a.view()}, {w0, w1}, weightAsOutput, "focus_blend_channel: the output may not alias an input"},
  };
  for (const Blend& c : blends) {
    EXPECT_FALSE(focus_blend_channel(c.sources, c.weights, {}, c.output, &error));
    EXPECT_EQ(error, c.sentence);
  }
  // The sentence carries the name of the function called, although focus_weights refuses an empty
  // list with a sentence of its own.
  EXPECT_FALSE(focus_stack_gray({}, {}, out.view(), &error));
  EXPECT_EQ(error, "focus_stack_gray: no source");
}

// A single 1 on a zero plane makes the four-neighbour Laplacian easy to follow: -4 at the centre,
// squared 16; 1 beside it; 0 on the diagonal, which the kernel does not touch. Radius 0 shows
// these squares without averaging.
TEST(FocusKernels, sharpness_is_the_squared_laplacian_then_its_box_mean) {
  FloatPlane p(9, 9, 0.0f);
  p.at(4, 4) = 1.0f;
  FloatPlane s(9, 9);
  ASSERT_TRUE(focus_sharpness(p.view(), 0, s.view(), 0, nullptr));
  EXPECT_FLOAT_EQ(s.at(4, 4), 16.0f);
  EXPECT_FLOAT_EQ(s.at(3, 4), 1.0f);
  EXPECT_FLOAT_EQ(s.at(3, 3), 0.0f);
  ASSERT_TRUE(focus_sharpness(p.view(), 1, s.view(), 0, nullptr));
  EXPECT_FLOAT_EQ(s.at(4, 4), 20.0f / 9.0f);  // 16 + four 1s over the 3 x 3 box
}

TEST(FocusKernels, identical_or_single_sources_come_back_unchanged) {
  FloatPlane a = texture(60, 44);
  std::vector<std::vector<float>> w;
  ASSERT_TRUE(focus_weights({a.view(), a.view()}, {}, w, nullptr));
  for (std::size_t i = 0; i < w[0].size(); ++i) {
    // Equal sharpness has to split evenly, also where the texture is weak, so that the two weights
    // add up to 1 at each pixel.
    ASSERT_FLOAT_EQ(w[0][i], 0.5f);
    ASSERT_FLOAT_EQ(w[1][i], 0.5f);
  }
  FloatPlane out(60, 44);
  for (const FocusOptions& options : {FocusOptions{}, FocusOptions{0, 0, 2, 0}, FocusOptions{3, 7, 0.5, 1}}) {
    ASSERT_TRUE(focus_stack_gray({a.view(), a.view()}, options, out.view(), nullptr));
    for (int y = 0; y < 44; ++y)
      for (int x = 0; x < 60; ++x) ASSERT_NEAR(out.at(y, x), a.at(y, x), 1e-4) << x << "," << y;
    // A single source must come back bit for bit, so the comparison is exact, while two blended
    // sources are allowed rounding error of up to 1e-4.
    ASSERT_TRUE(focus_stack_gray({a.view()}, options, out.view(), nullptr));
    for (int y = 0; y < 44; ++y)
      for (int x = 0; x < 60; ++x) ASSERT_EQ(out.at(y, x), a.at(y, x));
  }
}

TEST(FocusKernels, fusion_takes_each_half_from_its_sharp_frame) {
  const int W = 96, H = 64;
  FloatPlane sharp = texture(W, H);
  FloatPlane soft(W, H);
  soft.fill([&](int y, int x) {
    double sum = 0;
    int n = 0;
    // A 7 x 7 box mean. Clamped coordinates repeat the border samples, so n is 49 at the edges
    // too.
    for (int j = -3; j <= 3; ++j)
      for (int i = -3; i <= 3; ++i, ++n) sum += sharp.at(std::clamp(y + j, 0, H - 1), std::clamp(x + i, 0, W - 1));
    return static_cast<float>(sum / n);
  });
  FloatPlane left(W, H), right(W, H), out(W, H);
  left.fill([&](int y, int x) { return x < W / 2 ? sharp.at(y, x) : soft.at(y, x); });
  right.fill([&](int y, int x) { return x < W / 2 ? soft.at(y, x) : sharp.at(y, x); });
  std::vector<std::vector<float>> w;
  for (double contrast : {1.0, 2.0}) {
    ASSERT_TRUE(focus_weights({left.view(), right.view()}, {0, 3, contrast, 0}, w, nullptr));
    // Columns 10 and 85 lie 38 and 37 px from the seam at column 48, well inside the half where
    // the respective frame is sharp.
    EXPECT_GT(w[0][static_cast<std::size_t>(32) * W + 10], 0.9f);
    EXPECT_GT(w[1][static_cast<std::size_t>(32) * W + 85], 0.9f);
  }
  ASSERT_TRUE(focus_stack_gray({left.view(), right.view()}, {}, out.view(), nullptr));
  double err = 0, errSoft = 0;
  for (int y = 4; y < H - 4; ++y)
    for (int x = 4; x < W - 4; ++x) {
      // Near the seam both frames contribute, and soft mixes samples from across it, so a band of
      // 11 columns is left out of both sums. They then cover the same pixels and can be compared
      // directly.
      if (std::abs(x - W / 2) < 6) continue;
      err += std::fabs(out.at(y, x) - sharp.at(y, x));
      errSoft += std::fabs(soft.at(y, x) - sharp.at(y, x));
    }
  EXPECT_LT(err, errSoft * 0.15);
}

}  // namespace
}  // namespace photodoc::fast

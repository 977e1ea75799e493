#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-colour/separation.h"
#include "raster-colour/separation_impl.h"
#include "raster-engine/tests/colour_photograph.h"

namespace photodoc::color {
namespace {

// The exact separation of a grey whose sRGB encoding is `encoded` in every channel.
void solve_grey(const Separation& sep, double encoded, double cmyk[4], std::uint8_t* flag) {
  double lin = srgb_decode(encoded);
  sep.to_cmyk(cmyk, flag, kSeparateExact, nullptr, lin, lin, lin);
}

TEST(PressInverse, neutrals_of_the_default_press) {
  Separation sep({});
  struct Case {
    double encoded;
    double c, m, y, k;
    std::uint8_t flag;
    double tolerance;
  } cases[] = {
      {1.0, 0, 0, 0, 0, 0, 1e-9},                  // paper white
      {0.75, 0.318, 0.151, 0.203, 0, 0, 1e-3},     // grey 0.3 or less: no black
      {0.5, 0.581, 0.366, 0.409, 0.097, 0, 1e-3},  // generated black 0.152 before dot gain
      {0.25, 0.438, 0.231, 0.288, 0.774, 0, 1e-3},
      {0.0, 2.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1e-9},  // unreachable: clipped, then ink-limited
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    double cmyk[4];
    std::uint8_t flag = 9;
    solve_grey(sep, c.encoded, cmyk, &flag);
    EXPECT_NEAR(cmyk[0], c.c, c.tolerance);
    EXPECT_NEAR(cmyk[1], c.m, c.tolerance);
    EXPECT_NEAR(cmyk[2], c.y, c.tolerance);
    EXPECT_NEAR(cmyk[3], c.k, c.tolerance);
    EXPECT_EQ(flag, c.flag);
  }
}

TEST(PressInverse, black_grows_quadratically_above_the_grey_threshold) {
  Separation sep({});
  const Separation::Impl& impl = sep.impl();
  const PressModel& model = sep.press_model();
  for (int i = 0; i <= 20; ++i) {
    double encoded = i / 20.0, lin = srgb_decode(encoded);
    double enc3[3] = {encoded, encoded, encoded}, lin3[3] = {lin, lin, lin};
    SolveTrace trace;
    double cmyk[4];
    impl.solve(enc3, lin3, cmyk, nullptr, &trace, nullptr, nullptr);
    if (trace.path != 0) continue;  // the black was searched, not generated
    double grey = std::min({std::clamp(trace.cmy_black0[0], 0.0, 1.0), std::clamp(trace.cmy_black0[1], 0.0, 1.0),
                            std::clamp(trace.cmy_black0[2], 0.0, 1.0)});
    double room = 1;
    for (int c = 0; c < 3; ++c)
      room = std::min(room, std::clamp((1 - std::max(lin, 1e-6)) / (1 - model.primaries[8][c]), 0.0, 1.0));
    double h = std::clamp((grey - 0.3) / 0.7, 0.0, 1.0);
    double expected_k = std::min(room, h * h);
    EXPECT_NEAR(cmyk[3], dot_gain_inverse(expected_k, model.dot_gain), 1e-12) << encoded;
    if (grey <= 0.3) {
      EXPECT_EQ(cmyk[3], 0.0) << encoded;
    }
  }
}

TEST(PressInverse, in_gamut_inks_print_the_target) {
  // Forward model of the plate inks (dot gain applied) reproduces the colour.
  Separation sep({});
  const PressModel& model = sep.press_model();
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int checked = 0;
  for (int i = 0; i < 400; ++i) {
    double lin[3] = {unit(rng), unit(rng), unit(rng)};
    double cmyk[4];
    std::uint8_t flag = 0;
    sep.to_cmyk(cmyk, &flag, kSeparateExact, nullptr, lin[0], lin[1], lin[2]);
    if (flag != 0) continue;
    double printed[4], rgb[3];
    for (int c = 0; c < 4; ++c) printed[c] = dot_gain_forward(cmyk[c], model.dot_gain);
    press_forward(model, printed, rgb);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[c], lin[c], 2e-4) << i;
    double sum = cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3];
    EXPECT_LE(sum, 3.0 + 1e-9);
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

TEST(PressInverse, ink_limit_scales_coloured_inks_only) {
  mode_ops::SeparationSetup unlimited;
  unlimited.ink_maximum = 0;
  Separation free_press(unlimited), limited({});
  // Dark saturated colours need more than 300 % without a limit.
  int limited_count = 0;
  for (int r = 0; r < 4; ++r) {
    for (int b = 0; b < 4; ++b) {
      double lin[3] = {r * 0.01, 0.002, 0.001 + b * 0.01};
      double free_cmyk[4], cmyk[4];
      std::uint8_t free_flag = 0, flag = 0;
      free_press.to_cmyk(free_cmyk, &free_flag, kSeparateExact, nullptr, lin[0], lin[1], lin[2]);
      limited.to_cmyk(cmyk, &flag, kSeparateExact, nullptr, lin[0], lin[1], lin[2]);
      double free_sum = free_cmyk[0] + free_cmyk[1] + free_cmyk[2] + free_cmyk[3];
      if (free_sum <= 3.0 + 1e-9) continue;
      ++limited_count;
      EXPECT_NEAR(cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3], 3.0, 1e-9);
      EXPECT_EQ(cmyk[3], free_cmyk[3]);
      EXPECT_NEAR(cmyk[0] * free_cmyk[1], cmyk[1] * free_cmyk[0], 1e-9);  // one common factor
      EXPECT_EQ(flag, 1);
    }
  }
  EXPECT_GT(limited_count, 0);
}

TEST(PressInverse, under_colour_addition_moves_inks_back_towards_the_black_free_solution) {
  mode_ops::SeparationSetup setup;
  setup.ink_maximum = 0;  // keep the limit out of the way
  setup.uca_percent = 100;
  Separation uca(setup);
  setup.uca_percent = 0;
  Separation plain(setup);
  const double ones[3] = {1, 1, 1};
  const double some[3] = {0.2, 0.3, 0.4};
  struct Case {
    const Separation* sep;
    double grey;
    double expected_cyan;  // before dot-gain compensation
  } cases[] = {
      {&uca, 1.0, 1.0},                    // full uca: back to the black-free inks
      {&uca, 0.75, 0.2 + 0.5 * (1 - 0.2)},  // half way at grey 0.75
      {&uca, 0.5, 0.2},                    // no uca at grey 0.5 or below
      {&plain, 1.0, 0.2},
  };
  for (const Case& c : cases) {
    double cmyk[4];
    c.sep->impl().finish_cmyk(some, ones, false, cmyk, nullptr, 0.5, c.grey);
    EXPECT_NEAR(cmyk[0], dot_gain_inverse(c.expected_cyan, 0.64), 1e-12) << c.grey;
    EXPECT_NEAR(cmyk[3], dot_gain_inverse(0.5, 0.64), 1e-12);  // black is never changed
  }
}

TEST(PressInverse, result_codes_and_hint_marks) {
  Separation sep({});
  const Separation::Impl& impl = sep.impl();
  // An out-of-gamut dark colour: the generated black leaves inks above 1, a search runs.
  const double dark_enc[3] = {0.0, 0.125, 0.3125};
  const double dark_lin[3] = {srgb_decode(0.0), srgb_decode(0.125), srgb_decode(0.3125)};
  const double mid_enc[3] = {0.6, 0.4, 0.5};
  const double mid_lin[3] = {srgb_decode(0.6), srgb_decode(0.4), srgb_decode(0.5)};
  double cmyk[4], with_hints[4];
  std::int32_t code = -1;
  SolveTrace trace;

  impl.solve(mid_enc, mid_lin, cmyk, nullptr, &trace, nullptr, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(trace.path, 0u);

  impl.solve(dark_enc, dark_lin, cmyk, nullptr, &trace, nullptr, &code);
  EXPECT_EQ(code, kSolveFullSearch);
  ASSERT_NE(trace.path, 0u);
  EXPECT_EQ(trace.first_out_of_range, 1);

  // A hints record whose marks are all 0 still counts as hints.
  SolveHints none;
  impl.solve(mid_enc, mid_lin, with_hints, nullptr, nullptr, &none, &code);
  EXPECT_EQ(code, kSolveHintRejected);
  impl.solve(dark_enc, dark_lin, with_hints, nullptr, nullptr, &none, &code);
  EXPECT_EQ(code, kSolveHintRejected | kSolveFullSearch);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(with_hints[i], cmyk[i], 1e-6);

  // The colour's own trace as hints: every hint is taken and the path replays.
  SolveHints own;
  own.use_black0 = own.use_first = own.use_path = own.use_final = 1;
  std::copy(trace.cmy_black0, trace.cmy_black0 + 3, own.cmy_black0);
  std::copy(trace.cmy_first, trace.cmy_first + 3, own.cmy_first);
  std::copy(trace.cmy_final, trace.cmy_final + 3, own.cmy_final);
  own.path = trace.path;
  SolveTrace replayed;
  impl.solve(dark_enc, dark_lin, with_hints, nullptr, &replayed, &own, &code);
  EXPECT_EQ(code, kSolvePathReplayed);
  EXPECT_EQ(replayed.path, trace.path & (1u << 24));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(with_hints[i], cmyk[i], 1e-6);
}

TEST(PressInverse, every_solve_gives_inks_in_range) {
  Separation sep({});
  for (int r = 0; r <= 8; ++r)
    for (int g = 0; g <= 8; ++g)
      for (int b = 0; b <= 8; ++b) {
        double cmyk[4];
        sep.to_cmyk_u8(r * 255 / 8, g * 255 / 8, b * 255 / 8, cmyk, nullptr, kSeparateExact, nullptr);
        for (double v : cmyk) {
          ASSERT_GE(v, 0.0);
          ASSERT_LE(v, 1.0);
        }
      }
  // Values outside the input range are clamped, NaN counts as 0.
  double cmyk[4], expected[4];
  sep.to_cmyk(cmyk, nullptr, kSeparateExact, nullptr, std::nan(""), -3, 7);
  sep.to_cmyk(expected, nullptr, kSeparateExact, nullptr, 0, 0, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cmyk[i], expected[i]);
  sep.to_cmyk_u8(300, 70000, 255, cmyk, nullptr, kSeparateExact, nullptr);
  sep.to_cmyk_u8(255, 255, 255, expected, nullptr, kSeparateExact, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cmyk[i], expected[i]);
  sep.to_cmyk_u16(70000, 65535, 65535, cmyk, nullptr, kSeparateExact, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cmyk[i], expected[i]);
}

// True when the solve's black search took a black whose inks were in range.
bool search_accepted(const SolveTrace& trace) {
  if (trace.first_out_of_range != 1) return false;
  const int steps = static_cast<int>(trace.path >> 16 & 15u);
  for (int s = 0; s < steps; ++s)
    if ((trace.path >> (2 * s) & 3u) == 2u) return true;
  return false;
}

TEST(PressInverse, searched_black_meets_the_ink_bound_so_photo_gradients_print_without_steps) {
  const testing::Photograph& photo = testing::photograph();
  if (photo.absent) GTEST_SKIP() << photo.why;
  ASSERT_TRUE(photo.why.empty()) << photo.why;
  std::vector<std::uint32_t> colours;
  for (std::size_t i = 0; i < photo.pixels(); ++i)
    colours.push_back(static_cast<std::uint32_t>(photo.rgb8[3 * i]) << 16 | photo.rgb8[3 * i + 1] << 8 |
                      photo.rgb8[3 * i + 2]);
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());

  mode_ops::SeparationSetup limited;
  limited.ink_maximum = 200;
  limited.uca_percent = 50;
  mode_ops::SeparationSetup light;
  for (std::int32_t& p : light.ink_percent) p = p * 6 / 10;
  // In dark colours the coloured inks trade steeply against black: a black
  // left a bisection step short of the bound jumps them by ten levels and
  // more as a gradient crosses the steps. Met exactly, colours a fortieth of
  // a code apart differ by a level or two at most.
  constexpr double kOffset = 1e-4;
  for (const mode_ops::SeparationSetup& setup : {mode_ops::SeparationSetup{}, limited, light}) {
    Separation sep(setup);
    const Separation::Impl& impl = sep.impl();
    std::atomic<int> searched{0}, worst{0}, worst_colour{0};
    platform::parallel_for(0, static_cast<int>(colours.size()), [&](int i0, int i1) {
      for (int i = i0; i < i1; ++i) {
        const std::uint32_t key = colours[i];
        const double encoded[3] = {(key >> 16) / 255.0, (key >> 8 & 255) / 255.0, (key & 255) / 255.0};
        double linear[3], cmyk[4];
        for (int c = 0; c < 3; ++c) linear[c] = srgb_decode(encoded[c]);
        SolveTrace trace;
        impl.solve(encoded, linear, cmyk, nullptr, &trace, nullptr, nullptr);
        if (!search_accepted(trace)) continue;
        ++searched;
        for (double offset : {-kOffset, kOffset}) {
          double near_encoded[3], near_linear[3], near[4];
          for (int c = 0; c < 3; ++c) {
            near_encoded[c] = std::clamp(encoded[c] + offset, 0.0, 1.0);
            near_linear[c] = srgb_decode(near_encoded[c]);
          }
          SolveTrace near_trace;
          impl.solve(near_encoded, near_linear, near, nullptr, &near_trace, nullptr, nullptr);
          // Where the search stops accepting, the gamut clip takes over: another road.
          if (!search_accepted(near_trace)) continue;
          int step = 0;
          for (int ink = 0; ink < 4; ++ink)
            step = std::max(step, static_cast<int>(std::lround(std::fabs(near[ink] - cmyk[ink]) * 255.0)));
          for (int w = worst.load(); step > w && !worst.compare_exchange_weak(w, step);) {
          }
          if (step == worst.load()) worst_colour = static_cast<int>(key);
        }
      }
    });
    const int key = worst_colour.load();
    EXPECT_GT(searched.load(), 1000) << "ink limit " << setup.ink_maximum;
    EXPECT_LE(worst.load(), 2) << "ink limit " << setup.ink_maximum << ", inks " << setup.ink_percent[0]
                               << "%: worst at " << (key >> 16) << " " << (key >> 8 & 255) << " " << (key & 255);
  }
}

TEST(PressInverse, gradients_past_the_gamut_print_without_steps) {
  // From black up to saturated colours the press cannot print: violets and
  // blues of a lit screen, a red and a green. Each colour the press cannot
  // print takes the inks of its nearest printable neighbour, so the inks
  // change as smoothly as the colour; a branch between two candidates, or the
  // end of a black search left outside the cube, rings every such gradient.
  struct Line {
    double r, g, b;  // the encoded colour at the top, ×255
  };
  const Line lines[] = {{128, 38, 255}, {26, 13, 255}, {255, 13, 26}, {13, 255, 51}, {77, 26, 115}, {255, 77, 255}};
  mode_ops::SeparationSetup limited;
  limited.ink_maximum = 200;
  limited.uca_percent = 50;
  for (const mode_ops::SeparationSetup& setup : {mode_ops::SeparationSetup{}, limited}) {
    Separation sep(setup);
    for (const Line& line : lines) {
      // Quarter codes along the line: a step of a code moves the inks by a few
      // levels where the press trades coloured inks steeply against black.
      constexpr int kSteps = 1020;
      double previous[4] = {}, worst = 0, worst_at = 0;
      for (int i = 0; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps;
        double cmyk[4];
        sep.to_cmyk(cmyk, nullptr, kSeparateExact, nullptr, srgb_decode(t * line.r / 255),
                    srgb_decode(t * line.g / 255), srgb_decode(t * line.b / 255));
        for (int ink = 0; ink < 4 && i > 0; ++ink) {
          const double step = std::fabs(cmyk[ink] - previous[ink]) * 255;
          if (step > worst) {
            worst = step;
            worst_at = t * 255;
          }
        }
        std::copy(cmyk, cmyk + 4, previous);
      }
      EXPECT_LE(worst, 12) << "ink limit " << setup.ink_maximum << ", towards " << line.r << " " << line.g << " "
                           << line.b << ": a step at " << worst_at << " of 255";
    }
  }
}

}  // namespace
}  // namespace photodoc::color

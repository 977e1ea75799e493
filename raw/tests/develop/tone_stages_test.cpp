// The develop's shortcuts at rest against the roads they stand in for: the
// display encode's root against fast_pow and double precision, the read and
// packed halves against half_to_float and float_to_half, and the neutral
// basic stages against the full stages at settings too small to change a
// float.

#include "raw/develop/develop_tone_stages.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "raw/develop/half_pack.h"
#include "raw/image/pixel_math.h"
#include "raw/raw_engine.h"
#include "raw/tests/support/develop_helpers.h"
#include "raw/tests/support/dng_fixtures.h"

using namespace korvi::raw;

namespace {

TEST(ToneStages, the_encode_root_follows_the_power_it_replaces) {
  struct Range {
    const char* name;
    float lo, hi;
  };
  // The sRGB foot's end, the display range, the headroom of HDR screens and
  // the far values an open encode may meet.
  const Range ranges[] = {{"foot", 0.0031308f, 0.01f},   {"display", 0.01f, 1.0f}, {"shoulder", 0.85f, 1.15f},
                          {"headroom", 1.0f, 16.0f},     {"far", 16.0f, 1e30f},    {"tiny", 1e-30f, 0.0031308f}};
  // About 3e-7 of the value, plus the float rounding of log2(c), which grows
  // with the exponent (fast_pow has the same).
  auto bound = [](double c) { return 3e-7 + 4e-8 * std::fabs(std::log2(c)); };
  for (const Range& r : ranges) {
    double worst_ref = 0, worst_old = 0;
    const int steps = 20000;
    for (int i = 0; i <= steps; ++i) {
      const float c = float(std::exp(std::log(double(r.lo)) + (std::log(double(r.hi)) - std::log(double(r.lo))) * i / steps));
      const double ref = std::pow(double(c), 1.0 / 2.4);
      const float root = develop_draw::encode_root(c);
      worst_ref = std::max(worst_ref, std::fabs(root - ref) / ref / bound(c));
      worst_old = std::max(worst_old, std::fabs(double(root) - double(fast_pow(c, 1.0f / 2.4f))) / ref / (2 * bound(c)));
    }
    EXPECT_LE(worst_ref, 1.0) << r.name;
    EXPECT_LE(worst_old, 1.0) << r.name;
  }
  // Linear white encodes to exactly 1, on screens with headroom as well.
  EXPECT_EQ(develop_draw::encode_root(1.0f), 1.0f);
  EXPECT_EQ(develop_draw::display_encode(1.0f, 2.0f, 1.7f, 2.3f, 0.25f / 0.3f, 2.0f), 1.0f);
  // Powers of two land on the exponent's own boundaries.
  for (int e = -126; e <= 127; ++e) {
    const float c = std::ldexp(1.0f, e);
    EXPECT_NEAR(develop_draw::encode_root(c) / std::pow(double(c), 1.0 / 2.4), 1.0, bound(c)) << "2^" << e;
  }
}

TEST(ToneStages, packed_halves_have_the_bits_of_float_to_half) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<float> values = {0.0f, -0.0f, -1.0f, nan, -nan, inf, -inf, 65504.0f, 65519.0f, 65520.0f, 70000.0f,
                               1e-45f, 1.17549435e-38f, 2.98023223876953125e-8f, 2.9e-8f, 5.9604644775390625e-8f,
                               std::numeric_limits<float>::max()};
  // Exact ties between two halves, and their neighbours, from the subnormal
  // halves up: half-up and to-even part there.
  for (int e = -24; e <= 15; ++e)
    for (int m = 0; m < 8; ++m) {
      const float step = std::ldexp(1.0f, std::max(e - 10, -24));
      const float tie = std::ldexp(1.0f, e) + step * (float(m) + 0.5f);
      values.insert(values.end(), {tie, std::nextafter(tie, 0.0f), std::nextafter(tie, inf)});
    }
  // A sweep over the bit patterns of positive and negative floats.
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4093) values.push_back(std::bit_cast<float>(std::uint32_t(bits)));
  // Every length up to a few vectors and a long row, so the tails are met.
  for (const std::size_t n : {std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(9), std::size_t(17), values.size()}) {
    for (std::size_t at = 0; at + n <= values.size(); at += std::max<std::size_t>(n, values.size() / 7)) {
      std::vector<float> r(values.begin() + std::ptrdiff_t(at), values.begin() + std::ptrdiff_t(at + n));
      std::vector<float> g(r.rbegin(), r.rend()), b(n);
      for (std::size_t i = 0; i < n; ++i) b[i] = r[i] * 0.5f;
      std::vector<std::uint16_t> out(n * 4, 0xFFFF);
      pack_opaque_halves(int(n), r.data(), g.data(), b.data(), out.data());
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(out[i * 4], float_to_half(r[i])) << "value " << r[i] << " bits " << std::bit_cast<std::uint32_t>(r[i]);
        ASSERT_EQ(out[i * 4 + 1], float_to_half(g[i])) << "value " << g[i];
        ASSERT_EQ(out[i * 4 + 2], float_to_half(b[i])) << "value " << b[i];
        ASSERT_EQ(out[i * 4 + 3], 0x3C00);
      }
    }
  }
}

TEST(ToneStages, read_halves_are_the_clamped_floats_of_half_to_float) {
  // Every half as red, shifted ones as green and blue, in rows of every
  // length up to a few vectors and the whole set, so the tails are met.
  std::vector<std::uint16_t> rgba(std::size_t(65536) * 4);
  for (std::size_t h = 0; h < 65536; ++h) {
    rgba[h * 4] = std::uint16_t(h);
    rgba[h * 4 + 1] = std::uint16_t(h * 7 + 3);
    rgba[h * 4 + 2] = std::uint16_t(65535 - h);
    rgba[h * 4 + 3] = 0x1234;
  }
  auto same = [](float got, float want) {
    return std::isnan(want) ? std::isnan(got) : std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(want);
  };
  for (const int n : {1, 7, 8, 9, 23, 65536}) {
    for (int at = 0; at + n <= 65536; at += std::max(n, 65536 / 5)) {
      std::vector<float> r(std::size_t(n), -7.0f), g(std::size_t(n), -7.0f), b(std::size_t(n), -7.0f);
      unpack_rgb_halves(n, rgba.data() + std::size_t(at) * 4, r.data(), g.data(), b.data());
      for (int i = 0; i < n; ++i) {
        const std::uint16_t* p = rgba.data() + std::size_t(at + i) * 4;
        ASSERT_TRUE(same(r[std::size_t(i)], std::max(half_to_float(p[0]), 0.0f))) << "half " << p[0];
        ASSERT_TRUE(same(g[std::size_t(i)], std::max(half_to_float(p[1]), 0.0f))) << "half " << p[1];
        ASSERT_TRUE(same(b[std::size_t(i)], std::max(half_to_float(p[2]), 0.0f))) << "half " << p[2];
      }
    }
  }
}

// How far the halves of a and b lie apart, in units of one half-float step
// of the larger plus one 16-bit level: the full stages' mixes round near
// their luminance, which moves a dark channel by a few steps of its own
// halves but never by a level.
double worst_apart(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
  if (a.size() != b.size()) return 1e9;
  double worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double x = HeskHalfToFloat(a[i]), y = HeskHalfToFloat(b[i]), big = std::max(x, y);
    const double step = big > 6.2e-5 ? std::exp2(std::floor(std::log2(big)) - 10) : std::exp2(-24.0);
    worst = std::max(worst, std::fabs(x - y) / (step + 1.0 / 65535));
  }
  return worst;
}

TEST(ToneStages, neutral_stages_match_the_full_stages_within_a_half_step) {
  // Shadows, saturation and smart saturation of 1e-6 take the full stages
  // but move no float: their lift is 1 and their mixes the neutral ones,
  // computed.
  std::vector<HeskImageRef> pictures = {rawtest::test_pattern(97, 61, 3.0f)};
  for (const std::filesystem::path& f : rawtest::real_camera_files()) {
    if (!korvi_raw_can_decode(f.c_str())) continue;
    KorviRawImage* raw = korvi_raw_decode(f.c_str(), 0);
    ASSERT_NE(raw, nullptr) << f;
    pictures.push_back(HeskScaleToLongEdge(HeskRawImageToSkImage(raw), 512));
    korvi_raw_free_image(raw);
    break;
  }
  struct Case {
    const char* name;
    float exposure, contrast, temperature;
    bool preserve;
  };
  const Case cases[] = {{"at rest", 0, 0, 0, false},        {"brighter", 2.0f, 0, 0, false},
                        {"darker, warmer", -1.5f, 0, 30, false}, {"contrast", 0.5f, 40, 0, false},
                        {"preserving highlights", 1.5f, 0, 0, true}};
  for (const HeskImageRef& picture : pictures) {
    ASSERT_TRUE(picture);
    for (const Case& c : cases) {
      HeskAdjustValues plain;
      plain.adjust[0] = c.exposure;
      plain.adjust[3] = c.contrast;
      plain.adjust[1] = c.temperature;
      HeskAdjustValues full = plain;
      full.adjust[4] = full.adjust[5] = full.adjust[6] = 1e-6f;
      const rawtest::Developed a = rawtest::develop(picture, plain, c.preserve);
      const rawtest::Developed b = rawtest::develop(picture, full, c.preserve);
      ASSERT_EQ(a.width, picture->width()) << c.name;
      EXPECT_LE(worst_apart(a.halves, b.halves), 1.0) << c.name << ", " << picture->width() << " px";
    }
  }
}

}  // namespace

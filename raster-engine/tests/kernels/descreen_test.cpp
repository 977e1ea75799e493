#include "raster-engine/kernels/descreen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raster-engine/kernels/fft_planes.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

// A smooth picture with a cosine screen at (fx, fy) cycles per sample.
Plane8T screened(int rows, int cols, double fx, double fy, double depth) {
  Plane8T p(rows, cols);
  p.fill([&](int y, int x) {
    const double base = 128 + 60 * std::sin(x * 0.02) * std::cos(y * 0.015);
    const double screen = depth * std::cos(2 * M_PI * (fx * x + fy * y));
    return static_cast<std::uint8_t>(std::clamp(std::lround(base + screen), 0L, 255L));
  });
  return p;
}

// Energy of the plane at one frequency (magnitude of the DFT there).
double energy_at(const Plane8T& p, double fx, double fy) {
  double re = 0, im = 0;
  for (int y = 0; y < p.rows; ++y)
    for (int x = 0; x < p.cols; ++x) {
      const double a = -2 * M_PI * (fx * x + fy * y);
      re += p.at(y, x) * std::cos(a);
      im += p.at(y, x) * std::sin(a);
    }
  return std::hypot(re, im);
}

TEST(Descreen, settings_follow_the_options) {
  DescreenOptions o;
  o.screen = 3;
  o.scan_dpi = 300;  // 150 lpi at 300 dpi is the Nyquist frequency: no ring
  EXPECT_EQ(descreen_settings(o).screen_frequency, 0);
  o.screen = 2;
  EXPECT_NEAR(descreen_settings(o).screen_frequency, 133.0 / 300, 1e-12);
  o.radius = 0.01;
  EXPECT_EQ(descreen_settings(o).notch_sigma, 0.00025);
  o.radius = 40;
  EXPECT_EQ(descreen_settings(o).notch_sigma, 0.125);
  o.screen = 4;
  o.peak_list = {{-0.2f, 0.1f, 0}, {INFINITY, 0.1f, 0}, {0.9f, -0.7f, 0}};
  for (int i = 0; i < 40; ++i) o.peak_list.push_back({0.1f, 0.1f, 0});
  const DescreenSettings s = descreen_settings(o);
  ASSERT_EQ(s.peak_list.size(), 32u);
  EXPECT_FLOAT_EQ(s.peak_list[0].fx, 0.2f);
  EXPECT_FLOAT_EQ(s.peak_list[0].fy, -0.1f);
  EXPECT_FLOAT_EQ(s.peak_list[1].fx, 0.5f);
  EXPECT_FLOAT_EQ(s.peak_list[1].fy, -0.5f);
}

TEST(Descreen, regions_it_cannot_help_are_copied_or_refused) {
  DescreenOptions automatic;
  // Seven samples wide: copied.
  Plane8T narrow = screened(40, 7, 0.25, 0, 40), out(40, 7, 0);
  std::vector<DescreenPeak> peaks{{0.1f, 0.1f, 1}};
  ASSERT_TRUE(descreen_u8(narrow.view(), out.view(), {0, 0, 40, 7}, automatic, &peaks, nullptr));
  EXPECT_EQ(out.pixels(), narrow.pixels());
  EXPECT_TRUE(peaks.empty());
  // A ring at the Nyquist frequency does nothing, and there are no peaks.
  Plane8T p = screened(64, 64, 0.2, 0.1, 30), q(64, 64, 0);
  DescreenOptions ruling;
  ruling.screen = 3;
  ruling.scan_dpi = 300;
  ASSERT_TRUE(descreen_u8(p.view(), q.view(), {0, 0, 64, 64}, ruling, nullptr, nullptr));
  EXPECT_EQ(q.pixels(), p.pixels());
  // Strength 0 copies after detection, which still reports its peaks.
  automatic.strength = 0;
  ASSERT_TRUE(descreen_u8(p.view(), q.view(), {0, 0, 64, 64}, automatic, &peaks, nullptr));
  EXPECT_EQ(q.pixels(), p.pixels());
  EXPECT_FALSE(peaks.empty());
  // 8000 x 8000 keeps its size and fits; 8001 x 8000 pads to 8100 x 8000 and is refused before
  // anything is read.
  EXPECT_EQ(fft_good_size(8000) * fft_good_size(8000), 64000000u);
  std::uint8_t sample = 0;
  const View8 huge{&sample, 8001, 8000, 8001};
  std::string error;
  EXPECT_FALSE(descreen_plane(huge.data, huge.stride, 8001, 8000, &sample, 8001, descreen_settings({}), nullptr,
                              nullptr, &error));
  EXPECT_EQ(error, "Descreen needs a region of at most 64 megapixels (this one is 64 Mpx) — select a smaller area");
}

TEST(Descreen, automatic_detection_finds_and_removes_a_screen) {
  const double fx = 0.25, fy = 0.125;
  Plane8T p = screened(120, 128, fx, fy, 40), q(120, 128, 0);
  std::vector<DescreenPeak> peaks;
  ASSERT_TRUE(descreen_u8(p.view(), q.view(), {0, 0, 120, 128}, DescreenOptions{}, &peaks, nullptr));
  ASSERT_FALSE(peaks.empty());
  EXPECT_NEAR(peaks[0].fx, fx, 0.01);
  EXPECT_NEAR(std::fabs(peaks[0].fy), fy, 0.01);
  const double before = energy_at(p, fx, fy), after = energy_at(q, fx, fy);
  EXPECT_GT(20 * std::log10(before / after), 20.0) << before << " -> " << after;
  // The picture underneath survives: a low frequency keeps most of its energy.
  EXPECT_NEAR(energy_at(q, 0, 0) / energy_at(p, 0, 0), 1.0, 0.01);
  // The spectrum picture is made without changing pixels.
  DescreenSpectrum spectrum;
  ASSERT_TRUE(descreen_spectrum(p.view(), {0, 0, 120, 128}, DescreenOptions{}, &spectrum, nullptr));
  EXPECT_EQ(spectrum.width, 128);
  EXPECT_EQ(spectrum.height, 120);
  EXPECT_EQ(spectrum.pixels.size(), 128u * 120u);
  EXPECT_EQ(spectrum.peaks.size(), peaks.size());
  std::string error;
  EXPECT_FALSE(descreen_spectrum(p.view(), {0, 0, 121, 10}, DescreenOptions{}, &spectrum, &error));
  EXPECT_EQ(error, "the spectrum rect is not inside the source plane");
}

TEST(Descreen, manual_peaks_are_notched_with_their_mirror) {
  const double fx = 0.2, fy = 0.15;
  Plane8T p = screened(100, 100, fx, -fy, 35), q(100, 100, 0);
  DescreenOptions manual;
  manual.screen = 4;
  manual.peak_list = {{static_cast<float>(-fx), static_cast<float>(-fy), 0}};  // given as its conjugate
  ASSERT_TRUE(descreen_u8(p.view(), q.view(), {0, 0, 100, 100}, manual, nullptr, nullptr));
  EXPECT_GT(20 * std::log10(energy_at(p, fx, -fy) / energy_at(q, fx, -fy)), 20.0);
}

}  // namespace
}  // namespace photodoc::fast

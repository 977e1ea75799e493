#pragma once

// Descreen: removes the dot pattern a printing screen leaves in a scan. The
// rect of one 8-bit plane is padded to 2-3-5 sizes with ramps back to its
// first samples, transformed, and the screen's spectral peaks (detected,
// derived from a ruling and the scan resolution, or given by hand) are
// damped with Gaussian notches at the peaks and their harmonics.
// Frequencies are cycles per sample, 0..0.5 on each axis; fx belongs to
// columns, fy to rows.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

struct DescreenPeak {
  float fx = 0;
  float fy = 0;
  float weight = 0;  // peak-to-background ratio of a detected peak; 0 for a manual one
};

struct DescreenOptions {
  std::int32_t screen = 0;  // 0 automatic, 1 85 lpi, 2 133 lpi, 3 150 lpi, 4 manual peaks
  double scan_dpi = 300;
  double strength = 1;    // notch depth 0..1
  double radius = 1.5;    // notch radius, percent of Nyquist
  double protect = 6;     // untouched radius, percent of Nyquist
  std::int32_t peaks = 8;      // most peaks detected
  std::int32_t harmonics = 2;  // harmonics notched per peak or ring
  std::vector<DescreenPeak> peak_list;  // screen 4
};

struct DescreenSettings {
  double strength = 0;
  double notch_sigma = 0;
  double protect_radius = 0;
  double screen_frequency = 0;
  std::int32_t harmonics = 1;
  std::int32_t max_peaks = 1;
  bool detect = false;
  std::vector<DescreenPeak> peak_list;
};

// A picture of the spectrum (log magnitudes, the zero frequency in the
// middle) with the peaks, for a dialog.
struct DescreenSpectrum {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<DescreenPeak> peaks;
};

DescreenSettings descreen_settings(const DescreenOptions& options);

// peaks_out (optional) receives the peaks used.
bool descreen_u8(const View8& source, const View8& destination, const IRect& rect, const DescreenOptions& options,
                 std::vector<DescreenPeak>* peaks_out, std::string* error);

bool descreen_spectrum(const View8& source, const IRect& rect, const DescreenOptions& options, DescreenSpectrum* out,
                       std::string* error);

// The plane operation; destination may be null (spectrum only).
bool descreen_plane(const std::uint8_t* source, std::int64_t source_stride, std::int32_t width, std::int32_t height,
                    std::uint8_t* destination, std::int64_t destination_stride, const DescreenSettings& settings,
                    std::vector<DescreenPeak>* peaks_out, DescreenSpectrum* spectrum, std::string* error);

}  // namespace photodoc::fast

#pragma once

// Point-spread functions of the deblurring filters (Gaussian, lens, motion)
// and F24Conv, which convolves or correlates a float image with one, or
// divides by it in the frequency domain, on a separable, a tap-list or a
// spectral road. Images are rows x cols floats, rows back to back.

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// Blur kinds, in the order of the filters' "Remove" choices.
enum : int { kPsfGaussian = 0, kPsfLens = 1, kPsfMotion = 2 };

struct Psf {
  std::int32_t height = 1;  // odd
  std::int32_t width = 1;   // odd
  std::vector<float> kernel{1.0f};  // height x width, sums to 1, centre (height / 2, width / 2)
  bool separable = true;            // kernel = kernel1d (outer) kernel1d
  std::vector<float> kernel1d{1.0f};

  bool valid() const {
    return height > 0 && width > 0 && (height & 1) && (width & 1) &&
           kernel.size() == static_cast<std::size_t>(height) * static_cast<std::size_t>(width);
  }
  bool identity() const { return height == 1 && width == 1; }
};

struct F24Tap {
  std::int32_t dy = 0;
  std::int32_t dx = 0;
  float w = 0;
};

enum class F24Op : int { convolve = 0, correlate = 1, wiener = 2 };

// Fills psf from a kind, a size (Gaussian sigma, lens radius or motion
// length, 0..64 px) and an angle in degrees (motion only).
bool make_psf(int kind, Psf& psf, std::string* error, double size, double angle);

// How far a rect must grow so that the blur of its border is known.
std::int32_t psf_margin(int kind, double size);

// One tap per non-zero weight, row-major: (i - h/2, j - w/2) plain, or
// negated when mirrored.
std::vector<F24Tap> f24_taps(const Psf& psf, bool mirrored);

class F24Conv {
 public:
  // spectral: demand the frequency road (needed for the Wiener op).
  bool prepare(const Psf& psf, std::int32_t rows, std::int32_t cols, bool spectral, std::string* error);
  // in and out are rows x cols and must not overlap; nsr regularises the
  // Wiener op. Not for two threads at once: the work buffers are shared.
  bool run(const float* in, float* out, F24Op op, std::string* error, double nsr = 0) const;

  int road() const { return road_; }

 private:
  bool run_spectral(const float* in, float* out, F24Op op, double nsr, std::string* error) const;
  void run_separable(const float* in, float* out) const;
  void run_taps(const float* in, float* out, const std::vector<F24Tap>& taps) const;

  std::int32_t rows_ = 0, cols_ = 0;
  int road_ = -1;  // 0 separable, 1 taps, 2 spectral
  Psf psf_;
  std::vector<F24Tap> convolution_taps_, correlation_taps_;
  std::size_t frows_ = 0, fcols_ = 0;
  std::vector<std::complex<float>> spectrum_;
  mutable std::vector<float> work_;
  mutable std::vector<std::complex<float>> work_spectrum_;
  mutable std::vector<float> scratch_;
};

// The rect of a view as floats (byte x 1/255), rows back to back.
void f24_read_plane(const View8& view, const IRect& rect, std::vector<float>& out);

// out (resized) = src convolved with the Gaussian PSF of sigma; sigmas the
// PSF builder does not take (above 64) blur with the engine's Gaussian plan.
bool gaussian_blur_f24(const float* src, std::int32_t rows, std::int32_t cols, std::vector<float>& out,
                       std::string* error, double sigma);

}  // namespace photodoc::fast

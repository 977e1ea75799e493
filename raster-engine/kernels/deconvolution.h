#pragma once

// Deconvolution of float images by a point-spread function (Richardson-Lucy
// with noise damping and total-variation regularisation; one-step Wiener),
// and the two Sharpen filters built on them: Smart Sharpen (Richardson-Lucy,
// mixed back by an amount and faded in shadows and highlights) and Deblur
// (Wiener, with the blur given or estimated from the picture).

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"
#include "raster-engine/kernels/psf_convolution.h"

namespace photodoc::fast {

// src and dst are rows x cols; dst is written only at the end.
bool rl_deconv_f32(const float* src, std::int32_t rows, std::int32_t cols, const Psf& psf, int iterations,
                   double damping, double tv, float* dst, std::string* error);
bool wiener_f32(const float* src, std::int32_t rows, std::int32_t cols, const Psf& psf, float* dst,
                std::string* error, double nsr);

struct SmartSharpenParams {
  std::int32_t remove = kPsfGaussian;
  double radius = 2;
  double angle = 0;
  double amount = 100;
  double reduce_noise = 20;
  bool more_accurate = false;
  double fade_shadow = 0;
  double tonal_width_shadow = 50;
  double fade_highlight = 0;
  double tonal_width_highlight = 50;
  double fade_radius = 10;
};

bool smart_sharpen_u8(const View8& src, const View8& dst, const IRect& rect, const SmartSharpenParams& params,
                      std::string* error);

// Kind 0 with size 0: no blur.
struct PsfEstimate {
  std::uint8_t kind = kPsfGaussian;
  double size = 0;
  double angle = 0;
  double score = 0;  // lower is sharper
};

// The score of one candidate on an image: sparseness of the deconvolved
// gradients plus twice the overshoot; 1e9 for an unusable candidate.
double score_psf(const float* image, std::int32_t rows, std::int32_t cols, int kind, std::int32_t border_limit,
                 double size, double angle, double scale);

// kind -1 tries every blur kind; out is always overwritten.
bool estimate_psf(const View8& src, const IRect& rect, int kind, PsfEstimate& out, std::string* error,
                  double max_size);

bool deblur_u8(const View8& src, const View8& dst, const IRect& rect, const PsfEstimate& estimate, double noise,
               double amount, std::string* error);

}  // namespace photodoc::fast

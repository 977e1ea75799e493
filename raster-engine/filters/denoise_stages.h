#pragma once

// The float-plane stages of the Denoise filter: luminance noise removal
// (optional JPEG artifact removal, noise estimation, non-local means, the
// removed detail given back wavelet-cleaned, optional sharpening), colour
// noise removal by a guided filter steered by the denoised luma, and the
// small Gaussian behind the sharpening. Planes hold 0..1.

#include <cstdint>
#include <string>

#include "raster-engine/filters/plane_f.h"

namespace photodoc::fast {

// Each range is enforced where the value is used: values above count as
// the maximum; NaN, infinite and negative values as 0.
struct DenoiseOptions {
  double strength = 0;            // luminance noise reduction, 0..10
  double preserve_details = 0;    // share of the removed detail given back unthresholded, 0..100
  double reduce_color_noise = 0;  // chroma noise reduction, 0..100
  double sharpen_details = 0;     // unsharp amount after denoising, 0..100
  bool remove_jpeg_artifact = false;
  std::int32_t threads = 0;  // every stage; 0: every worker
};

// v limited to 0..top, NaN, infinite and negative values giving 0.
double denoise_range(double v, double top);

// The non-local means settings for a strength (limited to 0..10).
std::int32_t nlm_patch_radius(double strength);
std::int32_t nlm_search_radius(double strength);
double nlm_h(double strength, double sigma);
bool denoise_is_noop(const DenoiseOptions& options);

// dst may be src. sigma_out (optional) receives the measured noise level.
bool denoise_luma_f32(const ConstPlaneF& src, const DenoiseOptions& options, const PlaneF& dst, float* sigma_out,
                      std::string* error);

// amount: the Reduce Color Noise percentage; sigma: the noise measured on
// the luma. dst may be the chroma plane.
bool denoise_chroma_f32(const ConstPlaneF& guide, const ConstPlaneF& chroma, const PlaneF& dst, double amount,
                        float sigma, std::int32_t threads, std::string* error);

// Separable Gaussian with edge replication; sigma limited to 0..16, a
// sigma of 1e-6 or less copies. dst may be src.
bool small_gaussian_f32(const ConstPlaneF& src, double sigma, const PlaneF& dst, std::int32_t threads,
                        std::string* error);

}  // namespace photodoc::fast

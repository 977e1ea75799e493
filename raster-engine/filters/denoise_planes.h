#pragma once

// The 8-bit face of the Denoise filter: cuts a working region around the
// filter rect on the 8-pixel JPEG grid, converts it to float, sends the
// planes through the luma and chroma stages by the document's colour model
// and writes the rect back (destinations are rect-sized).

#include <cstdint>
#include <string>

#include "raster-engine/document/irect.h"
#include "raster-engine/filters/denoise_stages.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// Colour model of a three-plane set: R, G, B; Lab's lightness and colour;
// or planes denoised each as luma. Other plane counts are always
// independent.
enum DenoiseModel : std::int32_t { kDenoiseRgb = 0, kDenoiseLab = 1, kDenoiseIndependent = 2 };

bool denoise_planes_u8(const View8* src, const View8* dst, std::int32_t count, const IRect& rect,
                       std::int32_t model, bool remove_jpeg_artifact, std::string* error, double strength,
                       double preserve_details, double reduce_color_noise, double sharpen_details);

// One plane, as luma.
bool denoise_u8(const View8& src, const View8& dst, const IRect& rect, bool remove_jpeg_artifact, std::string* error,
                double strength, double preserve_details, double reduce_color_noise, double sharpen_details);

// The pixels of context the kernel reads around a rect.
std::int32_t denoise_halo(bool remove_jpeg_artifact, double strength, double reduce_color_noise,
                          double sharpen_details);
std::int32_t denoise_options_halo(const DenoiseOptions& options);

}  // namespace photodoc::fast

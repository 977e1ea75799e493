#pragma once

// Removes the two defects of block-coded (JPEG) pictures from float planes:
// ringing inside the coding blocks (thresholding each 8 x 8 block's DCT)
// and steps at the block borders (a ramp correction across each border);
// and the 8-bit Reduce JPEG Artifacts kernel, which cuts a grid-aligned
// working region around its rect.
//
// Block phase (px, py): the document coordinates of the plane's top-left
// pixel; block borders lie where x + px and y + py are multiples of the
// block size. Strengths are 0..1 (above counts as 1; NaN, infinite and
// negative as 0); threads <= 0 means every worker.

#include <cstdint>
#include <string>

#include "raster-engine/document/irect.h"
#include "raster-engine/filters/plane_f.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// The orthonormal 8 x 8 DCT-II of 64 floats in row order (M X M^T) and its
// inverse (M^T C M), single precision with fused multiply-adds.
void dct8x8_forward(const float* in, float* out);
void dct8x8_inverse(const float* in, float* out);

bool jpeg_dering_f32(const ConstPlaneF& src, const PlaneF& dst, std::int32_t block_size, double strength,
                     float sigma, std::int32_t px, std::int32_t py, std::int32_t threads, std::string* error);
bool jpeg_deblock_f32(const ConstPlaneF& src, const PlaneF& dst, std::int32_t block_size, double strength,
                      std::int32_t px, std::int32_t py, std::int32_t threads, std::string* error);
// Deringing (with the noise measured on src first), then deblocking.
bool reduce_jpeg_artifacts_f32(const ConstPlaneF& src, const PlaneF& dst, std::int32_t block_size, double deblock,
                               double dering, std::int32_t px, std::int32_t py, std::int32_t threads,
                               std::string* error);

// blockiness and ringing are percentages 0..100; dst is rect-sized.
bool reduce_jpeg_artifacts_u8(const View8& src, const View8& dst, const IRect& rect, std::int32_t block_size,
                              std::string* error, double blockiness, double ringing);

// The argument check of the 8-bit denoising kernels: valid views
// ("invalid plane view"), a non-empty rect inside the source ("the filter
// rect is not inside the source plane"), a destination at least rect-sized
// ("the destination plane is smaller than the filter rect").
bool check_filter_planes(const View8& src, const View8& dst, const IRect& rect, std::string* error);

// A strength as the stages use it: NaN, infinite and negative give 0.
double unit_strength(double v);

}  // namespace photodoc::fast

#pragma once

// Separable resizing of one plane: one kernel kind per axis, tap tables built
// once per call, destination rows in bands on the worker pool.

#include <cstdint>
#include <vector>

#include "raster-engine/geometry/geometry_kernels.h"

namespace photodoc::fast {

// Kernel kinds; any other value behaves as nearest, named "?".
enum ResampleKind : int { kNearest = 0, kBilinear = 1, kBicubic = 2, kLanczos3 = 3, kArea = 4 };

// "Nearest", "Bilinear", "Bicubic", "Lanczos3", "Area".
const char* resample_kind_name(int kind);
// Support radius in source pixels at scale 1 (0 for Area, whose footprint is
// the destination pixel).
double resample_kind_support(int kind);
// Weight of a tap at distance x (unscaled): triangle, Catmull-Rom cubic,
// Lanczos3 sinc(x) sinc(x/3); Area has no distance form and weighs 0.
double resample_kind_weight(int kind, double x);
// Area when the source is at least twice the destination, else Lanczos3.
int auto_resample_kind(std::int32_t source_length, std::int32_t destination_length);

// The taps of one axis: destination index i reads count[i] consecutive source
// samples from first[i], weighted by weights[offset[i] ...], which sum to 1.
struct ResampleAxis {
  std::int32_t src_len = 0;
  std::int32_t dst_len = 0;
  std::int32_t max_taps = 0;
  std::vector<std::int32_t> first;
  std::vector<std::int32_t> count;
  std::vector<std::int32_t> offset;
  std::vector<float> weights;
};

// False when a length is below 1.
bool build_resample_axis(std::int32_t source_length, std::int32_t destination_length, int kind, ResampleAxis& out);

// Fills the destination (whose size is the target size) from the source;
// kx filters columns, ky rows. False, writing nothing, when a view is
// unusable.
bool resample_u8(const GeoPlane<const std::uint8_t>& source, const GeoPlane<std::uint8_t>& destination, int kx,
                 int ky);
bool resample_u16(const GeoPlane<const std::uint16_t>& source, const GeoPlane<std::uint16_t>& destination, int kx,
                  int ky);

// One process-wide function pointer for a blend back end; the resamplers
// never call it. Install it before any resampling runs.
using ResampleHook = void (*)();
void set_resample_hook(ResampleHook hook);
ResampleHook resample_hook();

}  // namespace photodoc::fast

#pragma once

// Clarity, Texture and Dehaze: one kernel over 1 to 16 8-bit planes of a
// rect, lifted into floats (0..1). A luminance base plane is built; Clarity
// takes its detail from a local Laplacian filter, Texture from a
// rolling-guidance base, and the detail is added to every plane; Dehaze
// inverts the haze model with the dark-channel prior instead. Also the
// float-plane operators they stand on.

#include <cstdint>
#include <functional>
#include <string>

#include "raster-engine/filters/plane_f.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

enum class EnhanceLuma : std::uint8_t {
  colour = 0,     // planes 0, 1, 2 are R, G, B
  lightness = 1,  // plane 0 is Lab lightness, the only plane changed
  other = 2,      // the mean of the planes
};

struct EnhanceOptions {
  std::uint8_t kind = 0;  // 0 Clarity, 1 Texture, 2 Dehaze
  EnhanceLuma luma = EnhanceLuma::other;
  double amount = 0;  // percent, -100..100
  double radius = 0;  // pixels
  std::int32_t threads = 0;
};

struct LocalLaplacianOptions {
  double alpha = 1;  // exponent of small differences; below 1 enhances detail
  double beta = 1;   // slope of differences beyond sigma
  double sigma = 0.25;
  std::int32_t levels = 0;   // 0, negative or too many: as many as the size allows
  std::int32_t samples = 12; // intensity levels, 2..64
  std::int32_t threads = 0;
};

struct DehazeOptions {
  double strength = 1;            // 0..1
  std::int32_t patch_radius = 7;  // 1..255
  std::int32_t guided_radius = 0; // below 1: automatic
  double eps = 0.0001;
  double t_min = 0.1;  // 0.001..1
  std::int32_t threads = 0;
};

struct RollingGuidanceOptions {
  std::int32_t radius = 1;
  double eps = 0.01;
  std::int32_t iterations = 4;
  std::int32_t threads = 0;
};

// src and dst are arrays of count views; dst[i] receives the rect from its
// own origin.
bool enhance_planes(const View8* src, const View8* dst, int count, const IRect& rect, const EnhanceOptions& options,
                    std::string* error);

// fn(first_row, end_row) over the bands of a rows x cols area, halo 0.
void enhance_rows(int rows, int cols, const std::function<void(int, int)>& fn);

// The base plane: 0.3 R + 0.59 G + 0.11 B for the colour mode with three
// or more planes, else the mean.
void enhance_luma(const ConstPlaneF* planes, int count, EnhanceLuma mode, const PlaneF& out);

// The minimum over the (2 radius + 1)^2 square around each sample, clipped
// to the plane; tmp and dst have src's size.
void min_window(const ConstPlaneF& src, int radius, const PlaneF& tmp, const PlaneF& dst);

bool local_laplacian_f32(const ConstPlaneF& src, const LocalLaplacianOptions& options, const PlaneF& dst,
                         std::string* error);

// airlight (optional) receives one value per plane.
bool dehaze_f32(const ConstPlaneF* planes, int count, const ConstPlaneF& guide, bool colour,
                const DehazeOptions& options, const PlaneF* out, double* airlight, std::string* error);

bool rolling_guidance(const ConstPlaneF& src, const RollingGuidanceOptions& options, const PlaneF& dst,
                      std::string* error);

}  // namespace photodoc::fast

#pragma once

// The calling frame of the painterly kernels (Oil Paint, and the stylize
// filters that follow it): a set of 1 to 8 same-sized byte planes filtered
// jointly, their validation, what the planes hold, the luminance of a set,
// the conversions between bytes and floats, and the seeded value noise
// that gives the strokes and paper their texture.
//
// A kernel reads a margin of context around the filter rect (clamped into
// the planes) and writes the rect into rect-sized destination planes: source
// pixel (y, x) lands on destination pixel (y - rect.top, x - rect.left).

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/filters/plane_f.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// What the planes of a set hold; the luminance follows it.
enum class StylizeSpace : std::int32_t {
  Generic = 0,  // anything: the mean of the planes
  Rgb = 1,      // R, G, B: 0.30 R + 0.59 G + 0.11 B with three planes
  Lab = 2,      // L, a, b: the lightness plane with three planes
};

constexpr std::int32_t kMaxJointPlanes = 8;

// The check every painterly kernel runs first; the first failure wins.
bool check_joint_planes(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                        std::string* error);

// Luminance of the rect of a plane set as floats in 0..1 into a rect-sized
// plane, on the kernel pool.
bool stylize_luma(const View8* sources, std::int32_t count, const IRect& rect, StylizeSpace space, const PlaneF& out,
                  std::string* error);

// One work plane per source plane, filled with the work area's samples
// (bytes to floats); the message of a failure starts with `name`.
bool stylize_work_planes(const View8* sources, std::int32_t count, const IRect& work, const char* name,
                         std::vector<OwnedPlaneF>& planes, std::string* error);

// The luminance rule over float planes of one size, into `out` (their size).
void stylize_luma_of(const std::vector<OwnedPlaneF>& planes, StylizeSpace space, const PlaneF& out);

// Fractal value noise in [0, 1): octaves limited to 1..8, scale below 0.5
// taken as 0.5; x is the column and y the row.
float value_noise(std::int32_t octaves, std::uint32_t seed, double x, double y, double scale);

// The rect grown by `margin` on every side, clipped to the plane.
inline IRect stylize_work_area(const IRect& rect, std::int32_t margin, const View8& plane) {
  return clip_to({rect.top - margin, rect.left - margin, rect.bottom + margin, rect.right + margin}, plane.rows,
                 plane.cols);
}

// A byte as the kernels read it (single-precision 1/255).
inline float stylize_sample(std::uint8_t v) { return static_cast<float>(v) * 0.003921569f; }

// A final value back to a byte: value * 255 rounded half away from zero,
// limited to 0..255 (NaN gives 0).
inline std::uint8_t stylize_byte(float v) {
  const float p = v * 255.0f;
  if (!(p > 0.0f)) return 0;
  if (p >= 255.0f) return 255;
  return static_cast<std::uint8_t>(std::round(p));
}

// Luminance of one pixel from `count` float samples.
inline float stylize_luminance(const float* v, std::int32_t count, StylizeSpace space) {
  if (count == 3 && space == StylizeSpace::Rgb)
    return std::fma(11.0f, v[2], std::fma(30.0f, v[0], 59.0f * v[1])) * 0.01f;
  if (count == 3 && space == StylizeSpace::Lab) return v[0];
  float sum = 0;
  for (std::int32_t k = 0; k < count; ++k) sum += v[k];
  return sum / static_cast<float>(count);
}

}  // namespace photodoc::fast

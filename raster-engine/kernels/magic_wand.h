#pragma once

// The magic wand: the colour range of a sample area, then the coverage of
// the pixels whose colour lies within a tolerance of it, either connected
// to the seeds (4-connected scan-line fill) or anywhere. Knows nothing of
// documents: planes in, a plane-sized mask out, both in plane coordinates.

#include <array>
#include <cstdint>
#include <string>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane8.h"

namespace photodoc::fast {

// The planes to compare, not owned. Well formed when count is 1 (one grey
// or single channel plane) or 3 (R, G, B), width and height are at least 1,
// and each counted plane is set with a stride of at least width.
struct WandSource {
  std::array<const std::uint8_t*, 3> planes{};
  std::array<std::int32_t, 3> strides{};
  std::int32_t count = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Accepted values per channel. One plane: channel 0 only. Three planes: R,
// G, B, then (G - R + 255) >> 1, (B - G + 255) >> 1, (R - B + 255) >> 1.
struct WandRange {
  std::array<std::int32_t, 6> lo{0, 0, 0, 0, 0, 0};
  std::array<std::int32_t, 6> hi{255, 255, 255, 255, 255, 255};
};

struct WandOptions {
  std::int32_t tolerance = 32;  // clamped to 0..255; halved for difference channels
  bool anti_alias = true;
  bool contiguous = true;
};

// The range of the sample area trimmed by `percent` (0..100) of its pixels
// at each end of each channel. With a mask the area is every pixel whose
// mask byte (mask rows `mask_stride` apart, plane coordinates) is 128 or
// more; without one it is `sample_rect` cut to the planes. False, `range`
// untouched, for a malformed source or an area without pixels.
bool wand_range(const WandSource& source, const std::uint8_t* sample_mask, std::int32_t sample_mask_stride,
                const IRect& sample_rect, std::int32_t percent, WandRange& range);

// `out_mask` becomes a height x width coverage plane (255 selected, graded
// values along the edge with anti-aliasing) and `out_bounds` the bounds of
// its non-zero pixels ({0, 0, 0, 0} when none; set so first of all). Seeds
// are taken like the sample area of wand_range and are selected whatever
// their colour. False with "magic wand: malformed source planes" or "magic
// wand: mask allocation failed".
bool wand_select(const WandSource& source, const WandRange& range, const WandOptions& options,
                 const std::uint8_t* seed_mask, std::int32_t seed_mask_stride, const IRect& seed_rect,
                 Plane8& out_mask, IRect& out_bounds, std::string* error);

}  // namespace photodoc::fast

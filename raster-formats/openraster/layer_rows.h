#pragma once

// The pixels of a layer or a composite in any document mode as packed 8-bit
// RGB or RGBA rows, the form the OpenRaster writer's PNG images take; and
// the box reduction of such rows for thumbnails.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/color_table.h"
#include "raster-engine/document/irect.h"
#include "raster-engine/document/layer_mask.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/document/plane8.h"

namespace photodoc {

// One row of CMYK planes (255 is no ink) to RGB.
using CmykRowsToRgb = void (*)(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y,
                               const std::uint8_t* k, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                               std::size_t count, void* context);

struct RowConvertContext {
  Mode mode = Mode::RGB;
  const ColorTable* color_table = nullptr;  // Indexed documents
  std::vector<const Plane8*> planes;        // the colour planes, in the mode's order
  // Null: (C·K + 127) / 255 and the like on the stored values.
  CmykRowsToRgb cmyk_to_rgb = nullptr;
  void* cmyk_context = nullptr;
};

// Converts the planes over `rect` (canvas pixels; the planes are rect-sized)
// into rows of width × channels bytes. The alpha of each pixel is the
// transparency value times an enabled mask's value at the same canvas spot
// (its default outside its bounds). Channels is 3 when every alpha is 255,
// else 4. False with a sentence when the planes do not fit the mode or rect.
bool rows_from_planes(const RowConvertContext& context, const IRect& rect, const Plane8* transparency,
                      const LayerMask* mask, std::vector<std::uint8_t>* rows, int* channels,
                      std::string* error = nullptr);

// Reduces packed rows of source_height × source_width pixels to
// target_height × target_width: each target pixel is the rounded mean of its
// box of source pixels.
void box_downscale(const std::uint8_t* rows, std::int32_t source_height, std::int32_t source_width, int channels,
                   std::int32_t target_height, std::int32_t target_width, std::vector<std::uint8_t>* out);

}  // namespace photodoc

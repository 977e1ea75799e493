#pragma once

// A pixel layer's planes as premultiplied colour: the conversion every layer
// surface, live preview and RGBA snapshot of a layer goes through.

#include <cstdint>

#include "raster-engine/compositor/argb32.h"
#include "raster-engine/document/color_table.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/document/pixel_layer.h"

namespace photodoc {

namespace color {
class CmykProfile;
}

// Writes `rows` rows of `width` premultiplied pixels, R, G, B, A bytes each,
// from the layer's planes at column x, row y (plane coordinates) to `out`
// (`out_row_bytes` apart). Alpha comes from the transparency plane (255
// without one); a colour value v is stored as (v·a + 127) / 255. The channel
// mask (bits of visible colour planes, −1 all) shows one channel as grey or
// replaces hidden ones by neutral constants. `color_table` is the document's
// (Indexed); `cmyk` null means the built-in CMYK profile. A row whose mode
// lacks the planes it needs is written as zeros.
void planes_to_rgba(const PixelLayer& source, Mode mode, const ColorTable* color_table,
                    std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t rows,
                    std::uint8_t* out, std::size_t out_row_bytes, std::int32_t channel_mask,
                    const color::CmykProfile* cmyk);

// The same into premultiplied ARGB32 words (`out_stride` in words).
void planes_to_argb32(const PixelLayer& source, Mode mode, const ColorTable* color_table,
                      std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t rows,
                      Argb32* out, std::size_t out_stride, std::int32_t channel_mask,
                      const color::CmykProfile* cmyk);

// How a document's planes read as colour: the arguments every conversion of
// one frame shares (the table and profile outlive the frame).
struct PlanesFormat {
  Mode mode = Mode::RGB;
  const ColorTable* color_table = nullptr;
  std::int32_t channel_mask = -1;
  const color::CmykProfile* cmyk = nullptr;
};

}  // namespace photodoc

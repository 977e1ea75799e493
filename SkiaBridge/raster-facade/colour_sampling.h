#pragma once

// What colour lies under a document point, as the eyedroppers ask: the
// document's own channel values, averaged over a square where asked, from
// the visible layers composited on the CPU. Main thread; the document is
// borrowed while the square is drawn and left as it was.

#include <cstdint>

#include "raster-engine/document/divuz_document.h"

namespace skiabridge {

// One sampled point. An empty record (`valid` 0) has every other field 0
// and `index` −1.
struct WexoDivuzSample {
  std::int32_t valid = 0;
  // Filled channel values, at most 8, in plane order.
  std::int32_t channelCount = 0;
  std::uint8_t channels[8] = {};
  // The mean coverage of the square, 0…255.
  std::uint8_t alpha = 0;
  // The colour in RGB where the mode gives it plainly (RGB, Grayscale,
  // Bitmap, Multichannel by its first channel, Indexed by its table); 0 in
  // CMYK and Lab.
  std::uint8_t r = 0, g = 0, b = 0;
  // The palette index in Indexed documents.
  std::int32_t index = -1;
};

// The visible root layers composited over the square of `radius` (clamped
// to 0…64) around (x, y), cut to the document. Nothing covered, a point
// outside the document or a refused composite: an empty record.
WexoDivuzSample sample_source_at(const photodoc::DivuzDocument* document, std::int64_t x, std::int64_t y,
                                 std::int64_t radius);

}  // namespace skiabridge

/*
 * Makes a document whose pixels depend only on its size and depth, since the noise starts from a
 * fixed seed. The caller owns the result.
 */
#pragma once

// The benchmarks' stand-in for a photograph: one RGB layer of smooth
// gradients with grain, different per channel; with 16-bit twins when
// `depth` is 16.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace korvi::bench {

inline std::unique_ptr<photodoc::DivuzDocument> photo_document(int rows, int cols, int depth) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, rows, cols, false);
  photodoc::PixelLayer* layer = doc->active_pixel_layer();
  // Promotion has to come before the loops, which take rows from deep_planes. Any depth other than
  // 16 leaves the document at 8 bits.
  if (depth == 16) {
    layer->promote_to_deep();
    doc->depth = 16;
  }
  std::uint32_t noise = 12345;
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < rows; ++y) {
      std::uint8_t* row = layer->planes[static_cast<std::size_t>(c)].row(y);
      std::uint16_t* deep = depth == 16 ? layer->deep_planes[static_cast<std::size_t>(c)].row(y) : nullptr;
      for (int x = 0; x < cols; ++x) {
        noise = noise * 1664525u + 1013904223u;
        // Grain stays within 1/64 either way, so values lie between about 0.13 and 0.87.
        const double v = 0.5 + 0.35 * std::sin(x * (0.002 + 0.001 * c)) * std::cos(y * 0.003) +
                         (static_cast<int>(noise >> 24) - 128) / 8192.0;
        const auto s = static_cast<std::uint16_t>(std::clamp(v, 0.0, 1.0) * 65535.0);
        // The 8-bit plane is filled at both depths with the high byte: 32767 gives 127.
        row[x] = static_cast<std::uint8_t>(s >> 8);
        if (deep) deep[x] = s;
      }
    }
  }
  return doc;
}

}  // namespace korvi::bench

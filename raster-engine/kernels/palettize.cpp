/*
 * Recolours a rect of one to four planes with a limited palette. The planes are interleaved into a
 * private buffer, a palette is built or derived from that buffer, the buffer is mapped in place,
 * and the result is split back into planes. Sources are read at the rect's position, whereas
 * destinations and the index plane are written from their own row and column 0. All writes to the
 * caller's memory come after the last step that can fail.
 */
#include "raster-engine/kernels/palettize.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/palette_mapping.h"
#include "raster-engine/kernels/palette_quantiser.h"

namespace photodoc::fast {

bool palettize(const View8* sources, const View8* destinations, unsigned planes, const IRect& rect, int colours,
               int palette_kind, int method, DitherMethod dither, int amount, bool serpentine, Palette* palette_out,
               std::uint8_t* index_out, int index_stride, std::string* error) {
  if (sources == nullptr || destinations == nullptr || planes < 1 || planes > 4) {
    set_error(error, "Palettize needs 1 … 4 colour planes");
    return false;
  }
  for (unsigned k = 0; k < planes; ++k) {
    if (!check_views(sources[k], destinations[k], rect, error)) return false;
  }
  const int w = rect.width(), h = rect.height();
  // index_stride is in bytes, one per index, and matters only when an index plane is requested.
  if (index_out != nullptr && index_stride < w) {
    set_error(error, "the index plane is narrower than the rect");
    return false;
  }
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::vector<std::uint8_t> image, indices;
  try {
    image.resize(pixels * planes);
    if (index_out != nullptr) indices.resize(pixels);
  } catch (const std::bad_alloc&) {
    set_error(error, "Palettize: could not allocate the pixel copy");
    return false;
  }
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = image.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * planes;
    for (unsigned k = 0; k < planes; ++k) {
      const std::uint8_t* in = sources[k].row(rect.top + y) + rect.left;
      // Plane k goes to byte k of each pixel: with three planes, x = 2 of plane 1 lands at offset
      // 7 of the row.
      for (int x = 0; x < w; ++x) row[static_cast<std::size_t>(x) * planes + k] = in[x];
    }
  }

  Palette palette;
  bool built = false;
  // Adaptive and unknown kinds leave built false, as does a fixed palette that reports failure;
  // both then go to the quantiser below. The web palette is used for three planes only.
  switch (static_cast<PaletteKind>(palette_kind)) {
    case PaletteKind::Uniform: built = uniform_palette(planes, colours, palette); break;
    case PaletteKind::Web:
      built = planes == 3 ? web_palette(palette) : uniform_palette(planes, colours, palette);
      break;
    case PaletteKind::Grayscale: built = gray_palette(planes, std::clamp(colours, 2, 256), palette); break;
    default: break;
  }
  if (!built && !quantize_palette(image.data(), static_cast<std::int64_t>(pixels), planes, colours, method, palette, error)) {
    return false;
  }

  // Input and output are the same buffer, which map_to_palette allows, so no second pixel copy is
  // needed.
  if (!map_to_palette(image.data(), w, h, static_cast<int>(planes), palette, dither, amount, serpentine, image.data(),
                      index_out != nullptr ? indices.data() : nullptr, error)) {
    return false;
  }
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = image.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * planes;
    for (unsigned k = 0; k < planes; ++k) {
      std::uint8_t* out = destinations[k].row(y);
      for (int x = 0; x < w; ++x) out[x] = row[static_cast<std::size_t>(x) * planes + k];
    }
    if (index_out != nullptr) {
      // Indices are packed w to a row, while the caller's rows lie index_stride apart; bytes
      // beyond w in each row are left untouched.
      std::memcpy(index_out + static_cast<std::size_t>(y) * static_cast<std::size_t>(index_stride),
                  indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w), static_cast<std::size_t>(w));
    }
  }
  if (palette_out != nullptr) *palette_out = palette;
  return true;
}

}  // namespace photodoc::fast

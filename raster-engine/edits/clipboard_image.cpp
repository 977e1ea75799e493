/*
 * Turns rows of premultiplied RGBA bytes into an RGB clipboard record. The planes are allocated
 * first, then worker threads split the rows among them, each writing its own rows. The source
 * stamp fields keep their defaults, which mark the record as not copied from a document.
 */
#include "raster-engine/edits/clipboard_image.h"

#include <algorithm>

#include "platform/worker_pool.h"

namespace photodoc {

std::optional<Clipboard> clipboard_from_premultiplied_rgba(const std::uint8_t* rgba, std::int32_t width,
                                                           std::int32_t height, std::size_t stride, bool has_alpha) {
  // The stride is compared as size_t, so a negative or short row distance cannot pass for a valid
  // one.
  if (!rgba || width <= 0 || height <= 0 || width > 30720 || height >= 32768 ||
      stride < static_cast<std::size_t>(width) * 4) {
    return std::nullopt;
  }
  Clipboard clip;
  clip.mode = Mode::RGB;
  clip.rect = IRect{0, 0, height, width};
  ColorTable::identity(&clip.color_table);
  for (int k = 0; k < 3; ++k) {
    clip.planes.push_back(Plane8::allocate(height, width));
    if (!clip.planes.back().has_data()) return std::nullopt;
  }
  if (has_alpha) {
    clip.alpha = Plane8::allocate(height, width, 255);
    if (!clip.alpha->has_data()) return std::nullopt;
  }
  platform::parallel_for(0, height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* src = rgba + static_cast<std::size_t>(y) * stride;
      std::uint8_t* r = clip.planes[0].row(y);
      std::uint8_t* g = clip.planes[1].row(y);
      std::uint8_t* b = clip.planes[2].row(y);
      std::uint8_t* a = has_alpha ? clip.alpha->row(y) : nullptr;
      for (int x = 0; x < width; ++x, src += 4) {
        unsigned c[3] = {src[0], src[1], src[2]};
        if (a) {
          const unsigned alpha = src[3];
          if (alpha > 0 && alpha < 255) {
            // Rounded division: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap catches
            // colours larger than their alpha, such as 200 at alpha 100, which would give 510.
            for (unsigned& v : c) v = std::min(255u, (v * 255 + alpha / 2) / alpha);
          }
          a[x] = static_cast<std::uint8_t>(alpha);
        }
        r[x] = static_cast<std::uint8_t>(c[0]);
        g[x] = static_cast<std::uint8_t>(c[1]);
        b[x] = static_cast<std::uint8_t>(c[2]);
      }
    }
  });
  return clip;
}

}  // namespace photodoc

/*
 * Converts a rendered ARGB32 image surface to a coverage mask by weighting each pixel's colour
 * bytes in fixed point. Rows are split into bands for the worker pool; bands share the source
 * read-only and write separate rows.
 */
#include "vector-engine/render/luminance_mask.h"

#include <cstdint>

#include "platform/worker_pool.h"

namespace svgscene::renderer {

ImageRef luminance_to_alpha(cairo_surface_t* content) {
  if (content == nullptr || cairo_surface_get_type(content) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(content) != CAIRO_FORMAT_ARGB32) {
    return {};
  }
  // Pending drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(content);
  const int width = cairo_image_surface_get_width(content);
  const int height = cairo_image_surface_get_height(content);
  ImageRef mask = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
  if (!mask) return {};
  cairo_surface_flush(mask.get());
  const unsigned char* src = cairo_image_surface_get_data(content);
  const int src_stride = cairo_image_surface_get_stride(content);
  unsigned char* dst = cairo_image_surface_get_data(mask.get());
  const int dst_stride = cairo_image_surface_get_stride(mask.get());
  // Weights in 1/65536 that sum to exactly 65536, so white gives 255.
  constexpr std::uint32_t kR = 13933;  // 0.2126
  constexpr std::uint32_t kG = 46871;  // 0.7152
  constexpr std::uint32_t kB = 4732;   // 0.0722
  platform::parallel_for(0, height, [&](int band_begin, int band_end) {
    for (int y = band_begin; y < band_end; ++y) {
      const std::uint32_t* in = reinterpret_cast<const std::uint32_t*>(src + static_cast<std::size_t>(y) * src_stride);
      unsigned char* out = dst + static_cast<std::size_t>(y) * dst_stride;
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = in[x];
        // The alpha byte is not read, because premultiplied colours already carry it. The sum is
        // at most 255 * 65536, which fits 32 bits.
        const std::uint32_t lum = kR * ((p >> 16) & 255) + kG * ((p >> 8) & 255) + kB * (p & 255);
        // Adding half of 65536 rounds to nearest: pure red gives (13933 * 255 + 32768) >> 16 = 54.
        out[x] = static_cast<unsigned char>((lum + 32768) >> 16);
      }
    }
  }, 32);
  cairo_surface_mark_dirty(mask.get());
  return mask;
}

}  // namespace svgscene::renderer

/*
 * Turns premultiplied RGBA bytes into a Cairo surface and paints that through two stacked
 * transforms. assign drops the old picture before it checks its input, so a failed call leaves the
 * object empty and draw does nothing.
 */
#include "SkiaBridge/canvas-tools/raster_float_image.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace skiabridge {

bool RasterFloatImage::assign(const std::string& rgba, int width, int height, double left, double top) {
  image_.reset();
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * 4 * height) return false;
  svgscene::cairo::Surface surface = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, width, height);
  if (!surface) return false;
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const auto* src = reinterpret_cast<const unsigned char*>(rgba.data()) + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, src += 4) {
      // A CAIRO_FORMAT_ARGB32 pixel is one native-endian word with alpha on top, so the bytes 10
      // 20 30 FF (hex) become 0xFF102030. Shifting gives that on either byte order.
      row[x] = (std::uint32_t{src[3]} << 24) | (std::uint32_t{src[0]} << 16) | (std::uint32_t{src[1]} << 8) | src[2];
    }
  }
  cairo_surface_mark_dirty(surface.get());
  image_ = std::move(surface);
  left_ = left;
  top_ = top;
  return true;
}

void RasterFloatImage::draw(cairo_t* cr, const cairo_matrix_t& camera, const cairo_matrix_t& place) const {
  if (!image_) return;
  cairo_save(cr);
  cairo_transform(cr, &camera);
  // Cairo applies the newest transform first, so a point goes through `place` and then `camera`;
  // swapping the calls would place in device pixels.
  cairo_transform(cr, &place);
  cairo_set_source_surface(cr, image_.get(), left_, top_);
  // Whole-pixel moves stay sharp; a scaled or turned image is smoothed.
  const bool translation = place.xx == 1 && place.yy == 1 && place.xy == 0 && place.yx == 0;
  cairo_pattern_set_filter(cairo_get_source(cr), translation ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace skiabridge

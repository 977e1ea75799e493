#pragma once

// The outside checks' common ground with the peers' PNGs: pictures
// composited over white as 8-bit RGB, read from a PNG or from straight
// RGBA, and their mean difference.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "vector-engine/render/cairo_objects.h"

namespace skiabridge::outside {

struct White {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
};

// Straight RGBA composited over white, as the peers' PNGs are drawn.
inline White over_white(const std::vector<std::uint8_t>& rgba, int w, int h) {
  White out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
    for (int k = 0; k < 3; ++k) {
      const int a = rgba[i * 4 + 3], c = rgba[i * 4 + k];
      out.rgb[i * 3 + k] = static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
    }
  return out;
}

// A PNG over white; empty when it cannot be read.
inline White png_over_white(const std::filesystem::path& path) {
  svgscene::cairo::Surface surface(cairo_image_surface_create_from_png(path.string().c_str()));
  White out;
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return out;
  out.w = cairo_image_surface_get_width(surface.get());
  out.h = cairo_image_surface_get_height(surface.get());
  out.rgb.resize(static_cast<std::size_t>(out.w) * out.h * 3);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      const std::uint32_t px = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
      const int a = static_cast<int>(px >> 24);
      const int c[3] = {static_cast<int>((px >> 16) & 255), static_cast<int>((px >> 8) & 255),
                        static_cast<int>(px & 255)};
      for (int k = 0; k < 3; ++k)
        out.rgb[(static_cast<std::size_t>(y) * out.w + x) * 3 + k] = static_cast<std::uint8_t>(c[k] + (255 - a));
    }
  return out;
}

// Mean absolute difference per channel over the common area.
inline double mean_difference(const White& a, const White& b) {
  const int w = std::min(a.w, b.w), h = std::min(a.h, b.h);
  if (w <= 0 || h <= 0) return 1e9;
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k)
        sum += std::abs(a.rgb[(static_cast<std::size_t>(y) * a.w + x) * 3 + k] -
                        b.rgb[(static_cast<std::size_t>(y) * b.w + x) * 3 + k]);
  return sum / (3.0 * w * h);
}

}  // namespace skiabridge::outside

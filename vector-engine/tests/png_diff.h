#pragma once

// Comparing two PNG renderings pixel by pixel, for the checks against
// outside renderers.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "vector-engine/render/cairo_objects.h"

namespace svgscene::testing {

// Largest channel difference between two renderings, how many pixels
// differ at all and how many by more than the comparison's noise level, and
// how many were compared; max_channel is -1 when either cannot be read or
// the sizes differ.
struct PixelDiff {
  int max_channel = -1;
  int pixels = 0;
  int over_noise = 0;
  int compared = 0;
};

// `block` > 1 compares the averages of block × block squares instead of
// single pixels: renderings made at that zoom then compare at the original
// size with the rasteriser's sub-pixel noise averaged out.
inline PixelDiff compare_png(const std::filesystem::path& a, const std::filesystem::path& b, int block = 1,
                             int noise = 0) {
  PixelDiff diff;
  const cairo::Surface read_a(cairo_image_surface_create_from_png(a.c_str()));
  const cairo::Surface read_b(cairo_image_surface_create_from_png(b.c_str()));
  cairo_surface_t* sa = read_a.get();
  cairo_surface_t* sb = read_b.get();
  if (cairo_surface_status(sa) == CAIRO_STATUS_SUCCESS && cairo_surface_status(sb) == CAIRO_STATUS_SUCCESS &&
      cairo_image_surface_get_width(sa) == cairo_image_surface_get_width(sb) &&
      cairo_image_surface_get_height(sa) == cairo_image_surface_get_height(sb) && block >= 1) {
    diff.max_channel = 0;
    const int w = cairo_image_surface_get_width(sa) / block;
    const int h = cairo_image_surface_get_height(sa) / block;
    auto channel_sum = [block](cairo_surface_t* s, int bx, int by, int shift) {
      int sum = 0;
      for (int y = by * block; y < (by + 1) * block; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
        for (int x = bx * block; x < (bx + 1) * block; ++x) sum += static_cast<int>((row[x] >> shift) & 0xff);
      }
      return sum;
    };
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        int worst = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const int delta = std::abs(channel_sum(sa, x, y, shift) - channel_sum(sb, x, y, shift));
          worst = std::max(worst, (delta + block * block / 2) / (block * block));
        }
        if (worst > 0) ++diff.pixels;
        if (worst > noise) ++diff.over_noise;
        ++diff.compared;
        diff.max_channel = std::max(diff.max_channel, worst);
      }
    }
  }
  return diff;
}

}  // namespace svgscene::testing

/*
 * Filters 8-bit RGBA pixels through a float RGB lattice by trilinear interpolation. Two 256-entry
 * tables are built first, giving the cell and the fraction for a channel level, so the pixel loop
 * does no division or floor. The bands share those tables and the lattice read-only and write
 * separate rows, so they need no locking. Null pointers, empty sizes and lattice sizes out of
 * range leave the pixels untouched.
 */
#include "raw/tables/display_lut.h"

#include <algorithm>
#include <cmath>

#include "platform/worker_pool.h"

namespace korvi::raw {

void HeskApplyDisplayLUT(std::uint8_t* rgba, int width, int height, std::size_t stride, const float* lattice,
                         int n) {
  if (!rgba || !lattice || width < 1 || height < 1 || n < kHeskDisplayLUTMinSize || n > kHeskDisplayLUTMaxSize) return;
  const int m = n - 1;
  // Per 8-bit level: the lattice cell below it and the way into the cell.
  // The base never passes N - 2, so the top level is reached with t = 1.
  int base[256];
  float frac[256];
  for (int v = 0; v < 256; ++v) {
    // With n = 33, level 128 gives c = 16.06, so base 16 and fraction 0.06. Level 255 gives c =
    // 32, which is held to base 31 with fraction 1, so the r + 1 corners stay inside the lattice.
    const float c = float(v) / 255.0f * float(m);
    const int f = std::clamp(int(std::floor(c)), 0, std::max(m - 1, 0));
    base[v] = f;
    frac[v] = std::clamp(c - float(f), 0.0f, 1.0f);
  }
  const std::size_t sn = std::size_t(n);
  const auto at = [&](int r, int g, int b) { return lattice + ((std::size_t(b) * sn + std::size_t(g)) * sn + std::size_t(r)) * 3; };
  platform::parallel_for(
      0, height,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          std::uint8_t* p = rgba + std::size_t(y) * stride;
          for (int x = 0; x < width; ++x, p += 4) {
            const int r = base[p[0]], g = base[p[1]], b = base[p[2]];
            const float tr = frac[p[0]], tg = frac[p[1]], tb = frac[p[2]];
            const float* c000 = at(r, g, b);
            const float* c100 = at(r + 1, g, b);
            const float* c010 = at(r, g + 1, b);
            const float* c110 = at(r + 1, g + 1, b);
            const float* c001 = at(r, g, b + 1);
            const float* c101 = at(r + 1, g, b + 1);
            const float* c011 = at(r, g + 1, b + 1);
            const float* c111 = at(r + 1, g + 1, b + 1);
            for (int k = 0; k < 3; ++k) {
              // Red first, then green, then blue.
              const float x00 = c000[k] + (c100[k] - c000[k]) * tr;
              const float x10 = c010[k] + (c110[k] - c010[k]) * tr;
              const float x01 = c001[k] + (c101[k] - c001[k]) * tr;
              const float x11 = c011[k] + (c111[k] - c011[k]) * tr;
              const float y0v = x00 + (x10 - x00) * tg;
              const float y1v = x01 + (x11 - x01) * tg;
              float v = y0v + (y1v - y0v) * tb;
              // The negated test also sends NaN to 0, which a plain v < 0 would let through to
              // lround.
              if (!(v >= 0.0f)) v = 0.0f;
              p[k] = std::uint8_t(std::lround(std::min(v, 1.0f) * 255.0f));
            }
          }
        }
      },
      16);
}

}  // namespace korvi::raw

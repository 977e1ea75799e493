/*
 * Builds each output pixel by sampling the source at a displaced position, dimming the result and
 * adding grain. Options are clamped and scaled by the amount once, before the bands start. Within
 * a band, the slice shift and scanline factor are settled per row, and the pixel loop adds channel
 * shift, curvature and noise. Hashes take plane coordinates, not rect ones, so the pattern stays
 * put when the rect moves.
 */
#include "raster-engine/kernels/glitch.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/light_rays.h"
#include "raster-engine/kernels/render_fills.h"

namespace photodoc::fast {

namespace {

// A NaN or infinite option falls to the lower limit, which switches its effect off.
double glitch_limit(double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

std::uint32_t fold(std::uint32_t h) { return (h ^ (h >> 16)) * 0x9E3779B1u; }
// 0..1 from the hash's top bits.
float unit(std::uint32_t h) { return static_cast<float>((h >> 8) ^ (h >> 23)) / 16777216.0f; }
std::uint32_t key(std::uint32_t x) {
  std::uint32_t y = x * 0x2C9277B5u + 0xAC564B05u;
  return (y ^ (y >> 15)) * 0x85EBCA77u;
}

}  // namespace

// Scanlines and noise change a pixel in place, so they leave the margin at 0. The limits must
// match those in glitch_u8, or the margin would misjudge what that reads.
int glitch_margin(const GlitchOptions& o) {
  const double a = glitch_limit(o.amount, 0, 100) / 100;
  if (!(a > 0)) return 0;
  if (a * glitch_limit(o.displacement, 0, 1000) == 0 && a * glitch_limit(o.channel_shift, 0, 1000) == 0 &&
      a * glitch_limit(o.curvature, 0, 100) / 100 == 0)
    return 0;
  return 1048576;
}

bool glitch_u8(const View8& s, const View8& d, const IRect& rect, const GlitchOptions& o, std::string* error) {
  if (!check_named_views("glitch", s, d, rect, error)) return false;
  const double a = glitch_limit(o.amount, 0, 100) / 100;
  if (!(a > 0)) {
    copy_rect(s, d, rect);
    return true;
  }
  const std::int32_t W = s.cols, H = s.rows;
  const std::int32_t slices = std::clamp(o.slices, 0, 64);
  const std::uint32_t seed = std::isfinite(o.seed) && o.seed >= 1 ? static_cast<std::uint32_t>(o.seed) : 1u;
  const float D = static_cast<float>(a * glitch_limit(o.displacement, 0, 1000));
  // Planes 0 and 2 move in opposite directions and the others stay, which opens the colour fringe.
  const float sign = o.plane == 0 ? 1.0f : o.plane == 2 ? -1.0f : 0.0f;
  const float shift = sign * static_cast<float>(a * glitch_limit(o.channel_shift, 0, 1000));
  const float scan = static_cast<float>(a * glitch_limit(o.scanlines, 0, 100) / 100);
  const float grain = static_cast<float>(a * glitch_limit(o.noise, 0, 100) / 100);
  const float bend = static_cast<float>(0.3 * a * glitch_limit(o.curvature, 0, 100) / 100);
  const std::int32_t style = o.style >= 1 && o.style <= 3 ? o.style : 0;
  const bool jitter = style == 1 || style == 3;
  const float grain_scale = style == 3 ? 60.0f : 40.0f;
  // The double modulo keeps a negative plane in 0..2: -1 becomes 2.
  const std::int32_t phase = ((o.plane % 3) + 3) % 3;
  const std::uint32_t seed_key = key(seed), grain_key = key(seed ^ 0x9E3779B9u);
  const float half_w = W / 2.0f, half_h = H / 2.0f;

  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      const std::int32_t i = rect.top + r;
      const auto ui = static_cast<std::uint32_t>(i);
      float c = 0;
      if (slices >= 1 && D > 0) {
        // Slices divide the plane's height, not the rect's: with H = 100 and 12 slices, row 50 is
        // in slice 6. The product is taken in 64 bits so that tall planes do not overflow.
        const auto k = static_cast<std::uint32_t>((static_cast<std::int64_t>(i) * slices) / std::max(H, 1));
        std::uint32_t h = k * 0xC2B2AE3Du + seed_key;
        h = (h ^ (h >> 13)) * 0x27D4EB2Fu;
        // About 55% of the slices move, each by one offset between -D and D shared by its rows.
        if (unit(fold(h + 0x165667B1u)) < 0.55f) c = D * (2 * unit(fold(h + 0x2CACCF62u)) - 1);
        if (jitter) {
          std::uint32_t w = ui * 0xC2B2AE3Du + seed_key;
          w = (w ^ (w >> 13)) * 0x27D4EB2Fu + 0x43033713u;
          c += 0.15f * D * (2 * unit(fold(w)) - 1);
        }
      }
      float e = 1;
      // At amount 50 and scanlines 30, scan is 0.15 and odd rows keep 0.91 of their value.
      if ((style == 0 && (i & 1) != 0)) e = 1 - 0.6f * scan;
      else if (style == 1 && i % 3 == 0) e = 1 - 0.5f * scan;
      else if (style == 2 && (i & 1) != 0) e = 1 - 0.5f * scan;
      std::uint8_t* out = d.row(r);
      for (std::int32_t col = 0; col < rect.width(); ++col) {
        const std::int32_t j = rect.left + col;
        const auto uj = static_cast<std::uint32_t>(j);
        float x = j + c + shift, y = static_cast<float>(i);
        if (bend > 0) {
          const float dx = j + 0.5f - half_w, dy = i + 0.5f - half_h;
          // t is 0 at the centre and nears 2 in the corners, so the displacement grows with the
          // cube of the distance.
          const float t = (dx / half_w) * (dx / half_w) + (dy / half_h) * (dy / half_h);
          x += bend * dx * t;
          y = i + bend * dy * t;
        }
        float value = sample_bilinear(s, 1, x, y);
        const float f = style == 2 && j % 3 != phase ? e - 0.4f * scan : e;
        value *= f;
        if (grain > 0) {
          std::uint32_t h = grain_key + uj * 0xC2B2AE3Du;
          h = (h ^ (h >> 13)) * 0x27D4EB2Fu + ui * 0x165667B1u;
          value += grain_scale * grain * (2 * unit(fold(h)) - 1);
          if (style == 3) {
            // The row is left out of this hash, so a chosen column is brightened over its full
            // height as one scratch; about 1.5% of columns qualify.
            std::uint32_t sc = seed_key + uj * 0xC2B2AE3Du;
            sc = (sc ^ (sc >> 13)) * 0x27D4EB2Fu + 0x9C5CD5D7u;
            if (unit(fold(sc)) < 0.015f) value += 45 * grain;
          }
        }
        // Clamping comes before the half is added: 255.5 still truncates to 255, while a larger
        // sum would not fit the byte.
        out[col] = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
      }
    }
  });
  return true;
}

}  // namespace photodoc::fast

/*
 * Two filters that read the source along lines through a chosen centre. Sunrays gathers the light
 * above a threshold on the way from each pixel to the centre and adds it; chromatic aberration
 * moves each sample along the radius by chromatic_shift. Both take their geometry from the full
 * source plane and copy the rect when the settings have no effect. half_diagonal supplies their
 * length unit and is shared with the flare and leak filters.
 */
#include "raster-engine/kernels/light_rays.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/render_fills.h"

namespace photodoc::fast {

namespace {

// The clamp comes before the 0.5, so the largest value is 255.5, which truncates to 255 instead of
// overflowing.
std::uint8_t light_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

}  // namespace

// The casts make the products floating point, so large planes cannot overflow an int. The minimum
// of 1 lets callers divide by the result.
float half_diagonal(int width, int height) {
  return std::max(std::sqrt(static_cast<float>(width) * width + static_cast<float>(height) * height) / 2, 1.0f);
}

// Takes 32 samples per pixel whatever the length, so longer rays are sampled more coarsely, not
// more slowly.
bool sunrays_u8(const View8& s, const View8& d, const IRect& rect, const SunraysOptions& o, std::string* error) {
  if (!check_named_views("sunrays", s, d, rect, error)) return false;
  const float W = static_cast<float>(s.cols), H = static_cast<float>(s.rows);
  const float cx = W * static_cast<float>(std::clamp(o.center_x, 0.0, 100.0) / 100);
  const float cy = H * static_cast<float>(std::clamp(o.center_y, 0.0, 100.0) / 100);
  const float length = static_cast<float>(std::clamp(o.length, 0.0, 100.0) / 100);
  // With a half-diagonal of 640 and length 60 the step is 640 x 0.6 / 32 = 12 pixels.
  const float step = half_diagonal(s.cols, s.rows) * length / 32;
  // Even full decay keeps a factor of 0.7 per step; the default 30 gives 0.91.
  const float decay = 1 - 0.3f * static_cast<float>(std::clamp(o.decay, 0.0, 100.0) / 100);
  const float threshold = static_cast<float>(std::clamp(o.threshold, 0.0, 255.0));
  // Stretches what remains above the threshold back to 0..255: at 200, a sample of 255 yields 55 x
  // 255 / 55. A threshold of 255 would divide by zero and takes the copy path below.
  const float gain = threshold >= 255 ? 1 : 255 / (255 - threshold);
  const float strength = static_cast<float>(std::clamp(o.amount, 0.0, 300.0) / 100);
  if (!(strength > 0) || !(length > 0) || threshold >= 255) {
    copy_rect(s, d, rect);
    return true;
  }
  // The sum of the sample weights is the same for each pixel, so it is found once. Dividing by it
  // makes a fully bright path add 255 times the strength.
  float weights = 0, w = 1;
  for (int k = 0; k < 32; ++k, w *= decay) weights += w;
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::int32_t y = rect.top + i;
      const std::uint8_t* in = s.row(y);
      std::uint8_t* out = d.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j) {
        const std::int32_t x = rect.left + j;
        const float u = x + 0.5f - cx, v = y + 0.5f - cy, l = std::sqrt(u * u + v * v);
        // Points from the pixel to the centre. A pixel exactly on the centre has no direction and
        // samples itself 32 times. The walk does not stop at the centre, so nearby pixels also
        // gather light from beyond it.
        const float ux = l > 0 ? -u / l : 0, uy = l > 0 ? -v / l : 0;
        float sum = 0, weight = 1;
        for (int k = 0; k < 32; ++k) {
          const float q = sample_bilinear(s, 0, x + ux * step * k, y + uy * step * k);
          if (q > threshold) sum += (q - threshold) * gain * weight;
          // Decays after dark samples too, so a sample's weight depends on its distance and not on
          // what came before.
          weight *= decay;
        }
        out[j] = light_byte(in[x] + sum / weights * strength);
      }
    }
  });
  return true;
}

int chromatic_sign(int plane) { return plane == 0 ? 1 : plane == 2 ? -1 : 0; }

// r is the distance in half-diagonals. With amount 3, red at r = 0.5 moves 0.75 pixels in
// quadratic mode and 1.5 in linear mode; blue gets the opposite sign.
float chromatic_shift(const ChromaticOptions& o, float r) {
  r = std::isfinite(r) ? std::clamp(r, 0.0f, 8.0f) : 0.0f;
  const float amount = static_cast<float>(std::clamp(o.amount, 0.0, 1000.0));
  return (o.quadratic ? r * r : r) * static_cast<float>(chromatic_sign(o.plane)) * amount;
}

bool chromatic_aberration_u8(const View8& s, const View8& d, const IRect& rect, const ChromaticOptions& o,
                             std::string* error) {
  if (!check_named_views("chromatic aberration", s, d, rect, error)) return false;
  const float amount = static_cast<float>(std::clamp(o.amount, 0.0, 1000.0));
  if (!(amount > 0) || chromatic_sign(o.plane) == 0) {
    copy_rect(s, d, rect);
    return true;
  }
  const float cx = s.cols * static_cast<float>(std::clamp(o.center_x, 0.0, 100.0) / 100);
  const float cy = s.rows * static_cast<float>(std::clamp(o.center_y, 0.0, 100.0) / 100);
  const float R = half_diagonal(s.cols, s.rows);
  fill_rect(d, rect, [&](std::int32_t x, std::int32_t y) -> std::uint8_t {
    const float u = x + 0.5f - cx, v = y + 0.5f - cy, dist = std::sqrt(u * u + v * v);
    // Negated because this is where to read, not where to move. Red reads nearer to the centre, so
    // its content spreads outwards, and blue reads farther out.
    const float shift = -chromatic_shift(o, dist / R);
    // The test avoids 0 / 0 on the centre, where the pixel reads its own position.
    const float sx = dist > 0 ? x + shift * u / dist : static_cast<float>(x);
    const float sy = dist > 0 ? y + shift * v / dist : static_cast<float>(y);
    return light_byte(sample_bilinear(s, 0, sx, sy));
  });
  return true;
}

}  // namespace photodoc::fast

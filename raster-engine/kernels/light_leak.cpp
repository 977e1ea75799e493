/*
 * Screens a tinted, optionally noisy gradient onto a plane. make_light_leak resolves angle, reach,
 * softness and noise settings into a model, light_leak_mask turns a position into coverage, and
 * light_leak_u8 combines coverage, strength and tint with each pixel. The model is fixed before
 * the pixels are visited and uses the size of the full source, so separate rects line up.
 */
#include "raster-engine/kernels/light_leak.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/light_rays.h"
#include "raster-engine/kernels/render_fills.h"

namespace photodoc::fast {

namespace {

// NaN and both infinities become the lower limit, so a broken amount switches the leak off.
float leak_limit(double v, double lo, double hi) { return static_cast<float>(std::isfinite(v) ? std::clamp(v, lo, hi) : lo); }

}  // namespace

// An unknown preset takes the nearest table end, while an unknown plane takes the red column.
float light_leak_tint(int preset, int plane) {
  static constexpr float kTints[5][3] = {
      {255, 170, 90}, {255, 90, 60}, {255, 205, 120}, {230, 80, 190}, {120, 190, 255}};
  const int p = std::clamp(preset, 0, 4);
  return kTints[p][plane >= 0 && plane <= 2 ? plane : 0];
}

LightLeakModel make_light_leak(const LightLeakOptions& o, int width, int height) {
  LightLeakModel m;
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  m.strength = leak_limit(o.amount, 0, 100) / 100;
  const float theta = leak_limit(o.angle, -3600, 3600) * std::numbers::pi_v<float> / 180;
  m.c = std::cos(theta);
  // Negated because rows grow downwards: at 90 degrees the gradient rises towards the top row.
  m.s = -std::sin(theta);
  m.half_width = W / 2;
  m.half_height = H / 2;
  // Half the plane's length as seen along the gradient, so opposite corners reach 0 and 1 at any
  // angle. The minimum of 1 protects the division in the mask.
  m.extent = std::max((std::fabs(m.c * W) + std::fabs(m.s * H)) / 2, 1.0f);
  const float p = leak_limit(o.position, 0, 100) / 100;
  // The light reaches over 12 percent of the gradient at position 0 and over all of it at 100.
  // Softness takes a share of that reach for the ramp: position 0 and softness 50 start at 0.88
  // and are full at 0.94. The ramp's floor of 0.02 avoids dividing by zero.
  m.start = 1 - (0.12f + 0.88f * p);
  m.ramp = std::max(std::max(0.12f + 0.88f * p, 0.05f) * (leak_limit(o.softness, 0, 100) / 100), 0.02f);
  m.texture = leak_limit(o.texture, 0, 100) / 100;
  m.noise.kind = 1;
  m.noise.volumetric = false;
  // Noise features grow with the plane but stay at 8 pixels or more; a 1000 x 1000 plane gets
  // about 212.
  m.noise.frequency = 1 / std::max(0.3f * half_diagonal(width, height), 8.0f);
  m.noise.z = 0;
  m.noise.seed = std::isfinite(o.seed) && o.seed >= 1 ? o.seed : 1.0f;
  m.noise.octaves = 3;
  m.noise.lacunarity = 2;
  m.noise.gain = 0.5f;
  m.noise.ridged = false;
  m.tint = light_leak_tint(o.preset, o.plane);
  m.off = width <= 0 || height <= 0 || !(m.strength > 0);
  return m;
}

float light_leak_mask(const LightLeakModel& m, float x, float y) {
  const float t =
      std::clamp(((x - m.half_width) * m.c + (y - m.half_height) * m.s) * 0.5f / m.extent + 0.5f, 0.0f, 1.0f);
  float v = std::clamp((t - m.start) / m.ramp, 0.0f, 1.0f);
  // Smoothstep, which flattens both ends of the ramp so that no visible line marks where the light
  // begins.
  v = v * v * (3 - 2 * v);
  if (m.texture > 0) {
    const float n = noise::fractal_noise(m.noise, x, y);
    // Noise can only dim the light: n = 1 leaves it as it is, and n = -1 with texture 0.2
    // multiplies it by 0.8.
    v *= std::clamp(1 - m.texture * (0.5f - 0.5f * n), 0.0f, 1.0f);
  }
  return v;
}

float light_leak_mask_at(int column, int row, int width, int height, const LightLeakOptions& o) {
  return light_leak_mask(make_light_leak(o, width, height), column + 0.5f, row + 0.5f);
}

bool light_leak_u8(const View8& s, const View8& d, const IRect& rect, const LightLeakOptions& o, std::string* error) {
  if (!check_named_views("light leak", s, d, rect, error)) return false;
  const LightLeakModel m = make_light_leak(o, s.cols, s.rows);
  if (m.off) {
    copy_rect(s, d, rect);
    return true;
  }
  map_rect(s, d, rect, [&](std::uint8_t in, std::int32_t x, std::int32_t y) {
    const float k = light_leak_mask(m, x + 0.5f, y + 0.5f) * m.strength * m.tint;
    // Screen blend, which brightens without passing 255. A pixel of 100 with k = 127.5 gives 255 -
    // 155 x 127.5 / 255 = 177.5.
    return 255 - (255 - static_cast<float>(in)) * (255 - k) / 255;
  });
  return true;
}

}  // namespace photodoc::fast

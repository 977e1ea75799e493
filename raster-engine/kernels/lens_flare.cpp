/*
 * Computes the light of a synthetic lens flare and adds it to a plane. make_lens_flare turns the
 * options into limited, pixel-scaled values once, and lens_flare_value then sums the elements for
 * each position from that read-only model. Nothing depends on neighbouring pixels or on random
 * state, so a rect gives the same light as the full plane would there. lens_flare_at rebuilds the
 * model on each call and suits single probes better than loops.
 */
#include "raster-engine/kernels/lens_flare.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/light_rays.h"
#include "raster-engine/kernels/render_fills.h"

namespace photodoc::fast {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// Plain exp(-u²), so u = 1 leaves 37 percent. Beyond u² = 32 the result would be about 1e-14, and
// the exponential is skipped.
float gauss(float u) {
  const float u2 = u * u;
  return u2 > 32 ? 0.0f : std::exp(-u2);
}

// Non-finite input becomes the lower limit, including positive infinity; clamp alone would let NaN
// through.
float flare_limit(double v, double lo, double hi) { return static_cast<float>(std::isfinite(v) ? std::clamp(v, lo, hi) : lo); }

// max(a cos(2π phase) + b, 0): the tint of one flare element on this plane.
float tint(float a, float b, float phase) { return std::max(a * std::cos(kTwoPi * phase) + b, 0.0f); }

}  // namespace

// An index outside 0..3 falls back to entry 2, which is also the default lens of the options.
LensProfile lens_flare_profile(int lens) {
  static constexpr LensProfile kProfiles[] = {
      {0.035f, 0.5f, 0.16f, 0.55f, 0.4f, 0.55f, 0},
      {0.05f, 0.62f, 0.22f, 0.65f, 0.3f, 0.35f, 0},
      {0.028f, 0.38f, 0.1f, 0.35f, 0.22f, 0.45f, 0},
      {0.03f, 0.44f, 0.12f, 0.4f, 0.26f, 0.3f, 1},
  };
  return kProfiles[lens >= 0 && lens <= 3 ? lens : 2];
}

// The limits on ghosts and streaks bound the work per pixel. A flare at the plane's centre has ax
// = ay = 0, so its ghosts all sit on that one spot.
LensFlareModel make_lens_flare(const LensFlareOptions& o, int width, int height) {
  LensFlareModel m;
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  m.gain = flare_limit(o.brightness, 0, 300) / 100;
  m.cx = W * flare_limit(o.center_x, 0, 100) / 100;
  m.cy = H * flare_limit(o.center_y, 0, 100) / 100;
  m.ax = W / 2 - m.cx;
  m.ay = H / 2 - m.cy;
  m.R = half_diagonal(width, height);
  m.profile = lens_flare_profile(o.lens);
  m.halo = m.profile[3] * flare_limit(o.halo, 0, 200) / 100;
  m.ghosts = std::clamp(o.ghosts, 0, 12);
  m.streaks = std::clamp(o.streaks, 0, 16);
  m.plane = o.plane;
  m.off = width <= 0 || height <= 0 || !(m.gain > 0);
  return m;
}

float lens_flare_value(const LensFlareModel& m, float x, float y) {
  if (m.off) return 0;
  const float R = m.R;
  const float dx = x - m.cx, dy = y - m.cy, d = std::sqrt(dx * dx + dy * dy);
  // Gives each plane a third of a turn of tint phase. The double remainder keeps negative indices
  // in range: -1 becomes 2.
  const float h = static_cast<float>(((m.plane % 3) + 3) % 3) / 3;
  const LensProfile& p = m.profile;
  // A narrow core plus a glow three times as wide. At the centre they already add up to 1.55 x
  // 255, so the returned light may exceed a byte.
  float w = 255 * (gauss(d / (p[0] * R)) + 0.55f * gauss(d / (3 * p[0] * R)));
  w += m.halo * 255 * 0.45f * gauss((d - p[1] * R) / (p[2] * R)) * tint(0.3f, 0.7f, h + 0.15f);
  if (d > 0 && m.streaks >= 1) {
    // The cosine peaks once per streak around the circle, every 60 degrees for 6 streaks, and the
    // power narrows the peaks. Negative lobes are dropped first, since an even power would turn
    // them into extra rays.
    const float b = std::cos(static_cast<float>(m.streaks) * std::atan2(dy, dx));
    w += (b > 0 ? std::pow(b, 24.0f) : 0.0f) * p[5] * 255 * 0.75f * gauss(d / (0.6f * R));
  }
  if (p[6] > 0) w += 127.5f * gauss(dy / (0.012f * R)) * gauss(dx / (0.45f * R)) * tint(0.3f, 0.7f, h + 0.55f);
  const int n = m.ghosts;
  for (int k = 1; k <= n; ++k) {
    // Spaces the ghosts from the flare through the plane's centre (1) towards the mirrored side
    // (2). With 6 ghosts the factors run from about 0.63 to 1.77.
    const float along = 0.4f + 1.6f * static_cast<float>(k) / static_cast<float>(n + 1);
    const float gx = m.cx + along * m.ax, gy = m.cy + along * m.ay;
    // The fractional part scatters ghost sizes between 0.02 and 0.065 of R without a random
    // generator: about 0.048 for k = 1 and 0.031 for k = 2.
    const float golden = 0.618034f * static_cast<float>(k);
    const float rho = R * (0.02f + 0.045f * (golden - std::floor(golden)));
    const float gd = std::sqrt((x - gx) * (x - gx) + (y - gy) * (y - gy));
    w += tint(0.55f, 0.45f, h + 0.13f * static_cast<float>(k)) * p[4] / (1 + 0.6f * static_cast<float>(k)) * 255 *
         gauss(gd / rho);
  }
  return w * m.gain;
}

float lens_flare_at(int column, int row, int width, int height, const LensFlareOptions& o) {
  return lens_flare_value(make_lens_flare(o, width, height), column + 0.5f, row + 0.5f);
}

bool lens_flare_u8(const View8& s, const View8& d, const IRect& rect, const LensFlareOptions& o, std::string* error) {
  if (!check_named_views("lens flare", s, d, rect, error)) return false;
  // Built from the source's size, not the rect's, so the flare stays in place whichever rect is
  // rendered.
  const LensFlareModel m = make_lens_flare(o, s.cols, s.rows);
  if (m.off) {
    copy_rect(s, d, rect);
    return true;
  }
  map_rect(s, d, rect, [&](std::uint8_t in, std::int32_t x, std::int32_t y) {
    return in + lens_flare_value(m, x + 0.5f, y + 0.5f);
  });
  return true;
}

}  // namespace photodoc::fast

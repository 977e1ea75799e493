/*
 * Computes Hue/Saturation on float RGB runs. A spec is clamped and scaled into bands, then each
 * block of up to 256 pixels passes through the master band and, without colorize, through the
 * active hue ranges in index order. Each range works on the result of the steps before it and is
 * blended in by hue distance. Within a band, hue and saturation change in HSL first, and lightness
 * then acts on the RGB channels.
 */
#include "raster-engine/adjustments/hue_saturation_fn.h"

#include <algorithm>
#include <cmath>

#include "platform/fma_clones.h"
#include "raster-colour/hsl_hsv.h"

namespace photodoc::fast {

namespace {

constexpr std::size_t kBlock = 256;

struct PreparedBands {
  HueSatBand master;
  HueSatBand ranges[6];
  bool any_range = false;
};

// The clamp bounds a shift to half a turn either way; 90 degrees gives 0.25.
float degrees_to_turns(std::int32_t degrees) { return static_cast<float>(std::clamp(degrees, -180, 180)) / 360.0f; }
float percent(std::int32_t value, std::int32_t low) { return static_cast<float>(std::clamp(value, low, 100)) / 100.0f; }

PreparedBands prepare(const HueSatSpec& spec) {
  PreparedBands p;
  HueSatBand& m = p.master;
  m.hue = degrees_to_turns(spec.hue);
  // With colorize the saturation is the value pixels receive rather than a change, so negative
  // settings become 0.
  m.saturation = percent(spec.saturation, spec.colorize ? 0 : -100);
  m.lightness = percent(spec.lightness, -100);
  // Lightness alone leaves this off, which spares the pixels a trip through HSL.
  m.hue_sat_active = m.saturation != 0.0f || spec.hue != 0 || spec.colorize;
  m.active = m.lightness != 0.0f || m.hue_sat_active;
  m.colorize = spec.colorize;
  // The ranges keep their inactive defaults, so run_block stops after the master band.
  if (spec.colorize) return p;
  for (int i = 0; i < 6; ++i) {
    HueSatBand& r = p.ranges[i];
    r.hue = degrees_to_turns(spec.range_hue[i]);
    r.saturation = percent(spec.range_saturation[i], -100);
    r.lightness = percent(spec.range_lightness[i], -100);
    r.hue_sat_active = spec.range_saturation[i] != 0 || spec.range_hue[i] != 0;
    r.active = r.hue_sat_active || r.lightness != 0.0f;
    p.any_range = p.any_range || r.active;
  }
  return p;
}

// Saturation 0.4 becomes 0.2 at amount -0.5 and 0.4 / 0.5 = 0.8 at amount 0.5. Amounts of 1 or
// more are handled apart because the divisor would reach 0; grey stays grey there, having no hue
// to saturate.
[[gnu::always_inline]] inline float saturation_after(float s, float amount) {
  if (amount <= 0.0f) return s * (amount + 1.0f);
  if (amount >= 1.0f) return s > 0.0f ? 1.0f : 0.0f;
  return std::min(s / (1.0f - amount), 1.0f);
}

// Covers a share of the distance to white or black: 0.4 becomes 0.7 at amount 0.5 and 0.2 at -0.5.
[[gnu::always_inline]] inline float lightness_after(float c, float amount) {
  if (amount > 0.0f) return std::fma(1.0f - c, amount, c);
  if (amount < 0.0f) return c * (amount + 1.0f);
  return c;
}

// Positions on a circle of 256 units per turn.
[[gnu::always_inline]] inline float weight_of_range(int range, float hue) {
  const float offset = static_cast<float>(range * 256) / -6.0f;
  float d = std::fabs(std::fma(256.0f, hue - std::floor(hue), offset));
  // Takes the shorter way round the circle. For range 0 at hue 0.95, d is 243.2, which becomes
  // 12.8 and gives a weight of 0.9.
  if (d > 128.0f) d = 256.0f - d;
  if (d <= 10.666667f) return 1.0f;
  if (d >= 32.0f) return 0.0f;
  // Neighbouring ranges cross here: at 30 degrees, ranges 0 and 1 both lie 21.33 units away and
  // weigh 0.5 each, so their weights sum to 1.
  return (32.0f - d) / 21.333332f;
}

// n must not exceed kBlock, the size of the local arrays; hue_saturation_fn cuts its runs to fit.
KORVI_FMA_CLONES void run_block(const PreparedBands& bands, float* r, float* g, float* b, std::size_t n) {
  float h[kBlock], s[kBlock], l[kBlock];
  if (bands.master.active) {
    // When this is skipped, h, s and l stay unset, which holds only because apply_hue_sat_band
    // reads them under the same flag.
    if (bands.master.hue_sat_active) rgb_to_hsl(r, g, b, h, s, l, n);
    apply_hue_sat_band(bands.master, h, s, l, r, g, b, n);
  }
  if (!bands.any_range) return;
  float cr[kBlock], cg[kBlock], cb[kBlock];
  for (int i = 0; i < 6; ++i) {
    const HueSatBand& band = bands.ranges[i];
    if (!band.active) continue;
    // Converted again for each active range, since the master band or an earlier range may have
    // changed the colours.
    rgb_to_hsl(r, g, b, h, s, l, n);
    // The band runs at full strength on a copy, leaving r, g and b as the other end of the blend
    // below.
    std::copy_n(r, n, cr);
    std::copy_n(g, n, cg);
    std::copy_n(b, n, cb);
    apply_hue_sat_band(band, h, s, l, cr, cg, cb, n);
    for (std::size_t k = 0; k < n; ++k) {
      // h and s still describe the pixel before this band. A grey pixel has no meaningful hue, so
      // its weight is 0 and even a range's lightness leaves it alone.
      const float w = s[k] > 0.0f ? weight_of_range(i, h[k]) : 0.0f;
      r[k] = std::fma(cr[k] - r[k], w, r[k]);
      g[k] = std::fma(cg[k] - g[k], w, g[k]);
      b[k] = std::fma(cb[k] - b[k], w, b[k]);
    }
  }
}

}  // namespace

float adjust_saturation(float s, float amount) { return saturation_after(s, amount); }

float adjust_lightness(float c, float amount) { return lightness_after(c, amount); }

float hue_range_weight(int range, float hue) { return weight_of_range(range, hue); }

KORVI_FMA_CLONES void apply_hue_sat_band(const HueSatBand& band, const float* hue, const float* saturation,
                                         const float* lightness, float* red, float* green, float* blue, std::size_t n) {
  if (band.hue_sat_active) {
    float h[kBlock], s[kBlock];
    for (std::size_t at = 0; at < n; at += kBlock) {
      const std::size_t len = std::min(kBlock, n - at);
      if (band.colorize) {
        // The hue is wrapped into 0..1, so -90 degrees, or -0.25, becomes 0.75.
        std::fill_n(h, len, band.hue - std::floor(band.hue));
        std::fill_n(s, len, band.saturation);
      } else {
        for (std::size_t k = 0; k < len; ++k) {
          const float turned = hue[at + k] + band.hue;
          h[k] = turned - std::floor(turned);
          s[k] = saturation_after(saturation[at + k], band.saturation);
        }
      }
      // The RGB input is overwritten here from the HSL values, with the lightness passed through
      // unchanged.
      hsl_to_rgb(h, s, lightness + at, red + at, green + at, blue + at, len);
    }
  }
  // Runs after the conversion so that it acts on the recoloured channels; without a hue and
  // saturation stage it acts on the RGB values as given.
  if (band.lightness != 0.0f) {
    for (std::size_t k = 0; k < n; ++k) {
      red[k] = lightness_after(red[k], band.lightness);
      green[k] = lightness_after(green[k], band.lightness);
      blue[k] = lightness_after(blue[k], band.lightness);
    }
  }
}

ColorRowFn hue_saturation_fn(const HueSatSpec& spec) {
  return [spec](float* r, float* g, float* b, std::size_t n) {
    // Prepared afresh in each call from the captured spec, so concurrent calls share no changing
    // state.
    const PreparedBands bands = prepare(spec);
    for (std::size_t at = 0; at < n; at += kBlock) {
      const std::size_t len = std::min(kBlock, n - at);
      run_block(bands, r + at, g + at, b + at, len);
    }
  };
}

// Exports the clamped values that the colour function uses. The caller provides 4 floats for
// master and 24 for ranges, four per range.
void hue_sat_float_params(const HueSatSpec& spec, float* master, float* ranges) {
  const PreparedBands p = prepare(spec);
  master[0] = p.master.hue;
  master[1] = p.master.saturation;
  master[2] = p.master.lightness;
  master[3] = spec.colorize ? 1.0f : 0.0f;
  for (int i = 0; i < 6; ++i) {
    const bool all_zero = spec.range_hue[i] == 0 && spec.range_saturation[i] == 0 && spec.range_lightness[i] == 0;
    float* block = ranges + 4 * i;
    block[0] = degrees_to_turns(spec.range_hue[i]);
    block[1] = percent(spec.range_saturation[i], -100);
    block[2] = percent(spec.range_lightness[i], -100);
    // With colorize the range values are still written, but the flag marks them as inactive,
    // matching prepare.
    block[3] = spec.colorize || all_zero ? 0.0f : 1.0f;
  }
}

}  // namespace photodoc::fast

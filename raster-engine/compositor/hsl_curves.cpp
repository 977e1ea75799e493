/*
 * Builds two colour filters that rewrite RGBA float pixels in place. hsl_curves_table() packs six
 * curves into values of 0 to 1, the filter keeps its own copy of that table, and filter_rgba()
 * undoes the packing as it reads. The packing and unpacking scales must therefore change together.
 */
#include "raster-engine/compositor/hsl_curves.h"

#include <algorithm>
#include <cmath>

#include "raster-colour/clamp01.h"
#include "raster-colour/hsl_hsv.h"
#include "raster-engine/compositor/layer_blend.h"

namespace photodoc {

namespace {

using fast::hsl_to_rgb_pixel;
using fast::rgb_to_hsl_pixel;

class HslCurvesFilter final : public ColorFilter {
 public:
  explicit HslCurvesFilter(const HslCurvesTable& table) : table_(table) {}

  void filter_rgba(float* px, int count) const override {
    for (int i = 0; i < count; ++i, px += 4) {
      // Taken as delivered: the curves see premultiplied colour.
      float h, s, l;
      rgb_to_hsl_pixel(&h, &s, &l, clamp01(px[0]), clamp01(px[1]), clamp01(px[2]));
      // Gains are stored divided by 4, so each read is multiplied back; a stored 0.25 is a gain of
      // 1.
      const float sat_gain = 4.0f * by_hue(1, h) * 4.0f * by_value(3, l) * 4.0f * by_value(4, s);
      const float light_gain = 4.0f * by_hue(2, h) * 4.0f * by_value(5, s);
      const float shift = (by_hue(0, h) - 0.5f) * 512.0f;
      // The shift is in 1/256 turn, and subtracting the floor wraps the hue: h 0.9 with a shift of
      // 64 gives 1.15, which becomes 0.15.
      const float hn_raw = h + shift / 256.0f;
      hsl_to_rgb_pixel(px, px + 1, px + 2, hn_raw - std::floor(hn_raw), clamp01(s * sat_gain),
                       clamp01(l * light_gain));
    }
  }

 private:
  float read(int i, int row) const {
    return table_[static_cast<std::size_t>(row) * 256 + static_cast<std::size_t>(std::clamp(i, 0, 255))];
  }
  float by_hue(int row, float h) const {
    const float p = h * 256.0f;
    const float f = std::floor(p);
    // Hue is circular, so the mask turns h = 1 into entry 0 and entry 255 blends towards entry 0.
    const int i0 = static_cast<int>(f) & 255;
    const int i1 = i0 == 255 ? 0 : i0 + 1;
    const float t = p - f;
    return read(i0, row) + (read(i1, row) - read(i0, row)) * t;
  }
  float by_value(int row, float v) const {
    const float p = clamp01(v) * 255.0f;
    const float f = std::floor(p);
    const int i0 = static_cast<int>(f);
    const float t = p - f;
    // Values do not wrap, so the upper neighbour stops at 255.
    return read(i0, row) + (read(std::min(i0 + 1, 255), row) - read(i0, row)) * t;
  }

  HslCurvesTable table_;
};

class BlendIfSelfFilter final : public ColorFilter {
 public:
  BlendIfSelfFilter(const std::array<std::uint8_t, 4>& stops, int channel)
      : stops_(stops), channel_(channel) {}

  void filter_rgba(float* px, int count) const override {
    for (int i = 0; i < count; ++i, px += 4) {
      const float a = px[3];
      // The stops apply to straight colour, so alpha is divided out first; a clear pixel is
      // measured as black instead of dividing by zero.
      const float inv = a > 0.0f ? 1.0f / a : 0.0f;
      const float v = blend_if_value(channel_, px[0] * inv, px[1] * inv, px[2] * inv);
      const float k = blend_if_coverage(v, stops_.data());
      for (int c = 0; c < 4; ++c) px[c] *= k;
    }
  }

 private:
  std::array<std::uint8_t, 4> stops_;
  int channel_;
};

}  // namespace

ColorFilterRef hsl_curves_filter(const HslCurvesTable& table) {
  return std::make_shared<HslCurvesFilter>(table);
}

HslCurvesTable hsl_curves_table(const float* curves) {
  HslCurvesTable table{};
  for (std::size_t i = 0; i < 256; ++i) table[i] = std::clamp(curves[i], -128.0f, 128.0f) / 512.0f + 0.5f;
  for (std::size_t i = 256; i < 6 * 256; ++i) table[i] = std::clamp(curves[i], 0.0f, 4.0f) / 4.0f;
  return table;
}

ColorFilterRef blend_if_self_filter(const std::array<std::uint8_t, 4>& stops, int channel) {
  return std::make_shared<BlendIfSelfFilter>(stops, channel);
}

}  // namespace photodoc

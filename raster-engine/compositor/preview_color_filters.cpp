/*
 * Builds colour filters for premultiplied pixels from matrices, lookup tables, per-family shifts,
 * a hue band or a caller's function on byte rows. The formulas expect straight colour, so each
 * filter divides by alpha first and multiplies by it afterwards, leaving alpha itself alone. The
 * float paths of the matrix, table, selective and hue filters share on_straight_colour for this,
 * while the table and byte-row filters also handle ARGB32 words directly in bytes. Saturation, hue
 * rotation and colourising are first worked out as matrices, which callers can take as they are or
 * wrapped in a filter. Some factories return null for unusable or neutral arguments, so their
 * result needs a check.
 */
#include "raster-engine/compositor/preview_color_filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace photodoc {

namespace {

// Runs `fn` on the unpremultiplied colour of each pixel and premultiplies
// the result again; transparent pixels stay as they are.
template <typename Fn>
void on_straight_colour(float* pixels, int count, Fn fn) {
  for (int i = 0; i < count; ++i) {
    float* p = pixels + i * 4;
    const float a = p[3];
    // Also keeps the division below away from zero.
    if (a <= 0) continue;
    float rgb[3] = {p[0] / a, p[1] / a, p[2] / a};
    fn(rgb);
    // Clamping before the multiplication keeps colour within 0 … alpha, as premultiplied pixels
    // require, so `fn` may overshoot.
    for (int c = 0; c < 3; ++c) p[c] = std::clamp(rgb[c], 0.0f, 1.0f) * a;
  }
}

// The rounded unpremultiplied byte of premultiplied `c` under alpha 1 … 254.
std::uint8_t straight_byte(std::uint32_t c, std::uint32_t a) {
  // Adding a / 2 rounds to nearest: 50 under alpha 100 is (12750 + 50) / 100 = 128. The cap
  // matters when c exceeds a, where the quotient would not fit a byte.
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
}

class MatrixFilter final : public ColorFilter {
 public:
  explicit MatrixFilter(const ColorMatrix& m) : m_(m) {}
  void filter_rgba(float* pixels, int count) const override {
    on_straight_colour(pixels, count, [this](float* c) {
      // Copies, because c is overwritten row by row while later rows still need the original
      // colour.
      const float r = c[0], g = c[1], b = c[2];
      for (int row = 0; row < 3; ++row) {
        const float* k = &m_[static_cast<std::size_t>(row * 5)];
        // Alpha is 1 in straight colour, so the A multiplier adds as an offset.
        c[row] = k[0] * r + k[1] * g + k[2] * b + k[3] + k[4];
      }
    });
  }

 private:
  ColorMatrix m_;
};

class TableFilter final : public ColorFilter {
 public:
  // Reads 256 entries from each pointer and keeps copies, so the caller's arrays need not outlive
  // the call.
  TableFilter(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b) {
    std::copy(r, r + 256, tables_[0].begin());
    std::copy(g, g + 256, tables_[1].begin());
    std::copy(b, b + 256, tables_[2].begin());
  }
  // Bytes straight through the tables: opaque pixels (nearly all of a
  // photograph) take no division at all.
  void filter_argb32(Argb32* pixels, int count) const override {
    const std::uint8_t* r = tables_[0].data();
    const std::uint8_t* g = tables_[1].data();
    const std::uint8_t* b = tables_[2].data();
    for (int i = 0; i < count; ++i) {
      const Argb32 p = pixels[i];
      const std::uint32_t a = argb_alpha(p);
      if (a == 255) {
        pixels[i] = make_argb(255, r[argb_red(p)], g[argb_green(p)], b[argb_blue(p)]);
      } else if (a != 0) {
        // The tables are indexed by straight values: red 50 under alpha 100 looks up entry 128,
        // and the entry found is scaled back by alpha. Alpha 0 has no straight colour and is left
        // alone.
        pixels[i] = make_argb(a, div255(r[straight_byte(argb_red(p), a)] * a),
                              div255(g[straight_byte(argb_green(p), a)] * a),
                              div255(b[straight_byte(argb_blue(p), a)] * a));
      }
    }
  }

  void filter_rgba(float* pixels, int count) const override {
    on_straight_colour(pixels, count, [this](float* c) {
      for (int k = 0; k < 3; ++k) {
        // The clamp keeps the index in 0 … 255, and rounding picks the nearest entry: 0.5 becomes
        // 127.5 and then 128.
        const int index = static_cast<int>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
        c[k] = static_cast<float>(tables_[static_cast<std::size_t>(k)][static_cast<std::size_t>(index)]) / 255.0f;
      }
    });
  }

 private:
  std::array<std::array<std::uint8_t, 256>, 3> tables_{};
};

// Shifts each channel by amounts set for nine colour families, weighted by how strongly the pixel
// belongs to each. The rows of adjust_ follow the weights below: reds, yellows, greens, cyans,
// blues, magentas, light tones, midtones, dark tones. Columns 0–2 act on red, green and blue, and
// column 3 on all three; positive values darken.
class SelectiveColorFilter final : public ColorFilter {
 public:
  SelectiveColorFilter(const std::int32_t (&adjust)[9][4], bool relative) : relative_(relative) {
    for (int f = 0; f < 9; ++f)
      for (int k = 0; k < 4; ++k) adjust_[f][k] = static_cast<float>(std::clamp(adjust[f][k], -100, 100)) / 100.0f;
  }
  void filter_rgba(float* pixels, int count) const override {
    on_straight_colour(pixels, count, [this](float* c) {
      const float r = c[0], g = c[1], b = c[2];
      const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), md = r + g + b - mx - mn;
      // A hue family weighs as much as its channel stands out from the middle one. For (0.9, 0.4,
      // 0.2) reds get 0.9 − 0.4 = 0.5, yellows 0.4 − 0.2 = 0.2 and midtones 1 − (0.4 + 0.3) = 0.3;
      // the rest get 0.
      const float weights[9] = {
          r == mx ? mx - md : 0,
          b == mn ? md - mn : 0,
          g == mx ? mx - md : 0,
          r == mn ? md - mn : 0,
          b == mx ? mx - md : 0,
          g == mn ? md - mn : 0,
          mn > 0.5f ? 2 * (mn - 0.5f) : 0,
          mx > 0 && mn < 1 ? 1 - (std::abs(mx - 0.5f) + std::abs(mn - 0.5f)) : 0,
          mx < 0.5f ? 2 * (0.5f - mx) : 0,
      };
      // Collected apart from c, so every family is computed from the original colour and their
      // order does not matter.
      float delta[3] = {0, 0, 0};
      for (int f = 0; f < 9; ++f) {
        if (weights[f] <= 0) continue;
        const float* a = adjust_[f];
        for (int k = 0; k < 3; ++k) {
          // With a[k] = 0.5 and a[3] = 0.2 this is −1.5 · 0.2 − 0.5 = −0.8. In relative mode a
          // channel at 0.75 takes only a quarter of that, −0.2.
          float res = (-1 - a[k]) * a[3] - a[k];
          if (relative_) res *= 1 - c[k];
          // Limits one family to the room the channel has; the sum of several may still overshoot
          // and is clamped by on_straight_colour.
          res = std::clamp(res, -c[k], 1 - c[k]);
          delta[k] += weights[f] * res;
        }
      }
      for (int k = 0; k < 3; ++k) c[k] += delta[k];
    });
  }

 private:
  float adjust_[9][4] = {};
  bool relative_ = false;
};

// Applies a 3×4 matrix, offset last in each row, to colours near one hue and fades it out around
// them. band_ holds the centre hue, the distance with full effect and the distance where the
// effect ends, all as fractions of the hue circle.
class HueRangeFilter final : public ColorFilter {
 public:
  HueRangeFilter(const std::array<float, 12>& rows, const std::array<float, 3>& band) : rows_(rows), band_(band) {}
  void filter_rgba(float* pixels, int count) const override {
    on_straight_colour(pixels, count, [this](float* c) {
      const float r = c[0], g = c[1], b = c[2];
      const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
      // Greys have no hue and would divide by zero.
      if (d <= 0) return;
      float h = mx == r ? (g - b) / d : mx == g ? 2 + (b - r) / d : 4 + (r - g) / d;
      // The sector value runs from −1 to 5; adding a whole turn and dropping the integer part
      // brings it into 0 … 1. For (1, 0, 0.5) it is −0.5, which becomes 0.917.
      h = h / 6 + 1;
      h -= std::floor(h);
      float dist = std::abs(h - band_[0]);
      // Takes the shorter way round the circle: hues 0.95 and 0.05 are 0.1 apart, not 0.9.
      dist = std::min(dist, 1 - dist);
      // Weight 1 up to band_[1], falling linearly to 0 at band_[2]: with 0.05 and 0.1, a distance
      // of 0.075 gives 0.5. The factory's check keeps the divisor positive.
      const float w = std::clamp((band_[2] - dist) / (band_[2] - band_[1]), 0.0f, 1.0f);
      if (!(w > 0)) return;
      for (int k = 0; k < 3; ++k) {
        const float* row = &rows_[static_cast<std::size_t>(k * 4)];
        const float mapped = row[0] * r + row[1] * g + row[2] * b + row[3];
        c[k] = std::clamp(c[k] + (mapped - c[k]) * w, 0.0f, 1.0f);
      }
    });
  }

 private:
  std::array<float, 12> rows_;
  std::array<float, 3> band_;
};

ColorMatrix rows(const float r[5], const float g[5], const float b[5]) {
  ColorMatrix m{};
  std::copy(r, r + 5, m.begin());
  std::copy(g, g + 5, m.begin() + 5);
  std::copy(b, b + 5, m.begin() + 10);
  // Row 3, column 3 of the five-column matrix: alpha passes through unchanged.
  m[18] = 1;
  return m;
}

}  // namespace

ColorFilterRef matrix_color_filter(const ColorMatrix& matrix) { return std::make_shared<MatrixFilter>(matrix); }

ColorFilterRef selective_color_filter(const std::int32_t (&adjust)[9][4], bool relative) {
  return std::make_shared<SelectiveColorFilter>(adjust, relative);
}

ColorFilterRef hue_range_filter(const std::array<float, 12>& rows, const std::array<float, 3>& band) {
  // Equal distances would divide by zero in the filter; written as a negation, the test refuses
  // NaN too.
  if (!(band[2] > band[1])) return nullptr;
  return std::make_shared<HueRangeFilter>(rows, band);
}

// Blends each channel with a weighted grey. At 0 percent this is the identity, and at −100 all
// rows equal the grey weights. Each row sums to 1, so greys keep their value.
ColorMatrix saturation_matrix(double percent) {
  const float s = static_cast<float>(1.0 + percent / 100.0);
  const float a = 1 - s;
  const float r[5] = {0.3f * a + s, 0.59f * a, 0.11f * a, 0, 0};
  const float g[5] = {0.3f * a, 0.59f * a + s, 0.11f * a, 0, 0};
  const float b[5] = {0.3f * a, 0.59f * a, 0.11f * a + s, 0, 0};
  return rows(r, g, b);
}

// Rotates colour about the grey axis; c + p + q = 1, so greys stay put. At 120 degrees c = 0, p =
// 0 and q = 1, which moves red into green, green into blue and blue into red.
ColorMatrix hue_rotation_matrix(double degrees) {
  const double theta = degrees * std::numbers::pi / 180.0;
  const double cosine = std::cos(theta), sine = std::sin(theta);
  const auto c = static_cast<float>(cosine + (1 - cosine) / 3);
  const auto p = static_cast<float>((1 - cosine) / 3 - sine / std::sqrt(3.0));
  const auto q = static_cast<float>((1 - cosine) / 3 + sine / std::sqrt(3.0));
  const float r[5] = {c, p, q, 0, 0};
  const float g[5] = {q, c, p, 0, 0};
  const float b[5] = {p, q, c, 0, 0};
  return rows(r, g, b);
}

// Multiplies the pixel's weighted grey by a tint of the given hue at half lightness. Hue 0 at 100
// percent gives factors (2, 0, 0), so grey 0.5 becomes full red; at 0 percent the factors are all
// 1 and the result is plain grey.
ColorMatrix colourise_matrix(double hue_degrees, double saturation_percent) {
  double h = hue_degrees < 0 ? hue_degrees + 360 : hue_degrees;
  h = std::fmod(h, 360.0);
  const double s = std::clamp(saturation_percent / 100.0, 0.0, 1.0);
  const double k = h / 60.0;
  // The second-strongest component, rising and falling within each pair of sectors: hue 30 gives k
  // = 0.5 and x = s / 2.
  const double x = s * (1 - std::fabs(std::fmod(k, 2.0) - 1));
  const double m = 0.5 - s / 2;
  double rp = 0, gp = 0, bp = 0;
  if (k < 1) rp = s, gp = x;
  else if (k < 2) rp = x, gp = s;
  else if (k < 3) gp = s, bp = x;
  else if (k < 4) gp = x, bp = s;
  else if (k < 5) rp = x, bp = s;
  else rp = s, bp = x;
  const auto tr = static_cast<float>(2 * (m + rp)), tg = static_cast<float>(2 * (m + gp)),
             tb = static_cast<float>(2 * (m + bp));
  const float r[5] = {0.3f * tr, 0.59f * tr, 0.11f * tr, 0, 0};
  const float g[5] = {0.3f * tg, 0.59f * tg, 0.11f * tg, 0, 0};
  const float b[5] = {0.3f * tb, 0.59f * tb, 0.11f * tb, 0, 0};
  return rows(r, g, b);
}

ColorFilterRef saturation_filter(double percent) { return matrix_color_filter(saturation_matrix(percent)); }

ColorFilterRef hue_rotation_filter(double degrees) { return matrix_color_filter(hue_rotation_matrix(degrees)); }

ColorFilterRef colourise_filter(double hue_degrees, double saturation_percent) {
  return matrix_color_filter(colourise_matrix(hue_degrees, saturation_percent));
}

// Moves colours towards white for positive percentages and towards black for negative ones: 50
// maps v to 0.5v + 0.5, −50 to 0.5v. Zero gives null, meaning there is nothing to apply.
ColorFilterRef lightness_filter(double percent) {
  if (percent == 0) return nullptr;
  const auto scale = static_cast<float>(percent > 0 ? 1 - percent / 100 : 1 + percent / 100);
  const auto offset = static_cast<float>(percent > 0 ? percent / 100 : 0);
  const float r[5] = {scale, 0, 0, 0, offset};
  const float g[5] = {0, scale, 0, 0, offset};
  const float b[5] = {0, 0, scale, 0, offset};
  return matrix_color_filter(rows(r, g, b));
}

ColorFilterRef mode_table_filter(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
                                 Mode mode) {
  if (!red || !green || !blue) return nullptr;
  // These modes use the red table for all three channels, though the other two pointers must still
  // be non-null.
  const bool one_table = mode == Mode::Bitmap || mode == Mode::Grayscale || mode == Mode::Multichannel;
  return one_table ? std::make_shared<TableFilter>(red, red, red) : std::make_shared<TableFilter>(red, green, blue);
}

namespace {

// Lets a function on separate byte rows act as a colour filter, handing it straight colour in runs
// of at most 256 pixels that it edits in place.
class ByteRowFilter final : public ColorFilter {
 public:
  explicit ByteRowFilter(ByteRowFn fn) : fn_(std::move(fn)) {}

  void filter_argb32(Argb32* pixels, int count) const override {
    std::uint8_t r[kChunk], g[kChunk], b[kChunk];
    for (int start = 0; start < count; start += kChunk) {
      const int n = std::min(kChunk, count - start);
      Argb32* p = pixels + start;
      for (int i = 0; i < n; ++i) {
        const std::uint32_t a = argb_alpha(p[i]);
        // Transparent pixels go in as 0 to keep the rows complete; what the function makes of them
        // is dropped below.
        r[i] = straight(argb_red(p[i]), a);
        g[i] = straight(argb_green(p[i]), a);
        b[i] = straight(argb_blue(p[i]), a);
      }
      fn_(r, g, b, static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const std::uint32_t a = argb_alpha(p[i]);
        if (a == 0) continue;
        p[i] = a == 255 ? make_argb(255, r[i], g[i], b[i])
                        : make_argb(a, div255(r[i] * a), div255(g[i] * a), div255(b[i] * a));
      }
    }
  }

  void filter_rgba(float* pixels, int count) const override {
    std::uint8_t r[kChunk], g[kChunk], b[kChunk];
    for (int start = 0; start < count; start += kChunk) {
      const int n = std::min(kChunk, count - start);
      float* p = pixels + static_cast<std::ptrdiff_t>(start) * 4;
      for (int i = 0; i < n; ++i) {
        const float a = p[i * 4 + 3];
        // An inverse of 0 feeds transparent pixels in as black instead of dividing by zero.
        const float inv = a > 0 ? 1.0f / a : 0.0f;
        r[i] = static_cast<std::uint8_t>(unit_to_byte(p[i * 4] * inv));
        g[i] = static_cast<std::uint8_t>(unit_to_byte(p[i * 4 + 1] * inv));
        b[i] = static_cast<std::uint8_t>(unit_to_byte(p[i * 4 + 2] * inv));
      }
      fn_(r, g, b, static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const float a = p[i * 4 + 3];
        if (a <= 0) continue;
        p[i * 4] = static_cast<float>(r[i]) / 255.0f * a;
        p[i * 4 + 1] = static_cast<float>(g[i]) / 255.0f * a;
        p[i * 4 + 2] = static_cast<float>(b[i]) / 255.0f * a;
      }
    }
  }

 private:
  static constexpr int kChunk = 256;
  // Rounded unpremultiplied byte; colour never exceeds alpha in ARGB32.
  static std::uint8_t straight(std::uint32_t c, std::uint32_t a) {
    // straight_byte divides by alpha, so 0 must be caught before it; 255 needs no division.
    if (a == 255) return static_cast<std::uint8_t>(c);
    return a == 0 ? 0 : straight_byte(c, a);
  }

  ByteRowFn fn_;
};

}  // namespace

ColorFilterRef byte_row_filter(ByteRowFn fn) {
  // Refused here because the filter calls fn_ without checking it.
  if (!fn) return nullptr;
  return std::make_shared<ByteRowFilter>(std::move(fn));
}

// One descending table serves all three channels, so 200 becomes 55; TableFilter copies it before
// the local array goes away.
ColorFilterRef invert_filter() {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
  return std::make_shared<TableFilter>(table.data(), table.data(), table.data());
}

}  // namespace photodoc

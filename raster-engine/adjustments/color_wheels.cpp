/*
 * Grades pixels by running each channel through its tone curve and then mixing the channels by
 * saturation and hue. The tone curve depends on one channel only, so it is baked into tables; the
 * chroma stage needs all three values and runs per pixel on the table results. ByteGrade holds
 * this for bytes and color_wheels_float for floats, both sharing chroma_stage. color_wheels picks
 * the cheapest route the document mode allows and skips the chroma stage where it would change
 * nothing.
 */
#include "raster-engine/adjustments/color_wheels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/adjustments/function_roads.h"
#include "raster-engine/adjustments/table_rows.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc::pixel_ops {

namespace {

constexpr double kPi = 3.14159265358979323846;

double smooth(double e0, double e1, double v) {
  const double t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Shadows, midtones and highlights weights of level v.
struct ToneWeights {
  double shadows, midtones, highlights;
};

// Each split is a smooth ramp 0.12 wide. With the default 0.15 the shadows fade out from 0.24 to
// 0.36 around 2 x 0.15, and the highlights fade in from 0.64 to 0.76 around 1 - 2 x 0.15.
ToneWeights tone_weights(const ColorWheelsParams& p, double v) {
  const double s = std::clamp(p.range[0], 0.05, 0.45);
  const double c = 1.0 - 2.0 * std::clamp(p.range[2], 0.05, 0.45);
  ToneWeights w;
  w.shadows = 1.0 - smooth(2.0 * s - 0.06, 2.0 * s + 0.06, v);
  w.highlights = smooth(c - 0.06, c + 0.06, v);
  // Wide ranges overlap: with both at 0.45, level 0.5 has shadows 1 and highlights 1. The midtones
  // then stop at 0, and the weights add up to 2 instead of 1.
  w.midtones = std::max(0.0, 1.0 - w.shadows - w.highlights);
  return w;
}

double saturation_factor(const ColorWheelsParams& p, double y) {
  const ToneWeights w = tone_weights(p, std::clamp(y, 0.0, 1.0));
  const auto sat = [&](int k) { return std::clamp(p.sat[k], 0.0, 4.0) - 1.0; };
  // Each wheel adds its distance from 1, so saturations of 1 give exactly 1. Where shadows and
  // highlights overlap, two saturations of 0 would reach -1, which would invert colours without
  // the floor at 0.
  return std::max(0.0, 1.0 + sat(0) * w.shadows + sat(1) * w.midtones + sat(2) * w.highlights);
}

double luminance(double r, double g, double b) { return 0.3 * r + 0.59 * g + 0.11 * b; }

// Saturation by luminance range (factor z), then the matrix; rgb in and out.
void chroma_stage(double rgb[3], double z, const float m[9]) {
  // Scaling the distance from y leaves the luminance as it was, because the weights add up to 1.
  // The result is not clamped here; the callers do that.
  const double y = luminance(rgb[0], rgb[1], rgb[2]);
  if (z != 1.0)
    for (int c = 0; c < 3; ++c) rgb[c] = y + (rgb[c] - y) * z;
  // Copies are needed because the matrix rows overwrite rgb while later rows still read the old
  // values.
  const double r = rgb[0], g = rgb[1], b = rgb[2];
  for (int c = 0; c < 3; ++c) rgb[c] = m[3 * c] * r + m[3 * c + 1] * g + m[3 * c + 2] * b;
}

std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::round(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Everything the 8-bit grade reads, built once per call.
struct ByteGrade {
  TableSet lut;
  bool chroma = false;
  float matrix[9] = {};
  double z[256] = {};

  explicit ByteGrade(const ColorWheelsParams& p)
      : lut(color_wheels_lut(p)), chroma(!color_wheels_chroma_is_identity(p)) {
    // Without a chroma stage the matrix and z stay all zero, so run has to test chroma before
    // using them.
    if (!chroma) return;
    color_wheels_chroma_matrix(p, matrix);
    for (int i = 0; i < 256; ++i) z[i] = saturation_factor(p, i / 255.0);
  }

  // Only reads the members, so one grade can serve several threads at once.
  void run(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) const {
    if (!chroma) {
      fast::apply_table_u8(r, r, n, lut.r);
      fast::apply_table_u8(g, g, n, lut.g);
      fast::apply_table_u8(b, b, n, lut.b);
      return;
    }
    for (std::size_t i = 0; i < n; ++i) {
      double rgb[3] = {lut.r[r[i]] / 255.0, lut.g[g[i]] / 255.0, lut.b[b[i]] / 255.0};
      const double y = luminance(rgb[0], rgb[1], rgb[2]);
      // The factor is looked up by the luminance after the tone tables, rounded to one of 256
      // levels; the clamp keeps the index inside z.
      chroma_stage(rgb, z[static_cast<int>(std::round(std::clamp(y, 0.0, 1.0) * 255.0))], matrix);
      r[i] = to_byte(rgb[0]);
      g[i] = to_byte(rgb[1]);
      b[i] = to_byte(rgb[2]);
    }
  }
};

}  // namespace

void color_wheels_offsets(const ColorWheelsParams& params, double out[4][3]) {
  constexpr double kHalfRoot3 = 0.8660254037844387;
  for (int k = 0; k < 4; ++k) {
    const double x = std::clamp(params.x[k], -1.0, 1.0);
    const double y = std::clamp(params.y[k], -1.0, 1.0);
    const double l = std::clamp(params.luma[k], -2.0, 2.0);
    // Red, green and blue lie 120 degrees apart on the wheel, so the x and y parts of the three
    // offsets cancel in their sum and only luma moves all channels together. For x 0, y 1 and luma
    // 0 the offsets are 0.25, -0.125 and -0.125.
    out[k][0] = 0.25 * (y + l);
    out[k][1] = 0.25 * (-0.5 * y - kHalfRoot3 * x + l);
    out[k][2] = 0.25 * (-0.5 * y + kHalfRoot3 * x + l);
  }
}

double color_wheels_channel_value(const ColorWheelsParams& p, const double offsets[4][3], std::int32_t channel,
                                  double v) {
  v = std::clamp(v, 0.0, 1.0);
  const int c = std::clamp(channel, 0, 2);
  // The weights come from the incoming level, so exposure and offsets do not shift a value into
  // another tonal range halfway through.
  const ToneWeights w = tone_weights(p, v);
  const auto ex = [&](int k) { return std::clamp(p.exp[k], -4.0, 4.0); };
  const double e = ex(3) + ex(0) * w.shadows + ex(1) * w.midtones + ex(2) * w.highlights;
  // The black offset is added before the exposure gain and so is multiplied by it, while the wheel
  // offsets below are not. A global exposure of 1 takes 0.25 to 0.5.
  double value = (v + 0.5 * std::clamp(p.black_ofs, -1.0, 1.0)) * std::exp2(e);
  value += offsets[3][c] + offsets[0][c] * w.shadows + offsets[1][c] * w.midtones + offsets[2][c] * w.highlights;
  const double t = std::clamp(p.temp, -100.0, 100.0) * 0.0025;
  if (c == 0) value += t;
  if (c == 2) value -= t;
  if (c == 1) value += std::clamp(p.tint, -100.0, 100.0) * 0.0025;
  const double pivot = std::clamp(p.pivot, 0.0, 1.0);
  // Values may lie outside 0..1 up to here, and contrast can bring them back in; clamping earlier
  // would lose them. Contrast 2 around 0.5 takes 0.6 to 0.7.
  value = (value - pivot) * std::clamp(p.contrast, 0.25, 4.0) + pivot;
  return std::clamp(value, 0.0, 1.0);
}

TableSet color_wheels_lut(const ColorWheelsParams& params) {
  double offsets[4][3];
  color_wheels_offsets(params, offsets);
  TableSet t;
  std::uint8_t* tables[3] = {t.r, t.g, t.b};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) tables[c][i] = to_byte(color_wheels_channel_value(params, offsets, c, i / 255.0));
  return t;
}

void color_wheels_chroma_matrix(const ColorWheelsParams& params, float out[9]) {
  const double angle = std::clamp(params.hue, -180.0, 180.0) * kPi / 180.0;
  const double cs = std::cos(angle), sn = std::sin(angle);
  // Each row adds up to 1 at any angle, and so does each row of sat, so greys stay grey. At angle
  // 0 this is the identity matrix.
  const double h[9] = {
      0.213 + cs * 0.787 - sn * 0.213, 0.715 - cs * 0.715 - sn * 0.715, 0.072 - cs * 0.072 + sn * 0.928,
      0.213 - cs * 0.213 + sn * 0.143, 0.715 + cs * 0.285 + sn * 0.140, 0.072 - cs * 0.072 - sn * 0.283,
      0.213 - cs * 0.213 - sn * 0.787, 0.715 - cs * 0.715 + sn * 0.715, 0.072 + cs * 0.928 + sn * 0.072,
  };
  const double s = std::clamp(params.sat[3], 0.0, 4.0);
  const double sat[9] = {
      0.3 * (1 - s) + s, 0.59 * (1 - s), 0.11 * (1 - s), 0.3 * (1 - s),      0.59 * (1 - s) + s,
      0.11 * (1 - s),    0.3 * (1 - s),  0.59 * (1 - s), 0.11 * (1 - s) + s,
  };
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      double sum = 0.0;
      // sat is the right-hand factor, so it acts on the colour first and the hue rotation follows.
      for (int k = 0; k < 3; ++k) sum += h[3 * row + k] * sat[3 * k + col];
      out[3 * row + col] = static_cast<float>(sum);
    }
}

bool color_wheels_chroma_is_identity(const ColorWheelsParams& params) {
  return params.sat[0] == 1.0 && params.sat[1] == 1.0 && params.sat[2] == 1.0 && params.sat[3] == 1.0 &&
         params.hue == 0.0;
}

bool color_wheels_grade_is_identity(const ColorWheelsParams& params) {
  // The tables hold rounded bytes, so a tonal change too small to move any of the 256 levels
  // counts as identity.
  return color_wheels_chroma_is_identity(params) && tables_are_identity(color_wheels_lut(params));
}

void color_wheels_row_fn(const ColorWheelsParams& params, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                         std::size_t n) {
  ByteGrade(params).run(r, g, b, n);
}

fast::ByteRowFn color_wheels_byte_fn(const ColorWheelsParams& params) {
  auto grade = std::make_shared<const ByteGrade>(params);
  return [grade](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) { grade->run(r, g, b, n); };
}

fast::ColorRowFn color_wheels_float(const ColorWheelsParams& params) {
  // Red, green and blue curves at every 16-bit level, shared by the copies.
  auto lut = std::make_shared<std::vector<float>>(3 * 65536);
  double offsets[4][3];
  color_wheels_offsets(params, offsets);
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < 65536; ++j)
      (*lut)[static_cast<std::size_t>(c) * 65536 + static_cast<std::size_t>(j)] =
          static_cast<float>(color_wheels_channel_value(params, offsets, c, j / 65535.0));
  auto matrix = std::make_shared<std::array<float, 9>>();
  color_wheels_chroma_matrix(params, matrix->data());
  return [lut = std::shared_ptr<const std::vector<float>>(lut),
          matrix = std::shared_ptr<const std::array<float, 9>>(matrix),
          params](float* r, float* g, float* b, std::size_t n) {
    float* rows[3] = {r, g, b};
    for (std::size_t i = 0; i < n; ++i) {
      double rgb[3];
      for (int c = 0; c < 3; ++c) {
        // Picks the nearest of 65,536 levels without interpolation: 0.5 becomes 32767.5 and then
        // 32768. The clamp keeps the index inside the channel's own third of the table.
        const float index = std::round(std::clamp(rows[c][i], 0.0f, 1.0f) * 65535.0f);
        rgb[c] = (*lut)[static_cast<std::size_t>(c) * 65536 + static_cast<std::size_t>(index)];
      }
      chroma_stage(rgb, saturation_factor(params, luminance(rgb[0], rgb[1], rgb[2])), matrix->data());
      for (int c = 0; c < 3; ++c) rows[c][i] = static_cast<float>(std::clamp(rgb[c], 0.0, 1.0));
    }
  };
}

bool color_wheels(DivuzDocument& document, History& history, std::uint64_t layer_id, const ColorWheelsParams& params,
                  std::string* err, const char* label) {
  const TableSet lut = color_wheels_lut(params);
  const bool chroma = !color_wheels_chroma_is_identity(params);
  // Comes before the mode switch, so an identity grade succeeds even in modes that the switch
  // refuses.
  if (!chroma && tables_are_identity(lut)) return true;
  const std::string name = label != nullptr ? label : "Color Wheels";
  switch (document.mode) {
    case Mode::Bitmap:
    case Mode::Grayscale:
    case Mode::Multichannel:
      return apply_tables(document, history, layer_id, lut, name, err, tonal_plane_for_mode(document.mode), false);
    case Mode::Indexed: {
      const auto grade = std::make_shared<const ByteGrade>(params);
      return apply_to_color_table(
          document, history, layer_id,
          [grade](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) { grade->run(r, g, b, n); }, name,
          err);
    }
    case Mode::RGB: {
      // With no mixing between channels, three tables express the whole grade.
      if (!chroma) return apply_tables(document, history, layer_id, lut, name, err, -1, false);
      const auto grade = std::make_shared<const ByteGrade>(params);
      const fast::ByteRowFn rows = [grade](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
        grade->run(r, g, b, n);
      };
      if (document.depth != 16) return apply_rgb_triple(document, history, layer_id, rows, name, err);
      // The large float tables are built only for 16-bit documents; the byte function is passed
      // along with them.
      const fast::ColorRowFn floats = color_wheels_float(params);
      return apply_rgb_triple(document, history, layer_id, rows, name, err, &floats);
    }
    default:
      set_error(err, "Color Wheels is available for RGB, Grayscale, Indexed and Multichannel documents");
      return false;
  }
}

}  // namespace photodoc::pixel_ops

#pragma once

// What the develop program prepares once for a draw and the row arrays of
// one band: the curve strips read as floats, the LUT's nodes, the sharpen
// taps' luminance plane. Read only by the program's rows.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/worker_pool.h"
#include "raw/develop/develop_uniforms.h"
#include "raw/image/child_sampler.h"
#include "raw/image/pixel_math.h"
#include "raw/raw_engine.h"

namespace korvi::raw::develop_draw {

constexpr float kLumR = 0.2126f, kLumG = 0.7152f, kLumB = 0.0722f;

inline float lum(float r, float g, float b) { return r * kLumR + g * kLumG + b * kLumB; }

// A strip child read at texel coordinate u of row `row` with linear
// filtering and clamping, as the program addresses its curve strips.
struct Strip {
  std::vector<float> values;  // rows x width
  int width = 0, rows = 0;
  bool load(const HeskImage* image) {
    if (!image) return false;
    width = image->width();
    rows = image->height();
    values.resize(std::size_t(width) * std::size_t(rows));
    for (int r = 0; r < rows; ++r)
      for (int x = 0; x < width; ++x) values[std::size_t(r) * width + x] = half_to_float(image->row(r)[x * 4]);
    return true;
  }
  // The value at pixel coordinate px (texel centre at index + 0.5) of row r.
  float at(float px, int r) const {
    const float u = px - 0.5f;
    // Within the strip truncation is the floor, and far cheaper than a
    // floor call on x86-64 without SSE4.1.
    const float i = u >= 0.0f && u < 65536.0f ? float(int(u)) : std::floor(u);
    const float t = u - i;
    const int i0 = std::clamp(int(i), 0, width - 1), i1 = std::clamp(int(i) + 1, 0, width - 1);
    const float* row = values.data() + std::size_t(r) * width;
    return row[i0] + (row[i1] - row[i0]) * t;
  }
};

// What one draw prepares once for all its rows.
struct DrawState {
  DevelopUniforms u;
  ChildSampler src, mask;
  Strip curve, hsl;
  const HeskImage* lut = nullptr;
  // The table's nodes as floats, node (r, g, b) at ((g·n + b)·n + r)·3.
  std::shared_ptr<const std::vector<float>> lut_nodes;
  int lut_n = 0;
  float curve_slope = 0;
  // The balanced luminance of every source texel, for the sharpen taps of
  // an unscaled draw (the taps are linear in it). Left unset until the
  // bands write it, so its pages are first touched on the workers.
  std::unique_ptr<float[]> tap_luminance;
  int tap_width = 0, tap_height = 0;
  explicit DrawState(const HeskShader& shader)
      : src(shader.child(kChildSrc)), mask(shader.child(kChildMask)) {
    std::memcpy(&u, shader.uniforms(), sizeof u);
    if (u.uSharpAmount > 0.0f && src.present() && src.identity()) {
      const HeskImage& img = *src.image();
      tap_width = img.width();
      tap_height = img.height();
      tap_luminance.reset(new float[std::size_t(tap_width) * std::size_t(tap_height)]);
      platform::parallel_for(0, tap_height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const std::uint16_t* p = img.row(y);
          float* out = tap_luminance.get() + std::size_t(y) * std::size_t(tap_width);
          for (int x = 0; x < tap_width; ++x, p += 4)
            out[x] = lum(std::max(half_to_float(p[0]), 0.0f) * u.uWB[0], std::max(half_to_float(p[1]), 0.0f) * u.uWB[1],
                         std::max(half_to_float(p[2]), 0.0f) * u.uWB[2]);
        }
      }, 16);
    }
    if (u.uCurveOn > 0.5f && curve.load(shader.child(kChildCurve).image.get()))
      curve_slope = (curve.at(1023.5f, 0) - curve.at((1.0f - 1.0f / 64.0f) * 1023.0f + 0.5f, 0)) * 64.0f;
    if (u.uHSLOn > 0.5f) hsl.load(shader.child(kChildHSL).image.get());
    lut = shader.child(kChildLUT).image.get();
    if (u.uHasLUT > 0.5f && lut) load_lut(shader.child(kChildLUT).image);
  }
  void load_lut(const HeskImageRef& table) {
    const int n = std::max(int(u.uLUTSize + 0.5f), 1);
    // A table smaller than its size claims is not read at all.
    if (lut->width() < n * n || lut->height() < n) {
      lut = nullptr;
      return;
    }
    lut_n = n;
    lut_nodes = lut_nodes_of(table, n);
  }
  // The halves are converted once per table rather than 12 times per pixel:
  // a drag draws frame after frame, and the probe one pixel at a time, with
  // the same table.
  static std::shared_ptr<const std::vector<float>> lut_nodes_of(const HeskImageRef& table, int n) {
    // Never destroyed: a draw may still run while the process exits.
    struct Memo {
      std::mutex lock;
      std::weak_ptr<const HeskImage> table;
      int n = 0;
      std::shared_ptr<const std::vector<float>> nodes;
    };
    static Memo* memo = new Memo();
    {
      std::lock_guard<std::mutex> hold(memo->lock);
      if (memo->nodes && memo->n == n && memo->table.lock() == table) return memo->nodes;
    }
    auto nodes = std::make_shared<std::vector<float>>(std::size_t(n) * std::size_t(n) * std::size_t(n) * 3);
    for (int g = 0; g < n; ++g) {
      const std::uint16_t* p = table->row(g);
      float* out = nodes->data() + std::size_t(g) * std::size_t(n) * std::size_t(n) * 3;
      for (int i = 0; i < n * n; ++i, p += 4, out += 3)
        for (int k = 0; k < 3; ++k) out[k] = half_to_float(p[k]);
    }
    std::lock_guard<std::mutex> hold(memo->lock);
    memo->table = table;
    memo->n = n;
    memo->nodes = nodes;
    return nodes;
  }
};

// Row arrays of one band.
struct RowScratch {
  std::vector<float> r, g, b, wr, wg, wb, src_lum, print, sharp_x, sharp_y, pr, pg, pb, qr, qg, qb;
  std::vector<float> taps = std::vector<float>(std::size_t(17) * 256);  // the sharpen taps of a block
  std::vector<float> tap_sums = std::vector<float>(256), tap_alphas = std::vector<float>(256),
                     tap_fracs = std::vector<float>(256);
  std::vector<int> tap_lefts = std::vector<int>(256);
  std::vector<float> hsl;  // the HSL curves' nine row arrays, back to back
  void size(int n) {
    for (auto* v : {&r, &g, &b, &wr, &wg, &wb, &src_lum, &print, &sharp_x, &sharp_y, &pr, &pg, &pb, &qr, &qg, &qb})
      if (int(v->size()) < n) v->resize(std::size_t(n));
  }
};

}  // namespace korvi::raw::develop_draw

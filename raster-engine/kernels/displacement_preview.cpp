/*
 * Renders a warped picture, once per picture pixel or once per view pixel. Both renderers check
 * their input, split the output into row bands and walk each row in short runs: they fill in the
 * run's x positions, ask the field for displacements, then shade pixel by pixel. Shading reads
 * through a sampler that combines texels under the edge rule, and writes premultiplied bytes. The
 * bands share the picture, the parameters and the field, and each writes rows of its own.
 */
#include "raster-engine/kernels/displacement_preview.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::preview {

namespace {

struct Rgba {
  float v[4];
};

// Keeps references to the picture and the parameters, so both must outlive it. Pixel i covers
// positions from i up to i + 1 and has its centre at i + 0.5, a convention the methods below rely
// on.
class Sampler {
 public:
  Sampler(const RgbaPicture& p, const DisplacementParams& params) : p_(p), params_(params) {}

  // The straight colour of the pixel holding q (clamped into the picture).
  Rgba fetch(float qx, float qy) const {
    // The clamp comes before the cast because converting a float outside the integer's range is
    // undefined. Position 3.7 reads column 3.
    const auto col = static_cast<std::int32_t>(std::clamp(std::floor(qx), 0.0f, static_cast<float>(p_.cols - 1)));
    const auto row = static_cast<std::int32_t>(std::clamp(std::floor(qy), 0.0f, static_cast<float>(p_.rows - 1)));
    const std::uint8_t* px = p_.data + row * p_.stride + 4 * static_cast<std::int64_t>(col);
    // Colour bytes stored under zero alpha are dropped here, so they cannot bleed into
    // interpolated neighbours.
    if (px[3] == 0) return {{0, 0, 0, 0}};
    return {{static_cast<float>(px[0]), static_cast<float>(px[1]), static_cast<float>(px[2]), static_cast<float>(px[3])}};
  }

  // One texel at the texel centre c under the edge rule.
  Rgba texel(float cx, float cy) const {
    const float w = static_cast<float>(p_.cols), h = static_cast<float>(p_.rows);
    switch (params_.edge) {
      case PreviewEdge::repeat:
        return fetch(std::clamp(cx, 0.5f, w - 0.5f), std::clamp(cy, 0.5f, h - 0.5f));
      case PreviewEdge::wrap:
        // This is the remainder that stays positive for negative positions: with w = 10, cx = -0.5
        // becomes -0.5 + 10 = 9.5, the last column.
        return fetch(cx - w * std::floor(cx / w), cy - h * std::floor(cy / h));
      default:
        // The test is made per texel, not per sample, so interpolation near the border blends in
        // the outside colour. A bilinear read at qx = 0.25 takes a quarter of the texel at -0.5,
        // which is outside, and three quarters of the one at 0.5.
        if (cx < 0 || cy < 0 || cx >= w || cy >= h)
          return {{params_.outside[0], params_.outside[1], params_.outside[2], params_.outside[3]}};
        return fetch(cx, cy);
    }
  }

  // sample() with the common case, bilinear taps under repeated edges, read
  // straight from clamped indices (the same taps, the same arithmetic).
  Rgba sample_point(float qx, float qy) const {
    // A change to the bilinear branch of sample() has to be made here too, or repeated edges would
    // be interpolated differently from the other edge rules.
    if (params_.sampling != PreviewSampling::bilinear || params_.edge != PreviewEdge::repeat ||
        !std::isfinite(qx) || !std::isfinite(qy) || std::fabs(qx) > 1e9f || std::fabs(qy) > 1e9f)
      return sample(qx, qy);
    // Taking off the half pixel puts texel centres on whole numbers. For qx = 3.7, tx is 3.2, so
    // ix is 3 and fx about 0.2: column 3 counts for 80 percent and column 4 for 20.
    const float tx = qx - 0.5f, ty = qy - 0.5f;
    const float ix = std::floor(tx), iy = std::floor(ty);
    const float fx = tx - ix, fy = ty - iy;
    const auto clamp_to = [](float v, std::int32_t n) {
      return static_cast<std::int64_t>(std::clamp(v, 0.0f, static_cast<float>(n - 1)));
    };
    // Each index is clamped on its own, so at the left border qx = 0.2 gives ix = -1 and both taps
    // land on column 0.
    const std::int64_t c0 = clamp_to(ix, p_.cols), c1 = clamp_to(ix + 1, p_.cols);
    const std::int64_t r0 = clamp_to(iy, p_.rows), r1 = clamp_to(iy + 1, p_.rows);
    const std::uint8_t* row0 = p_.data + r0 * p_.stride;
    const std::uint8_t* row1 = p_.data + r1 * p_.stride;
    const std::uint8_t* a = row0 + 4 * c0;
    const std::uint8_t* b = row0 + 4 * c1;
    const std::uint8_t* c = row1 + 4 * c0;
    const std::uint8_t* d = row1 + 4 * c1;
    // A transparent texel's colour reads as 0, as fetch() reads it.
    const float ka = a[3] ? 1.0f : 0.0f, kb = b[3] ? 1.0f : 0.0f, kc = c[3] ? 1.0f : 0.0f, kd = d[3] ? 1.0f : 0.0f;
    Rgba out;
    for (int k = 0; k < 4; ++k) {
      const float va = a[k] * ka, vb = b[k] * kb, vc = c[k] * kc, vd = d[k] * kd;
      const float top = va + (vb - va) * fx, bottom = vc + (vd - vc) * fx;
      out.v[k] = top + (bottom - top) * fy;
    }
    return out;
  }

  Rgba sample(float qx, float qy) const {
    // Snapping to the texel centre keeps the edge rule working on whole texels, as in the
    // interpolating branches.
    if (params_.sampling == PreviewSampling::nearest) return texel(std::floor(qx) + 0.5f, std::floor(qy) + 0.5f);
    const float tx = qx - 0.5f, ty = qy - 0.5f;
    const float ix = std::floor(tx), iy = std::floor(ty);
    const float fx = tx - ix, fy = ty - iy;
    Rgba out{{0, 0, 0, 0}};
    if (params_.sampling == PreviewSampling::bilinear) {
      const Rgba a = texel(ix + 0.5f, iy + 0.5f), b = texel(ix + 1.5f, iy + 0.5f);
      const Rgba c = texel(ix + 0.5f, iy + 1.5f), d = texel(ix + 1.5f, iy + 1.5f);
      for (int k = 0; k < 4; ++k) {
        const float top = a.v[k] + (b.v[k] - a.v[k]) * fx, bottom = c.v[k] + (d.v[k] - c.v[k]) * fx;
        out.v[k] = top + (bottom - top) * fy;
      }
      return out;
    }
    // The taps run from column ix - 1 to ix + 2, and likewise for rows. Each row is summed with wx
    // first, then the four sums with wy. Some weights are negative, so the result can leave
    // 0..255; shade() clamps it.
    const std::array<float, 4> wx = cubic_weights(fx), wy = cubic_weights(fy);
    for (int j = 0; j < 4; ++j) {
      float row[4] = {0, 0, 0, 0};
      for (int i = 0; i < 4; ++i) {
        const Rgba t = texel(ix + static_cast<float>(i) - 0.5f, iy + static_cast<float>(j) - 0.5f);
        for (int k = 0; k < 4; ++k) row[k] += t.v[k] * wx[static_cast<std::size_t>(i)];
      }
      for (int k = 0; k < 4; ++k) out.v[k] += row[k] * wy[static_cast<std::size_t>(j)];
    }
    return out;
  }

 private:
  const RgbaPicture& p_;
  const DisplacementParams& params_;
};

// Adding 0.5 before the truncating cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
std::uint8_t to_byte(float unit) { return static_cast<std::uint8_t>(std::clamp(unit, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

// The weights belong to the taps at -1, 0, 1 and 2 and sum to 1. At x = 0 they are 0, 1, 0, 0,
// which returns the texel itself; at x = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625.
std::array<float, 4> cubic_weights(float x) {
  const float x2 = x * x, x3 = x2 * x;
  return {0.5f * (-x3 + 2 * x2 - x), 0.5f * (3 * x3 - 5 * x2 + 2), 0.5f * (-3 * x3 + 4 * x2 + x), 0.5f * (x3 - x2)};
}

namespace {

// A run of one row's pixels, short enough that its positions stay in the
// nearest cache.
constexpr std::int32_t kRun = 256;

// The field's displacements of a run of points of one row.
void displacements(const DisplacementField& field, const float* xs, std::int32_t count, float y, float* dx,
                   float* dy) {
  // A row function takes precedence over a point function. It must write all count entries of dx
  // and dy, since nothing clears them on this path.
  if (field.row) return field.row(xs, count, y, dx, dy);
  for (std::int32_t j = 0; j < count; ++j) {
    dx[j] = dy[j] = 0;
    if (field.point) field.point(xs[j], y, &dx[j], &dy[j]);
  }
}

// One output pixel: the picture read at the point p moved by d.
inline void shade(const Sampler& sampler, const DisplacementParams& params, float keep, float px, float py, float dx,
                  float dy, std::uint8_t* o) {
  // A field that is not a number leaves the pixel in place.
  if (!std::isfinite(dx) || !std::isfinite(dy)) dx = dy = 0;
  const Rgba v = sampler.sample_point(px + dx * params.scale, py + dy * params.scale);
  // Only alpha is blended back; the colour stays that of the displaced sample. With keep 0.25, a
  // displaced alpha of 200 and an undisplaced one of 100 give 175.
  const float alpha = keep > 0 ? v.v[3] + (sampler.fetch(px, py).v[3] - v.v[3]) * keep : v.v[3];
  const float a = std::clamp(alpha, 0.0f, 255.0f) / 255.0f;
  // Colour is clamped before the multiplication by alpha, so a cubic overshoot cannot produce a
  // channel larger than alpha. Colour 200 under alpha 128 is stored as 100.
  for (int k = 0; k < 3; ++k) o[k] = to_byte(std::clamp(v.v[k], 0.0f, 255.0f) / 255.0f * a);
  o[3] = to_byte(a);
}

}  // namespace

bool render_displacement(const RgbaPicture& picture, const DisplacementField& field, const DisplacementParams& params,
                         const IRect& visible, std::uint8_t* out, std::int64_t out_stride, std::string* error) {
  if (!picture.valid()) return refuse(error, "displacement preview: the picture is not valid");
  const IRect area = clip_to(visible, picture.rows, picture.cols);
  if (area.empty() || visible.empty()) return refuse(error, "displacement preview: the visible rect is empty");
  if (out == nullptr || out_stride < 4 * static_cast<std::int64_t>(visible.width()))
    return refuse(error, "displacement preview: no output of the visible rect's size");
  const Sampler sampler(picture, params);
  const float keep = std::clamp(params.keep_alpha, 0.0f, 1.0f);
  fast::parallel_bands(area, 0, [&](const IRect& band) {
    float xs[kRun], dx[kRun], dy[kRun];
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      // The output is laid out for the whole of visible, though only area is drawn. With
      // visible.left -10 and area.left 0, writing starts 40 bytes into the row, and the skipped
      // pixels keep the caller's bytes.
      std::uint8_t* o = out + (r - visible.top) * out_stride + 4 * static_cast<std::int64_t>(area.left - visible.left);
      const float py = static_cast<float>(r) + 0.5f;
      for (std::int32_t first = area.left; first < area.right; first += kRun) {
        // The last run of a row may be shorter than kRun.
        const std::int32_t n = std::min(kRun, area.right - first);
        for (std::int32_t j = 0; j < n; ++j) xs[j] = static_cast<float>(first + j) + 0.5f;
        displacements(field, xs, n, py, dx, dy);
        for (std::int32_t j = 0; j < n; ++j, o += 4) shade(sampler, params, keep, xs[j], py, dx[j], dy[j], o);
      }
    }
  });
  return true;
}

bool render_displacement_view(const RgbaPicture& picture, const DisplacementField& field,
                              const DisplacementParams& params, const ViewMapping& mapping, const IRect& view_rect,
                              std::uint8_t* out, std::int64_t out_stride, std::string* error) {
  if (!picture.valid()) return refuse(error, "displacement preview: the picture is not valid");
  if (view_rect.empty()) return refuse(error, "displacement preview: the visible rect is empty");
  // Written as a negated comparison so that a NaN zoom is refused along with zero and negative
  // ones.
  if (!(mapping.zoom > 0) || !std::isfinite(mapping.zoom) || !std::isfinite(mapping.pan_x) ||
      !std::isfinite(mapping.pan_y))
    return refuse(error, "displacement preview: the view mapping is not valid");
  if (out == nullptr || out_stride < 4 * static_cast<std::int64_t>(view_rect.width()))
    return refuse(error, "displacement preview: no output of the visible rect's size");
  const Sampler sampler(picture, params);
  const float keep = std::clamp(params.keep_alpha, 0.0f, 1.0f);
  const double inv = 1.0 / mapping.zoom;
  const double cols = picture.cols, rows = picture.rows;
  fast::parallel_bands(view_rect, 0, [&](const IRect& band) {
    float xs[kRun], dx[kRun], dy[kRun];
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      std::uint8_t* row_out = out + (r - view_rect.top) * out_stride;
      // Maps the view pixel's centre back to the picture: at zoom 0.5 without pan, view row 3
      // gives 3.5 * 2 = 7.
      const double py = (r + 0.5 - mapping.pan_y) * inv;
      // Off the picture the view shows what lies under the preview. The
      // columns on the picture are one run, the view point growing with c.
      std::int32_t left = view_rect.right, right = view_rect.left;
      // left and right start crossed over, so a row with no column on the picture still satisfies
      // left >= right below and is cleared whole.
      if (py >= 0 && py < rows) {
        for (std::int32_t c = view_rect.left; c < view_rect.right; ++c) {
          const double px = (c + 0.5 - mapping.pan_x) * inv;
          if (px < 0 || px >= cols) continue;
          left = std::min(left, c);
          right = c + 1;
        }
      }
      if (left >= right) {
        std::fill(row_out, row_out + 4 * static_cast<std::int64_t>(view_rect.width()), std::uint8_t{0});
        continue;
      }
      std::fill(row_out, row_out + 4 * static_cast<std::int64_t>(left - view_rect.left), std::uint8_t{0});
      std::fill(row_out + 4 * static_cast<std::int64_t>(right - view_rect.left),
                row_out + 4 * static_cast<std::int64_t>(view_rect.width()), std::uint8_t{0});
      const auto fy = static_cast<float>(py);
      for (std::int32_t first = left; first < right; first += kRun) {
        const std::int32_t n = std::min(kRun, right - first);
        // Positions are worked out in double and narrowed only at the end, so a large pan does not
        // cost precision in the subtraction.
        for (std::int32_t j = 0; j < n; ++j) xs[j] = static_cast<float>((first + j + 0.5 - mapping.pan_x) * inv);
        displacements(field, xs, n, fy, dx, dy);
        std::uint8_t* o = row_out + 4 * static_cast<std::int64_t>(first - view_rect.left);
        for (std::int32_t j = 0; j < n; ++j, o += 4) shade(sampler, params, keep, xs[j], fy, dx[j], dy[j], o);
      }
    }
  });
  return true;
}

}  // namespace photodoc::preview

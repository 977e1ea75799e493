#include "raster-engine/kernels/remap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

// Far beyond any plane, small enough for an int after the edge rule.
constexpr double kFarTap = 1.0e9;

// Tap reads of one source under one edge rule, by integer pixel index.
struct EdgeReader {
  const View8* src;
  RemapEdge edge;
  std::uint8_t fill;

  float at(double column, double row) const {
    const std::int32_t w = src->cols, h = src->rows;
    std::int64_t c = static_cast<std::int64_t>(std::clamp(column, -kFarTap, kFarTap));
    std::int64_t r = static_cast<std::int64_t>(std::clamp(row, -kFarTap, kFarTap));
    switch (edge) {
      case RemapEdge::wrap:
        c = ((c % w) + w) % w;
        r = ((r % h) + h) % h;
        break;
      case RemapEdge::constant:
        if (c < 0 || r < 0 || c >= w || r >= h) return fill;
        break;
      case RemapEdge::clamp:
        c = std::clamp<std::int64_t>(c, 0, w - 1);
        r = std::clamp<std::int64_t>(r, 0, h - 1);
        break;
    }
    return src->row(static_cast<std::int32_t>(r))[c];
  }
};

void catmull_rom(float t, float w[4]) {
  const float t2 = t * t, t3 = t2 * t;
  w[0] = (-t3 + 2 * t2 - t) * 0.5f;
  w[1] = (3 * t3 - 5 * t2 + 2) * 0.5f;
  w[2] = (-3 * t3 + 4 * t2 + t) * 0.5f;
  w[3] = (t3 - t2) * 0.5f;
}

float sample(const EdgeReader& tap, RemapSampling sampling, float sx, float sy) {
  if (sampling == RemapSampling::nearest) return tap.at(std::floor(sx), std::floor(sy));
  const double bx = std::floor(static_cast<double>(sx) - 0.5), by = std::floor(static_cast<double>(sy) - 0.5);
  const float fx = static_cast<float>(sx - 0.5 - bx), fy = static_cast<float>(sy - 0.5 - by);
  if (sampling == RemapSampling::bilinear) {
    const float c00 = tap.at(bx, by), c10 = tap.at(bx + 1, by);
    const float c01 = tap.at(bx, by + 1), c11 = tap.at(bx + 1, by + 1);
    const float top = c00 + (c10 - c00) * fx, bottom = c01 + (c11 - c01) * fx;
    return top + (bottom - top) * fy;
  }
  float wx[4], wy[4];
  catmull_rom(fx, wx);
  catmull_rom(fy, wy);
  float v = 0;
  for (int m = 0; m < 4; ++m) {
    float across = 0;
    for (int n = 0; n < 4; ++n) across += wx[n] * tap.at(bx - 1 + n, by - 1 + m);
    v += wy[m] * across;
  }
  return v;
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::min(std::max(v, 0.0f), 255.0f) + 0.5f); }

}  // namespace

void eval_remap_field(const RemapField& field, float x, float y, float* sx, float* sy) {
  float dx = 0, dy = 0;
  if (field.fn) {
    field.fn(x, y, &dx, &dy);
  } else if (field.width > 0 && field.height > 0 && field.dx != nullptr && field.dy != nullptr) {
    float bx = x - 0.5f, by = y - 0.5f;
    if (!field.area.empty()) {
      bx = static_cast<float>(field.width) / static_cast<float>(field.area.width()) * (x - field.area.left) - 0.5f;
      by = static_cast<float>(field.height) / static_cast<float>(field.area.height()) * (y - field.area.top) - 0.5f;
    }
    const float fbx = std::floor(bx), fby = std::floor(by);
    const float fx = bx - fbx, fy = by - fby;
    const auto index = [](float v, std::int32_t size) {
      return static_cast<std::int64_t>(std::clamp(static_cast<double>(v), 0.0, static_cast<double>(size - 1)));
    };
    const std::int64_t x0 = index(fbx, field.width), x1 = index(fbx + 1, field.width);
    const std::int64_t y0 = index(fby, field.height), y1 = index(fby + 1, field.height);
    const auto lerp2 = [&](const float* b) {
      const float top = b[y0 * field.width + x0] + (b[y0 * field.width + x1] - b[y0 * field.width + x0]) * fx;
      const float bottom = b[y1 * field.width + x0] + (b[y1 * field.width + x1] - b[y1 * field.width + x0]) * fx;
      return top + (bottom - top) * fy;
    };
    if (std::isfinite(bx) && std::isfinite(by)) {
      dx = lerp2(field.dx);
      dy = lerp2(field.dy);
    }
  }
  *sx = x + dx * field.amount;
  *sy = y + dy * field.amount;
}

bool remap_u8(const RemapPlanes& planes, const IRect& rect, const RemapField& field, const RemapOptions& options,
              std::string* error) {
  if (planes.count < 1 || planes.count > 4) {
    set_error(error, "remap: 1 … 4 planes");
    return false;
  }
  if (!field.fn && !field.rows && (field.dx == nullptr || field.dy == nullptr)) {
    set_error(error, "remap: the field is neither a function nor a pair of buffers");
    return false;
  }
  if (options.edge < 0 || options.edge > 2) {
    set_error(error, "remap: unknown edge mode");
    return false;
  }
  if (options.sampling < 0 || options.sampling > 2) {
    set_error(error, "remap: unknown sampling");
    return false;
  }
  for (std::int32_t k = 0; k < planes.count; ++k) {
    if (planes.src[k] == nullptr || planes.dst[k] == nullptr) {
      set_error(error, "remap: a null plane");
      return false;
    }
    if (!check_views(*planes.src[k], *planes.dst[k], rect, error)) return false;
  }
  const RemapEdge edge = static_cast<RemapEdge>(options.edge);
  const RemapSampling sampling = static_cast<RemapSampling>(options.sampling);
  const std::int32_t cols = rect.width();
  parallel_bands({0, 0, rect.height(), cols}, 0, [&](const IRect& band) {
    std::vector<float> row_dx, row_dy;
    if (field.rows && !field.fn) {
      row_dx.resize(static_cast<std::size_t>(cols));
      row_dy.resize(static_cast<std::size_t>(cols));
    }
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const float y = static_cast<float>(rect.top + i) + 0.5f;
      if (!row_dx.empty()) field.rows(rect.top + i, rect.left, cols, row_dx.data(), row_dy.data());
      for (std::int32_t j = 0; j < cols; ++j) {
        float sx = 0, sy = 0;
        const float x = static_cast<float>(rect.left + j) + 0.5f;
        if (row_dx.empty()) {
          eval_remap_field(field, x, y, &sx, &sy);
        } else {
          sx = x + row_dx[static_cast<std::size_t>(j)] * field.amount;
          sy = y + row_dy[static_cast<std::size_t>(j)] * field.amount;
        }
        // No pixel index exists for a position that is not a number.
        const bool finite = std::isfinite(sx) && std::isfinite(sy);
        for (std::int32_t k = 0; k < planes.count; ++k) {
          const EdgeReader tap{planes.src[k], edge, options.fill[k]};
          planes.dst[k]->row(i)[j] = finite ? to_byte(sample(tap, sampling, sx, sy)) : options.fill[k];
        }
      }
    }
  });
  return true;
}

bool remap_plane_u8(const View8& source, const View8& destination, const IRect& rect, const RemapField& field,
                    const RemapOptions& options, std::string* error) {
  RemapPlanes planes;
  planes.src[0] = &source;
  planes.dst[0] = &destination;
  planes.count = 1;
  return remap_u8(planes, rect, field, options, error);
}

}  // namespace photodoc::fast

#include "raster-engine/kernels/remap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <initializer_list>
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

// Bilinear weights in 11 bits: two blends of bytes stay inside an int32.
constexpr std::int32_t kWeightBits = 11;
constexpr std::int32_t kOne = 1 << kWeightBits;

std::uint8_t blend(std::int32_t c00, std::int32_t c10, std::int32_t c01, std::int32_t c11, std::int32_t fx,
                   std::int32_t fy) {
  // a (1 - f) + b f as a + (b - a) f: three products, every sum in range.
  const std::int32_t top = (c00 << kWeightBits) + (c10 - c00) * fx;
  const std::int32_t bottom = (c01 << kWeightBits) + (c11 - c01) * fx;
  return static_cast<std::uint8_t>(((top << kWeightBits) + (bottom - top) * fy + (1 << (2 * kWeightBits - 1))) >>
                                   (2 * kWeightBits));
}

// A run of one row's pixels, short enough that its scratch stays in the
// nearest cache.
constexpr std::int32_t kRun = 512;
constexpr std::int32_t kTileRows = 64;

// The source positions of a run and, for bilinear sampling, their top left
// taps and weights: computed once and read by every plane.
struct RowScratch {
  std::size_t count = 0;
  std::vector<float> sx, sy, dx, dy;
  std::vector<std::int32_t> ix, iy, fx, fy;
  std::vector<std::uint8_t> inside;  // 1 all four taps in the source, 0 edge rule, 2 not a number

  RowScratch(std::int32_t cols, bool by_rows) {
    const auto n = static_cast<std::size_t>(std::min(cols, kRun));
    for (std::vector<float>* v : {&sx, &sy}) v->resize(n);
    if (by_rows)
      for (std::vector<float>* v : {&dx, &dy}) v->resize(n);
    for (std::vector<std::int32_t>* v : {&ix, &iy, &fx, &fy}) v->resize(n);
    inside.resize(n);
  }
};

// The buffer coordinate of a pixel centre along one axis, as
// eval_remap_field computes it.
float grid_coordinate(float p, std::int32_t size, std::int32_t area_start, std::int32_t area_size, bool scaled) {
  if (!scaled) return p - 0.5f;
  return static_cast<float>(size) / static_cast<float>(area_size) * (p - static_cast<float>(area_start)) - 0.5f;
}

std::int32_t grid_index(float v, std::int32_t size) {
  return static_cast<std::int32_t>(std::clamp(static_cast<double>(v), 0.0, static_cast<double>(size - 1)));
}

// The column half of a buffer field's bilinear lookup, which every row of
// the rect shares: computed once per call instead of once per pixel.
struct GridColumns {
  std::int32_t left = 0;  // image column of entry 0
  std::vector<std::int32_t> x0, x1;
  std::vector<float> fx;
  std::vector<std::uint8_t> finite;

  static bool applies(const RemapField& f) {
    return !f.fn && !f.rows && f.width > 0 && f.height > 0 && f.dx != nullptr && f.dy != nullptr;
  }

  GridColumns(const RemapField& f, std::int32_t first, std::int32_t cols) : left(first) {
    if (!applies(f)) return;
    const auto n = static_cast<std::size_t>(cols);
    x0.resize(n);
    x1.resize(n);
    fx.resize(n);
    finite.resize(n);
    const bool scaled = !f.area.empty();
    for (std::size_t j = 0; j < n; ++j) {
      const float x = static_cast<float>(first + static_cast<std::int32_t>(j)) + 0.5f;
      const float bx = grid_coordinate(x, f.width, f.area.left, f.area.width(), scaled);
      const float fbx = std::floor(bx);
      fx[j] = bx - fbx;
      x0[j] = grid_index(fbx, f.width);
      x1[j] = grid_index(fbx + 1, f.width);
      finite[j] = std::isfinite(bx) ? 1 : 0;
    }
  }
};

// eval_remap_field over a run of one row for a buffer field: the same taps
// and the same arithmetic, the row half of the lookup made once.
void grid_positions(const RemapField& f, const GridColumns& g, std::int32_t row, std::int32_t left, std::int32_t cols,
                    RowScratch& s) {
  const float y = static_cast<float>(row) + 0.5f;
  const float by = grid_coordinate(y, f.height, f.area.top, f.area.height(), !f.area.empty());
  const float fby = std::floor(by);
  const float fy = by - fby;
  const bool row_finite = std::isfinite(by);
  const std::size_t w = static_cast<std::size_t>(f.width);
  const std::size_t r0 = static_cast<std::size_t>(grid_index(fby, f.height)) * w;
  const std::size_t r1 = static_cast<std::size_t>(grid_index(fby + 1, f.height)) * w;
  const float *dx0 = f.dx + r0, *dx1 = f.dx + r1, *dy0 = f.dy + r0, *dy1 = f.dy + r1;
  const float amount = f.amount;
  const auto offset = static_cast<std::size_t>(left - g.left);
  for (std::int32_t j = 0; j < cols; ++j) {
    const auto u = static_cast<std::size_t>(j), k = offset + u;
    const float x = static_cast<float>(left + j) + 0.5f;
    float dx = 0, dy = 0;
    if (row_finite && g.finite[k] != 0) {
      const std::int32_t a = g.x0[k], b = g.x1[k];
      const float t = g.fx[k];
      const float top_x = dx0[a] + (dx0[b] - dx0[a]) * t, bottom_x = dx1[a] + (dx1[b] - dx1[a]) * t;
      const float top_y = dy0[a] + (dy0[b] - dy0[a]) * t, bottom_y = dy1[a] + (dy1[b] - dy1[a]) * t;
      dx = top_x + (bottom_x - top_x) * fy;
      dy = top_y + (bottom_y - top_y) * fy;
    }
    s.sx[u] = x + dx * amount;
    s.sy[u] = y + dy * amount;
  }
}

void source_positions(const RemapField& field, const GridColumns& grid, std::int32_t row, std::int32_t left,
                      std::int32_t cols, RowScratch& s) {
  s.count = static_cast<std::size_t>(cols);
  if (!grid.x0.empty()) return grid_positions(field, grid, row, left, cols, s);
  const float y = static_cast<float>(row) + 0.5f;
  if (!s.dx.empty()) {
    field.rows(row, left, cols, s.dx.data(), s.dy.data());
    const float amount = field.amount;
    for (std::int32_t j = 0; j < cols; ++j) {
      const auto u = static_cast<std::size_t>(j);
      s.sx[u] = (static_cast<float>(left + j) + 0.5f) + s.dx[u] * amount;
      s.sy[u] = y + s.dy[u] * amount;
    }
    return;
  }
  for (std::int32_t j = 0; j < cols; ++j) {
    const auto u = static_cast<std::size_t>(j);
    eval_remap_field(field, static_cast<float>(left + j) + 0.5f, y, &s.sx[u], &s.sy[u]);
  }
}

// 1 when v is neither infinite nor not a number (by its exponent bits), else 0.
inline std::uint32_t finite_bits(float v) {
  return static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(v) & 0x7f800000u) != 0x7f800000u);
}

void bilinear_taps(const float* __restrict sx, const float* __restrict sy, std::int32_t* __restrict ix,
                   std::int32_t* __restrict iy, std::int32_t* __restrict fx, std::int32_t* __restrict fy,
                   std::uint8_t* __restrict inside, std::int32_t n, std::int32_t w, std::int32_t h) {
  constexpr float kFar = static_cast<float>(kFarTap);
  // Integer tests and masks and selects of plain values only: the loop has
  // no branch and vectorises.
  for (std::int32_t j = 0; j < n; ++j) {
    const float ax = sx[j] - 0.5f, ay = sy[j] - 0.5f;
    const std::uint32_t finite = finite_bits(ax) & finite_bits(ay);
    const float cx = ax < -kFar ? -kFar : ax > kFar ? kFar : ax;
    const float cy = ay < -kFar ? -kFar : ay > kFar ? kFar : ay;
    // A position that is not a number reads as 0 and takes the fill.
    const std::uint32_t keep = 0u - finite;
    const float bx = std::bit_cast<float>(std::bit_cast<std::uint32_t>(cx) & keep);
    const float by = std::bit_cast<float>(std::bit_cast<std::uint32_t>(cy) & keep);
    // floor through a truncation
    std::int32_t x0 = static_cast<std::int32_t>(bx), y0 = static_cast<std::int32_t>(by);
    x0 -= static_cast<std::int32_t>(static_cast<float>(x0) > bx);
    y0 -= static_cast<std::int32_t>(static_cast<float>(y0) > by);
    ix[j] = x0;
    iy[j] = y0;
    fx[j] = static_cast<std::int32_t>((bx - static_cast<float>(x0)) * static_cast<float>(kOne) + 0.5f);
    fy[j] = static_cast<std::int32_t>((by - static_cast<float>(y0)) * static_cast<float>(kOne) + 0.5f);
    const std::uint32_t in = static_cast<std::uint32_t>((x0 >= 0) & (y0 >= 0) & (x0 < w - 1) & (y0 < h - 1));
    // 1 all four taps in the source, 0 the edge rule, 2 not a number
    inside[j] = static_cast<std::uint8_t>((in & finite) + 2 * (1u - finite));
  }
}

void bilinear_row(const RowScratch& s, const EdgeReader& tap, std::uint8_t* out) {
  const std::uint8_t* base = tap.src->data;
  const std::ptrdiff_t stride = tap.src->stride;
  const std::size_t n = s.count;
  for (std::size_t j = 0; j < n; ++j) {
    const std::int32_t x0 = s.ix[j], y0 = s.iy[j];
    if (s.inside[j] == 1) {
      const std::uint8_t* p = base + static_cast<std::ptrdiff_t>(y0) * stride + x0;
      // A pixel centre (where a warp leaves the image still) is its own tap.
      out[j] = (s.fx[j] | s.fy[j]) == 0 ? p[0] : blend(p[0], p[1], p[stride], p[stride + 1], s.fx[j], s.fy[j]);
    } else if (s.inside[j] == 2) {
      out[j] = tap.fill;
    } else {
      const double c = x0, r = y0;
      out[j] = blend(static_cast<std::int32_t>(tap.at(c, r)), static_cast<std::int32_t>(tap.at(c + 1, r)),
                     static_cast<std::int32_t>(tap.at(c, r + 1)), static_cast<std::int32_t>(tap.at(c + 1, r + 1)),
                     s.fx[j], s.fy[j]);
    }
  }
}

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
  // Taps inside every source take the direct read; the rest the edge rule.
  std::int32_t src_cols = planes.src[0]->cols, src_rows = planes.src[0]->rows;
  for (std::int32_t k = 1; k < planes.count; ++k) {
    src_cols = std::min(src_cols, planes.src[k]->cols);
    src_rows = std::min(src_rows, planes.src[k]->rows);
  }
  const GridColumns grid(field, rect.left, cols);
  parallel_bands({0, 0, rect.height(), cols}, 0, [&](const IRect& band) {
    RowScratch scratch(cols, field.rows && !field.fn);
    // Tiles of a run of columns by a few rows: a smooth warp's taps for a
    // tile fall in one patch of the source, which stays in cache.
    for (std::int32_t top = band.top; top < band.bottom; top += kTileRows) {
      for (std::int32_t first = 0; first < cols; first += kRun) {
        const std::int32_t run = std::min(kRun, cols - first);
        for (std::int32_t i = top; i < std::min(top + kTileRows, band.bottom); ++i) {
          source_positions(field, grid, rect.top + i, rect.left + first, run, scratch);
          if (sampling == RemapSampling::bilinear) {
            bilinear_taps(scratch.sx.data(), scratch.sy.data(), scratch.ix.data(), scratch.iy.data(), scratch.fx.data(),
                          scratch.fy.data(), scratch.inside.data(), run, src_cols, src_rows);
            for (std::int32_t k = 0; k < planes.count; ++k)
              bilinear_row(scratch, EdgeReader{planes.src[k], edge, options.fill[k]}, planes.dst[k]->row(i) + first);
            continue;
          }
          for (std::int32_t j = 0; j < run; ++j) {
            const float sx = scratch.sx[static_cast<std::size_t>(j)], sy = scratch.sy[static_cast<std::size_t>(j)];
            // No pixel index exists for a position that is not a number.
            const bool finite = std::isfinite(sx) && std::isfinite(sy);
            for (std::int32_t k = 0; k < planes.count; ++k) {
              const EdgeReader tap{planes.src[k], edge, options.fill[k]};
              planes.dst[k]->row(i)[first + j] = finite ? to_byte(sample(tap, sampling, sx, sy)) : options.fill[k];
            }
          }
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

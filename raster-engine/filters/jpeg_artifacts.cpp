/*
 * Softens JPEG block artifacts in float planes and wraps the same work for 8-bit planes. The 8-bit
 * entry checks its arguments, cuts a region larger than its rect, scales it to 0..1, runs the
 * float stages and writes back the rect's part. The float stages run in a fixed order: noise is
 * measured on the source, each 8 x 8 block's DCT coefficients are shrunk by a threshold based on
 * that noise, then steps across block borders are ramped out. Both stages place their grid from
 * the same phase (px, py), so it must describe the plane's true position. Failures return false
 * with a sentence in `error`.
 */
#include "raster-engine/filters/jpeg_artifacts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/haar_wavelet.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// Row k holds the k-th cosine and column n its sample, so with the first row scaled by sqrt(1/8)
// and the others by 0.5 the rows are orthonormal and the transpose is the inverse. The
// function-local static is built once, on the first call, and C++ makes that initialization safe
// between worker threads.
const float* dct_matrix() {
  static const std::array<float, 64> m = [] {
    std::array<float, 64> t{};
    for (int k = 0; k < 8; ++k)
      for (int n = 0; n < 8; ++n) {
        const double c = k == 0 ? std::sqrt(1.0 / 8) : 0.5;
        t[static_cast<std::size_t>(k * 8 + n)] = static_cast<float>(c * std::cos((2 * n + 1) * k * M_PI / 16));
      }
    return t;
  }();
  return m.data();
}

// out = A B, or A^T B, or A B^T for 8 x 8 row-major matrices; each entry a
// chain of fused multiply-adds in ascending order of the inner index.
enum class Shape { plain, a_transposed, b_transposed };
// `out` must not overlap `a` or `b`: entries are stored while later ones still read the inputs.
// The shape is a template argument, so the index choice is settled at compile time, not in the
// inner loop.
template <Shape shape>
void product(const float* a, const float* b, float* out) {
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      float s = 0;
      for (int k = 0; k < 8; ++k) {
        const float x = shape == Shape::a_transposed ? a[k * 8 + i] : a[i * 8 + k];
        const float y = shape == Shape::b_transposed ? b[j * 8 + k] : b[k * 8 + j];
        s = std::fma(x, y, s);
      }
      out[i * 8 + j] = s;
    }
}

bool valid_dst(const ConstPlaneF& src, const PlaneF& dst) {
  return dst.valid() && dst.width == src.width && dst.height == src.height;
}

// A plane copied onto itself returns at once, which lets the stages be called in place.
void copy_plane(const ConstPlaneF& src, const PlaneF& dst) {
  if (src.data == dst.data && src.stride == dst.stride) return;
  platform::parallel_bands(src.height, 64, 0, [&](int first, int last) {
    for (int y = first; y < last; ++y)
      std::memmove(dst.row(y), src.row(y), sizeof(float) * static_cast<std::size_t>(src.width));
  });
}

// C++ `%` keeps the sign of the dividend, so the second step lifts negative results: for v = -3, m
// = 8 it goes -3, 5, 5. m must be positive.
std::int32_t positive_mod(std::int32_t v, std::int32_t m) { return ((v % m) + m) % m; }

// The edge filter across one border: p3 p2 p1 p0 | q0 q1 q2 q3 at `step`
// floats apart, read from `in` and written to `out`.
inline void filter_edge(const float* in, float* out, std::int64_t step, float threshold, float strength) {
  const float p3 = in[0], p2 = in[step], p1 = in[2 * step], p0 = in[3 * step];
  const float q0 = in[4 * step], q1 = in[5 * step], q2 = in[6 * step], q3 = in[7 * step];
  const float jump = std::fabs(q0 - p0);
  // Steps above the threshold count as picture detail and stay; nearly equal sides need nothing.
  // The condition is negated so that a NaN jump also returns. Each early return leaves `out`
  // untouched, so the caller must have filled it with the input first.
  if (!(jump > 1e-7f && jump <= threshold)) return;
  const float activity = std::fabs(p3 - p2) + std::fabs(p2 - p1) + std::fabs(p1 - p0) + std::fabs(q1 - q0) +
                         std::fabs(q2 - q1) + std::fabs(q3 - q2);
  // The six differences within the two sides weigh against the step. Flat sides give f = 1, an
  // activity of 1.5 jumps gives 0.5, and 3 jumps or more give no correction, which protects
  // texture.
  const float f = 1 - activity / (3 * jump);
  if (f <= 0) return;
  // Half the step at full strength, so p0 and q0 meet in the middle and the change fades outward.
  // With p = 0.4 and q = 0.5 on flat sides and strength 1, delta is 0.05 and the eight samples
  // become 0.4125, 0.425, 0.4375, 0.45 | 0.45, 0.4625, 0.475, 0.4875.
  const float delta = (q0 - p0) * strength * std::min(f, 1.0f) * 0.5f;
  if (delta == 0) return;
  out[0] = p3 + 0.25f * delta;
  out[step] = p2 + 0.5f * delta;
  out[2 * step] = p1 + 0.75f * delta;
  out[3 * step] = p0 + delta;
  out[4 * step] = q0 - delta;
  out[5 * step] = q1 - 0.75f * delta;
  out[6 * step] = q2 - 0.5f * delta;
  out[7 * step] = q3 - 0.25f * delta;
}

// The rows of a region back to bytes: v * 255 rounded half up, 0 for
// results <= 0, 255 for results >= 255.
void write_bytes(const ConstPlaneF& plane, std::int32_t row0, std::int32_t col0, const View8& dst, std::int32_t rows,
                 std::int32_t cols) {
  platform::parallel_bands(rows, 64, 0, [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      const float* in = plane.row(row0 + i) + col0;
      std::uint8_t* out = dst.row(i);
      for (std::int32_t j = 0; j < cols; ++j) {
        const float v = in[j] * 255.0f;
        // NaN fails v == v and becomes 0, so it never reaches the integer conversion. An input of
        // 0.5 gives 127.5 and is stored as 128.
        out[j] = v <= 0 || !(v == v) ? 0 : v >= 255 ? 255 : static_cast<std::uint8_t>(std::floor(v + 0.5f));
      }
    }
  });
}

// Toward minus infinity for either sign: 13 gives 8 and -3 gives -8. Plain division would truncate
// -3 to 0.
std::int32_t round_down8(std::int32_t v) { return v >= 0 ? v / 8 * 8 : -((-v + 7) / 8 * 8); }
// Toward plus infinity: 13 gives 16 and -3 gives 0.
std::int32_t round_up8(std::int32_t v) { return v >= 0 ? (v + 7) / 8 * 8 : -(-v / 8 * 8); }

}  // namespace

double unit_strength(double v) { return std::isfinite(v) && v > 0 ? std::min(v, 1.0) : 0.0; }

void dct8x8_forward(const float* in, float* out) {
  const float* m = dct_matrix();
  float t[64];
  // The first product goes to a local buffer and reads all of `in` before `out` is written, so
  // `in` and `out` may be the same array.
  product<Shape::plain>(m, in, t);
  product<Shape::b_transposed>(t, m, out);
}

void dct8x8_inverse(const float* in, float* out) {
  const float* m = dct_matrix();
  float t[64];
  product<Shape::a_transposed>(m, in, t);
  product<Shape::plain>(t, m, out);
}

bool jpeg_dering_f32(const ConstPlaneF& src, const PlaneF& dst, std::int32_t block_size, double strength,
                     float sigma, std::int32_t px, std::int32_t py, std::int32_t threads, std::string* error) {
  if (!src.valid()) return refuse(error, "jpeg_dering_f32: invalid source");
  if (!valid_dst(src, dst)) return refuse(error, "jpeg_dering_f32: the destination must have the source's size");
  if (block_size != 8 && block_size != 16) return refuse(error, "jpeg_dering_f32: the block size must be 8 or 16");
  // The copy comes first so that the early returns below leave a complete, unchanged picture in
  // dst.
  copy_plane(src, dst);
  const double s = unit_strength(strength);
  if (s == 0) return true;
  // Three sigmas, scaled by strength: a sigma of 0.01, if above kNoiseFloor, at strength 0.5 gives
  // 0.015. The floor keeps a very clean plane from getting a zero threshold.
  const float t = std::max(sigma, kNoiseFloor) * 3.0f * static_cast<float>(s);
  if (!(t > 0)) return true;
  const std::int32_t w = src.width, h = src.height;
  // The first grid line at or before the plane's origin. With px = 5 and blocks of 8, ox is -5 and
  // the next borders fall at 3 and 11, where x + px is 8 and 16.
  const std::int32_t ox = -positive_mod(px, block_size), oy = -positive_mod(py, block_size);
  // Rounded up so that a partial block at the far edge is processed too. The transform stays 8 x 8
  // for a block size of 16 as well; its grid then contains every 16-pixel border.
  const std::int32_t block_rows = (h + positive_mod(py, block_size) + 7) / 8;
  const std::int32_t block_cols = (w - ox + 7) / 8;
  platform::parallel_bands(block_rows, 1, threads, [&](int first, int last) {
    float block[64], coeff[64];
    for (int i = first; i < last; ++i) {
      const std::int32_t top = oy + 8 * i;
      for (std::int32_t j = 0; j < block_cols; ++j) {
        const std::int32_t left = ox + 8 * j;
        for (int r = 0; r < 8; ++r) {
          // Positions outside the plane repeat the nearest edge pixel, so partial blocks still
          // transform as full ones.
          const float* row = src.row(std::clamp(top + r, 0, h - 1));
          for (int c = 0; c < 8; ++c) block[r * 8 + c] = row[std::clamp(left + c, 0, w - 1)];
        }
        dct8x8_forward(block, coeff);
        for (int u = 0; u < 8; ++u)
          for (int v = 0; v < 8; ++v) {
            // The mean and the two slowest gradients are kept exact; shrinking them would shift a
            // block's brightness or slope against its neighbours.
            if (u + v <= 1) continue;
            float& c = coeff[u * 8 + v];
            const float d = std::fabs(c) - t;
            // Soft threshold: with t = 0.02, a coefficient of 0.05 becomes 0.03, -0.05 becomes
            // -0.03 and 0.015 becomes 0. Moving the survivors toward zero as well avoids a jump at
            // the threshold.
            c = d > 0 ? (c > 0 ? d : -d) : 0.0f;
          }
        dct8x8_inverse(coeff, block);
        for (int r = 0; r < 8; ++r) {
          const std::int32_t y = top + r;
          // Padded positions are dropped. Blocks do not overlap, so bands write different pixels
          // and need no lock.
          if (y < 0 || y >= h) continue;
          float* out = dst.row(y);
          for (int c = 0; c < 8; ++c) {
            const std::int32_t x = left + c;
            if (x >= 0 && x < w) out[x] = block[r * 8 + c];
          }
        }
      }
    }
  });
  return true;
}

bool jpeg_deblock_f32(const ConstPlaneF& src, const PlaneF& dst, std::int32_t block_size, double strength,
                      std::int32_t px, std::int32_t py, std::int32_t threads, std::string* error) {
  if (!src.valid()) return refuse(error, "jpeg_deblock_f32: invalid source");
  if (!valid_dst(src, dst)) return refuse(error, "jpeg_deblock_f32: the destination must have the source's size");
  if (block_size != 8 && block_size != 16) return refuse(error, "jpeg_deblock_f32: the block size must be 8 or 16");
  const auto s = static_cast<float>(unit_strength(strength));
  // The largest step treated as an artifact grows with strength: 14 levels of 255 at 0.5 and 26 at
  // 1.
  const float t = (2 + 24 * s) / 255.0f;
  const std::int32_t w = src.width, h = src.height;
  OwnedPlaneF work;
  if (!work.allocate(w, h)) return refuse(error, "jpeg_deblock_f32: out of memory");
  // Pass 1 writes just the pixels it corrects, so the work plane must start as a full copy.
  copy_plane(src, work.plane);
  if (s == 0) {
    copy_plane(work.plane, dst);
    return true;
  }
  const std::int32_t ox = -positive_mod(px, block_size), oy = -positive_mod(py, block_size);
  // Pass 1, vertical borders, src into the work plane.
  platform::parallel_bands(h, 8, threads, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const float* in = src.row(y);
      float* out = work.plane.row(y);
      for (std::int32_t x = ox; x < w; x += block_size) {
        // The filter touches x - 4 to x + 3, so a border needs four columns on each side. Borders
        // are at least 8 apart, so these spans never overlap and their order does not matter.
        if (x > 3 && x + 3 < w) filter_edge(in + x - 4, out + x - 4, 1, t, s);
      }
    }
  });
  // Must follow pass 1 and precede pass 2: it supplies the rows that no horizontal border reaches
  // and the pixels the edge filter declines.
  copy_plane(work.plane, dst);
  // Pass 2, horizontal borders, the work plane into dst.
  std::vector<std::int32_t> borders;
  // Keeps the borders with four rows on each side. Listing them first lets the workers share the
  // pass by border.
  for (std::int32_t y = oy; y < h; y += block_size)
    if (y > 3 && y + 3 < h) borders.push_back(y);
  platform::parallel_bands(static_cast<int>(borders.size()), 1, threads, [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      const std::int32_t y = borders[static_cast<std::size_t>(i)];
      const float* in = work.plane.row(y - 4);
      float* out = dst.row(y - 4);
      for (std::int32_t x = 0; x < w; ++x) filter_edge(in + x, out + x, work.plane.stride, t, s);
    }
  });
  return true;
}

bool reduce_jpeg_artifacts_f32(const ConstPlaneF& src, const PlaneF& dst, std::int32_t block_size, double deblock,
                               double dering, std::int32_t px, std::int32_t py, std::int32_t threads,
                               std::string* error) {
  if (!src.valid()) return refuse(error, "reduce_jpeg_artifacts_f32: invalid source");
  if (!valid_dst(src, dst))
    return refuse(error, "reduce_jpeg_artifacts_f32: the destination must have the source's size");
  const double b = unit_strength(deblock), r = unit_strength(dering);
  if (b == 0 && r == 0) {
    copy_plane(src, dst);
    return true;
  }
  // Measured before either stage runs, since smoothing would lower the estimate and with it the
  // threshold.
  const float sigma = estimate_noise_sigma(src);
  OwnedPlaneF temp;
  if (!temp.allocate(src.width, src.height)) return refuse(error, "reduce_jpeg_artifacts_f32: out of memory");
  if (r > 0) {
    if (!jpeg_dering_f32(src, temp.plane, block_size, r, sigma, px, py, threads, error)) return false;
  } else {
    copy_plane(src, temp.plane);
  }
  // Deblocking reads the deringed plane, so it also sees steps left by thresholding each block on
  // its own.
  if (b > 0) return jpeg_deblock_f32(temp.plane, dst, block_size, b, px, py, threads, error);
  copy_plane(temp.plane, dst);
  return true;
}

bool check_filter_planes(const View8& src, const View8& dst, const IRect& rect, std::string* error) {
  auto ok = [](const View8& v) { return v.data != nullptr && v.cols > 0 && v.rows > 0 && v.stride >= v.cols; };
  if (!ok(src) || !ok(dst)) return refuse(error, "invalid plane view");
  // bottom and right are exclusive, so a rect ending exactly at rows or cols is still inside.
  if (rect.empty() || rect.top < 0 || rect.left < 0 || rect.bottom > src.rows || rect.right > src.cols)
    return refuse(error, "the filter rect is not inside the source plane");
  if (dst.rows < rect.height() || dst.cols < rect.width())
    return refuse(error, "the destination plane is smaller than the filter rect");
  return true;
}

bool reduce_jpeg_artifacts_u8(const View8& src, const View8& dst, const IRect& rect, std::int32_t block_size,
                              std::string* error, double blockiness, double ringing) {
  if (!check_filter_planes(src, dst, rect, error)) return false;
  const double b = unit_strength(blockiness / 100), r = unit_strength(ringing / 100);
  if (b == 0 && r == 0) {
    copy_rect(src, dst, rect);
    return true;
  }
  // Two coding blocks of margin, so pixels near the rect's edge are filtered with their real
  // neighbours.
  const std::int32_t m = block_size == 16 ? 32 : 16;
  // Starting on a multiple of 8 keeps the region aligned with the transform grid: a rect.left of
  // 50 with a margin of 16 gives 34, then 32.
  const std::int32_t top0 = round_down8(std::max(0, rect.top - m)), left0 = round_down8(std::max(0, rect.left - m));
  const std::int32_t bottom0 = std::min(src.rows, round_up8(rect.bottom + m));
  const std::int32_t right0 = std::min(src.cols, round_up8(rect.right + m));
  if (top0 >= bottom0 || left0 >= right0) {
    copy_rect(src, dst, rect);
    return true;
  }
  const std::int32_t w = right0 - left0, h = bottom0 - top0;
  OwnedPlaneF in, out;
  if (!in.allocate(w, h) || !out.allocate(w, h)) return refuse(error, "reduce_jpeg_artifacts_u8: out of memory");
  platform::parallel_bands(h, 64, 0, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const std::uint8_t* row = src.row(top0 + y) + left0;
      float* f = in.plane.row(y);
      for (std::int32_t x = 0; x < w; ++x) f[x] = static_cast<float>(row[x]) / 255.0f;
    }
  });
  // The region's origin is passed as the phase, so borders stay at multiples of the block size in
  // source coordinates. The noise is estimated on this region, not on the whole plane.
  if (!reduce_jpeg_artifacts_f32(in.plane, out.plane, block_size, b, r, left0, top0, platform::worker_count(), error))
    return false;
  // The rect's offset inside the region skips the margin; dst starts at the rect's own corner.
  write_bytes(out.plane, rect.top - top0, rect.left - left0, dst, rect.height(), rect.width());
  return true;
}

}  // namespace photodoc::fast

/*
 * Pixel kernels for 8 and 16-bit planes: quarter turns, in-place flips and warps through an
 * affine, projective or four-corner map. Warps work backwards: for each destination pixel centre
 * the map gives a source position, and a Sampler reads it by nearest, bilinear or bicubic sampling
 * with either edge clamping or a constant fill. Whole-pixel shifts bypass the sampler and copy
 * rows. Apart from that copy, the loops go through run_bands, which splits destination rows,
 * strips or row pairs so that no two bands write the same sample.
 */
#include "raster-engine/geometry/geometry_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/worker_pool.h"

namespace photodoc::fast {

namespace {

// Caps the worker count in run_bands, not the bands: 64 workers at 4 bands each ask for at most
// 256 bands.
constexpr std::int64_t kMaxBands = 64;
constexpr std::int64_t kSingleBandWork = 65536;
constexpr int kBandsPerWorker = 4;

template <typename T>
bool usable(const GeoPlane<T>& p) {
  return p.valid();
}

// Whether the sample runs of two views share memory.
template <typename A, typename B>
bool overlaps(const GeoPlane<A>& a, const GeoPlane<B>& b) {
  // Compares the byte ranges from the first sample to the end of the last row. Two views
  // interleaved in one buffer therefore count as overlapping even if they share no sample. Both
  // planes must be valid, since the last row is addressed.
  const auto* a0 = reinterpret_cast<const unsigned char*>(a.data);
  const auto* b0 = reinterpret_cast<const unsigned char*>(b.data);
  const auto* a1 = reinterpret_cast<const unsigned char*>(a.row(a.rows - 1) + a.cols);
  const auto* b1 = reinterpret_cast<const unsigned char*>(b.row(b.rows - 1) + b.cols);
  return a0 < b1 && b0 < a1;
}

}  // namespace

// Calls `band` on half-open ranges that together cover 0 to n. `cost` is the rough work of one
// item: 100 rows at cost 640 make 64000, below the threshold of 65536, and run on the caller,
// while 103 rows make 65920 and go to the pool. `band` may run on several threads at once, so it
// must write only what belongs to its own range.
void run_bands(std::int64_t n, std::int64_t cost, const std::function<void(std::int64_t, std::int64_t)>& band,
               std::int64_t min_per_worker) {
  if (n < 1) return;
  // The product can only overflow far above the threshold.
  const bool small = cost < kSingleBandWork && n * std::max<std::int64_t>(cost, 0) < kSingleBandWork;
  // The pool counts items in int, so a larger n also stays on the caller.
  if (small || n > std::numeric_limits<int>::max()) {
    band(0, n);
    return;
  }
  // A few bands per worker, so that a worker the system delays holds up
  // only a small share; one worker runs everything on the caller.
  const int workers = static_cast<int>(std::clamp<std::int64_t>(platform::band_budget(), 1, kMaxBands));
  // The minimum band is held to n: a request for 8 with 5 items becomes 5.
  const int min_band = static_cast<int>(std::clamp<std::int64_t>(min_per_worker, 1, n));
  // The pool never starts a thread per call; a pool that could not start its
  // threads runs every band on the caller.
  platform::parallel_bands(static_cast<int>(n), min_band, workers == 1 ? 1 : workers * kBandsPerWorker,
                           [&](int first, int last) { band(first, last); });
}

// ---------------------------------------------------------------- turns

template <typename T>
bool quarter_turn(const GeoPlane<const T>& source, const GeoPlane<T>& destination, bool clockwise) {
  // The destination must be a separate plane with rows and columns exchanged; a turn within one
  // buffer would overwrite samples still to be read, so overlap is refused.
  if (!usable(source) || !usable(destination)) return false;
  if (destination.rows != source.cols || destination.cols != source.rows) return false;
  if (overlaps(source, destination)) return false;
  constexpr std::int32_t kTile = 64;
  const std::int32_t dst_rows = destination.rows, dst_cols = destination.cols;
  const std::int32_t src_rows = source.rows, src_cols = source.cols;
  // Strips of 64 destination rows, rounded up: 100 source columns give two strips, the second 36
  // rows high.
  const std::int64_t tiles = (static_cast<std::int64_t>(src_cols) + kTile - 1) / kTile;
  run_bands(tiles, static_cast<std::int64_t>(src_rows) * kTile, [&](std::int64_t first, std::int64_t end) {
    for (std::int64_t tile = first; tile < end; ++tile) {
      const std::int32_t r0 = static_cast<std::int32_t>(tile * kTile);
      const std::int32_t r1 = std::min(r0 + kTile, dst_rows);
      // Neighbouring samples of a destination row lie a whole source row apart. Working in 64 x 64
      // blocks returns to the same source rows while they are likely still in cache.
      for (std::int32_t c0 = 0; c0 < dst_cols; c0 += kTile) {
        const std::int32_t c1 = std::min(c0 + kTile, dst_cols);
        for (std::int32_t r = r0; r < r1; ++r) {
          T* out = destination.row(r);
          // With a 3 x 2 source, destination (0, 0) reads source (2, 0) when clockwise, the bottom
          // left sample, and source (0, 1) otherwise, the top right one.
          if (clockwise) {
            // dst(r, c) = src(src_rows - 1 - c, r)
            const T* in = source.data + r;
            for (std::int32_t c = c0; c < c1; ++c) out[c] = in[static_cast<std::int64_t>(src_rows - 1 - c) * source.stride];
          } else {
            // dst(r, c) = src(c, src_cols - 1 - r)
            const T* in = source.data + (src_cols - 1 - r);
            for (std::int32_t c = c0; c < c1; ++c) out[c] = in[static_cast<std::int64_t>(c) * source.stride];
          }
        }
      }
    }
  }, 1);
  return true;
}

template <typename T>
bool flip_in_place(const GeoPlane<T>& plane, bool horizontal, bool vertical) {
  if (!usable(plane)) return false;
  if (!horizontal && !vertical) return true;
  const std::int32_t rows = plane.rows, cols = plane.cols;
  if (vertical) {
    // Row i is paired with row rows - 1 - i. Rounding up includes the middle row of an odd height:
    // 5 rows give 3 pairs, the last being row 2 with itself.
    const std::int64_t pairs = (static_cast<std::int64_t>(rows) + 1) / 2;
    run_bands(pairs, 2 * static_cast<std::int64_t>(cols), [&](std::int64_t first, std::int64_t end) {
      for (std::int64_t i = first; i < end; ++i) {
        T* top = plane.row(static_cast<std::int32_t>(i));
        T* bottom = plane.row(rows - 1 - static_cast<std::int32_t>(i));
        // The middle row needs its own case: the crosswise swap below would exchange each of its
        // pairs twice and leave it unmirrored.
        if (top == bottom) {
          if (horizontal) std::reverse(top, top + cols);
        } else if (horizontal) {
          for (std::int32_t j = 0; j < cols; ++j) std::swap(top[j], bottom[cols - 1 - j]);
        } else {
          std::swap_ranges(top, top + cols, bottom);
        }
      }
    }, 8);
  } else {
    run_bands(rows, cols, [&](std::int64_t first, std::int64_t end) {
      for (std::int64_t i = first; i < end; ++i) {
        T* row = plane.row(static_cast<std::int32_t>(i));
        std::reverse(row, row + cols);
      }
    }, 8);
  }
  return true;
}

// The template bodies live here, so callers elsewhere can link only against the sample types
// instantiated in these lines.
template bool quarter_turn<std::uint8_t>(const GeoPlane<const std::uint8_t>&, const GeoPlane<std::uint8_t>&, bool);
template bool quarter_turn<std::uint16_t>(const GeoPlane<const std::uint16_t>&, const GeoPlane<std::uint16_t>&,
                                          bool);
template bool flip_in_place<std::uint8_t>(const GeoPlane<std::uint8_t>&, bool, bool);
template bool flip_in_place<std::uint16_t>(const GeoPlane<std::uint16_t>&, bool, bool);

// ---------------------------------------------------------------- maps

QuadTerms quad_terms(const GeoMap& map) {
  // Corners are x, y pairs for (u, v) = (0, 0), (1, 0), (1, 1) and (0, 1). A point relative to the
  // first corner is then a*u + b*v + c*u*v, and c is zero for a parallelogram.
  const double* q = map.quad;
  QuadTerms t;
  t.ax = q[2] - q[0];
  t.ay = q[3] - q[1];
  t.bx = q[6] - q[0];
  t.by = q[7] - q[1];
  t.cx = q[0] - q[2] + q[4] - q[6];
  t.cy = q[1] - q[3] + q[5] - q[7];
  return t;
}

// Inverts the bilinear form of quad_terms for a point given relative to the first corner.
// Eliminating u leaves a2*v^2 + a1*v + a0 = 0. For a = (10, 0), b = (0, 10), c = 0 and the point
// (5, 2), a1 is 100 and a0 is -20, so v = 0.2 and u = 5 / 10 = 0.5. The outputs are written only
// on success.
bool solve_quad_uv(const QuadTerms& t, double dx, double dy, double* u_out, double* v_out) {
  auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
  const double a2 = cross(t.cx, t.cy, t.bx, t.by);
  const double a1 = cross(t.ax, t.ay, t.bx, t.by) + cross(dx, dy, t.cx, t.cy);
  const double a0 = cross(dx, dy, t.ax, t.ay);
  double roots[2];
  int root_count = 0;
  // When a2 is negligible beside the other terms, as with a parallelogram, the equation is treated
  // as linear, because dividing by a2 would blow up rounding error.
  if (std::abs(a2) <= (std::abs(a1) + std::abs(a0) + 1) * 1e-12) {
    if (std::abs(a1) < 1e-300) return false;
    roots[root_count++] = -a0 / a1;
  } else {
    double d = a1 * a1 - 4 * a2 * a0;
    // A slightly negative discriminant is taken as rounding and becomes a double root; a clearly
    // negative one means the point has no real solution.
    if (d < 0) {
      if (d < -1e-9 * a1 * a1) return false;
      d = 0;
    }
    const double sq = std::sqrt(d);
    // The sign is chosen so that a1 and the root add up instead of cancelling. The second solution
    // then comes from a0 / q, which keeps its precision even when it is small.
    const double q = a1 >= 0 ? -0.5 * (a1 + sq) : -0.5 * (a1 - sq);
    roots[root_count++] = q / a2;
    if (std::abs(q) > 1e-300) roots[root_count++] = a0 / q;
  }
  bool found = false;
  double best_score = 0, best_u = 0, best_v = 0;
  // Distance from the range 0 to 1: 1.25 gives 0.25, -0.1 gives 0.1, and anything within gives 0.
  auto outside = [](double x) { return x < 0 ? -x : (x > 1 ? x - 1 : 0.0); };
  for (int i = 0; i < root_count; ++i) {
    const double v = roots[i];
    if (!std::isfinite(v)) continue;
    const double ex = t.cx * v + t.ax, ey = t.cy * v + t.ay;
    double u;
    // Both components give the same u, so the larger denominator is used. In the other branch ey
    // is strictly larger in magnitude than ex and so cannot be zero.
    if (std::abs(ex) >= std::abs(ey)) {
      if (std::abs(ex) < 1e-300) continue;
      u = (dx - t.bx * v) / ex;
    } else {
      u = (dy - t.by * v) / ey;
    }
    if (!std::isfinite(u)) continue;
    const double score = std::max(outside(u), outside(v));
    // The root nearest the unit square wins, and a tie keeps the first. A point outside the quad
    // still succeeds with u or v beyond 0 to 1, which lets the edge rule of the sampler deal with
    // it.
    if (!found || score < best_score) {
      found = true;
      best_score = score;
      best_u = u;
      best_v = v;
    }
  }
  if (!found) return false;
  *u_out = best_u;
  *v_out = best_v;
  return true;
}

// Maps one destination point to its source position. The point is used as given; the half-pixel
// offset to a pixel centre is the caller's to add, as resample_impl does in its own loops. On
// false the outputs are untouched.
bool map_point(const GeoMap& map, double x, double y, double* sx, double* sy) {
  const double* m = map.m;
  switch (map.kind) {
    case kAffine:
      *sx = m[0] * x + m[1] * y + m[2];
      *sy = m[3] * x + m[4] * y + m[5];
      return true;
    case kProjective: {
      const double w = m[6] * x + m[7] * y + m[8];
      // Written as a negated comparison so that a NaN divisor is refused along with zero and
      // negative ones.
      if (!(w > 1e-12)) return false;
      *sx = (m[0] * x + m[1] * y + m[2]) / w;
      *sy = (m[3] * x + m[4] * y + m[5]) / w;
      return true;
    }
    case kQuad: {
      double u = 0, v = 0;
      if (!solve_quad_uv(quad_terms(map), x - map.quad[0], y - map.quad[1], &u, &v)) return false;
      *sx = map.origin[0] + u * map.size[0];
      *sy = map.origin[1] + v * map.size[1];
      return true;
    }
    default:
      return false;
  }
}

// ---------------------------------------------------------------- warps

namespace {

// Source coordinates beyond this are far outside any plane; clamping them
// keeps the integer conversions defined.
constexpr double kFar = 1e9;

// floor() of a value within +-kFar, without a library call on processors
// that have no rounding instruction.
inline double floor_near(double v) {
  // The cast truncates toward zero, so negative fractions need the correction: -1.5 becomes -1,
  // which is greater than the input, and ends as -2.
  const double t = static_cast<double>(static_cast<std::int64_t>(v));
  return t > v ? t - 1 : t;
}

template <typename T>
struct SampleRange {
  static constexpr float max = static_cast<float>(std::numeric_limits<T>::max());
};

// Rounds to the nearest level with halves going up, and limits the result to the sample range.
// Bicubic weights can be negative, so a sum can land below 0 or above the maximum and would
// otherwise make the cast undefined.
template <typename T>
T store(float v) {
  const float h = v + 0.5f;
  if (h <= 0) return 0;
  if (h >= SampleRange<T>::max) return std::numeric_limits<T>::max();
  return static_cast<T>(h);
}

#if defined(__SSE2__)
using Weights = __m128;

// The four weights of fraction t. Added in this order each lane rounds as
// -0.5t + t^2 - 0.5t^3, 1 - 2.5t^2 + 1.5t^3, 0.5t + 2t^2 - 1.5t^3 and
// -0.5t^2 + 0.5t^3 written out left to right.
inline Weights catmull_rom(float t) {
  // At t = 0 the weights are 0, 1, 0, 0, which returns the sample itself; at t = 0.5 they are
  // -0.0625, 0.5625, 0.5625, -0.0625. They sum to one, so flat areas keep their level.
  const float t2 = t * t, t3 = t2 * t;
  const __m128 a = _mm_setr_ps(-0.5f, 0.0f, 0.5f, 0.0f), b = _mm_setr_ps(1.0f, -2.5f, 2.0f, -0.5f);
  const __m128 c = _mm_setr_ps(-0.5f, 1.5f, -1.5f, 0.5f), d = _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
  const __m128 w = _mm_add_ps(_mm_add_ps(d, _mm_mul_ps(b, _mm_set1_ps(t2))), _mm_mul_ps(a, _mm_set1_ps(t)));
  return _mm_add_ps(w, _mm_mul_ps(c, _mm_set1_ps(t3)));
}
inline void weight_array(Weights w, float out[4]) { _mm_storeu_ps(out, w); }

// The 4 x 4 sum at r (the tap at x0 - 1, y0 - 1): each row weighted by wx,
// left to right, then the row sums by wy, top to bottom. Four rows go at
// once; after the transpose lane j adds row j's products in the scalar
// order, so the result is the same float.
template <typename T>
inline float bicubic_interior(const T* r, std::int64_t stride, Weights wx, Weights wy) {
  const __m128i zero = _mm_setzero_si128();
  auto load4 = [&](const T* p) {
    // Loads exactly four samples, 4 bytes or 8, so nothing past the 4 x 4 block is read.
    // Interleaving with zeros widens them to 32-bit integers, which fit the signed conversion to
    // float.
    __m128i x;
    if constexpr (sizeof(T) == 1) {
      std::int32_t v;
      std::memcpy(&v, p, 4);
      x = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero);
    } else {
      x = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    }
    return _mm_cvtepi32_ps(x);
  };
  __m128 m0 = _mm_mul_ps(load4(r), wx);
  __m128 m1 = _mm_mul_ps(load4(r + stride), wx);
  __m128 m2 = _mm_mul_ps(load4(r + 2 * stride), wx);
  __m128 m3 = _mm_mul_ps(load4(r + 3 * stride), wx);
  _MM_TRANSPOSE4_PS(m0, m1, m2, m3);
  const __m128 rows = _mm_add_ps(_mm_add_ps(_mm_add_ps(m0, m1), m2), m3);
  float p[4];
  _mm_storeu_ps(p, _mm_mul_ps(rows, wy));
  return ((p[0] + p[1]) + p[2]) + p[3];
}
#else
struct Weights {
  float w[4];
};

inline Weights catmull_rom(float t) {
  const float t2 = t * t, t3 = t2 * t;
  return {{-0.5f * t + t2 - 0.5f * t3, 1 - 2.5f * t2 + 1.5f * t3, 0.5f * t + 2 * t2 - 1.5f * t3,
           -0.5f * t2 + 0.5f * t3}};
}
inline void weight_array(const Weights& w, float out[4]) { std::copy(w.w, w.w + 4, out); }

template <typename T>
inline float bicubic_interior(const T* r, std::int64_t stride, const Weights& x, const Weights& y) {
  const float* wx = x.w;
  float sum = 0;
  // Each row is summed first and then scaled by its y weight, the order of operations the SSE2
  // version also follows; regrouping it could change the last bits.
  for (int j = 0; j < 4; ++j, r += stride) sum += y.w[j] * (wx[0] * r[0] + wx[1] * r[1] + wx[2] * r[2] + wx[3] * r[3]);
  return sum;
}
#endif

// Reads one source plane at fractional positions. A negative fill means clamping to the nearest
// edge sample; otherwise taps outside read the fill, limited to the sample range, so 300 becomes
// 255 for 8 bits. The sampling mode is a template argument, which keeps the choice out of the
// per-pixel path.
template <typename T, int S>
class Sampler {
 public:
  Sampler(const GeoPlane<const T>& source, int fill) : src_(source), clamp_(fill < 0) {
    const int top = std::numeric_limits<T>::max();
    fill_ = static_cast<T>(std::clamp(fill, 0, top));
    // Stands in for pixels the map gives no source position: the centre sample of the source when
    // clamping, the fill otherwise. The source must not be empty.
    unmapped_ = clamp_ ? source.row(source.rows / 2)[source.cols / 2] : fill_;
  }

  T unmapped() const { return unmapped_; }

  [[gnu::always_inline]] T sample(double sx, double sy) const {
    // The negated comparison also catches NaN, which has no position and yields the unmapped
    // value. Infinite and huge coordinates are pulled to 1e9, which still fits a 32-bit index with
    // room for the neighbouring taps.
    if (!(std::abs(sx) < kFar) || !(std::abs(sy) < kFar)) {
      if (std::isnan(sx) || std::isnan(sy)) return unmapped_;
      sx = std::clamp(sx, -kFar, kFar);
      sy = std::clamp(sy, -kFar, kFar);
    }
    if constexpr (S == nearest) {
      // The two steps do not cancel exactly: a position a hair below zero, such as -1e-17, rounds
      // to 0 and reads sample 0 instead of falling outside at -1. Folding them into floor(sx)
      // would change such taps.
      double tx = sx - 0.5;
      tx = tx + 0.5;
      double ty = sy - 0.5;
      ty = ty + 0.5;
      return tap(static_cast<std::int32_t>(floor_near(tx)), static_cast<std::int32_t>(floor_near(ty)));
    } else {
      // Sample centres lie at half positions, so 3.25 becomes 2.75: base sample 2 with a fraction
      // of 0.75 toward sample 3.
      const double tx = sx - 0.5, ty = sy - 0.5;
      const double fx0 = floor_near(tx), fy0 = floor_near(ty);
      const auto x0 = static_cast<std::int32_t>(fx0);
      const auto y0 = static_cast<std::int32_t>(fy0);
      const float fx = static_cast<float>(tx - fx0), fy = static_cast<float>(ty - fy0);
      // Every tap outside with a constant fill: the weights sum to one, so
      // the sample is the fill (the float error is far below half a level).
      constexpr std::int32_t reach = S == bilinear ? 1 : 2, behind = S == bilinear ? 0 : 1;
      // Bilinear reads x0 to x0 + 1, bicubic x0 - 1 to x0 + 2. A bicubic x0 of -3 reaches only to
      // -1, so the whole row of taps is outside.
      if (!clamp_ && (x0 + reach < 0 || y0 + reach < 0 || x0 - behind >= src_.cols || y0 - behind >= src_.rows)) {
        return fill_;
      }
      if constexpr (S == bilinear) {
        float t00, t10, t01, t11;
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < src_.cols && y0 + 1 < src_.rows) {
          const T* r0 = src_.row(y0) + x0;
          const T* r1 = r0 + src_.stride;
          t00 = r0[0];
          t10 = r0[1];
          t01 = r1[0];
          t11 = r1[1];
        } else {
          t00 = tap(x0, y0);
          t10 = tap(x0 + 1, y0);
          t01 = tap(x0, y0 + 1);
          t11 = tap(x0 + 1, y0 + 1);
        }
        const float top = t00 + (t10 - t00) * fx;
        const float bottom = t01 + (t11 - t01) * fx;
        return store<T>(top + (bottom - top) * fy);
      } else {
        const Weights weights_x = catmull_rom(fx), weights_y = catmull_rom(fy);
        float sum = 0;
        // With all 16 taps inside the plane they can be read directly; near an edge each goes
        // through tap(), which applies the clamp or the fill.
        if (x0 >= 1 && y0 >= 1 && x0 + 2 < src_.cols && y0 + 2 < src_.rows) {
          sum = bicubic_interior(src_.row(y0 - 1) + (x0 - 1), src_.stride, weights_x, weights_y);
        } else {
          float wx[4], wy[4];
          weight_array(weights_x, wx);
          weight_array(weights_y, wy);
          for (int j = 0; j < 4; ++j) {
            float row = 0;
            for (int i = 0; i < 4; ++i) row += wx[i] * static_cast<float>(tap(x0 - 1 + i, y0 - 1 + j));
            sum += wy[j] * row;
          }
        }
        return store<T>(sum);
      }
    }
  }

 private:
  T tap(std::int32_t x, std::int32_t y) const {
    if (clamp_) {
      x = std::clamp(x, 0, src_.cols - 1);
      y = std::clamp(y, 0, src_.rows - 1);
      return src_.row(y)[x];
    }
    if (x < 0 || y < 0 || x >= src_.cols || y >= src_.rows) return fill_;
    return src_.row(y)[x];
  }

  GeoPlane<const T> src_;
  bool clamp_;
  T fill_ = 0;
  T unmapped_ = 0;
};

template <typename T, int S>
void resample_impl(const GeoPlane<const T>& source, const GeoPlane<T>& destination, const GeoMap& map, int fill) {
  const Sampler<T, S> sampler(source, fill);
  const double* m = map.m;
  const std::int32_t cols = destination.cols;
  // A rough price per destination row for run_bands. At 100 columns a bicubic row costs 800, so up
  // to 81 rows stay on the caller.
  const std::int64_t cost = (S == bicubic ? 8 : 2) * static_cast<std::int64_t>(cols);
  const QuadTerms terms = quad_terms(map);
  run_bands(destination.rows, cost, [&](std::int64_t first, std::int64_t end) {
    if (map.kind == kAffine) {
      // Small tiles keep the source reads of a turned picture close together, where full rows
      // would run across many source rows.
      constexpr std::int64_t kTileRows = 32;
      constexpr std::int32_t kTileCols = 128;
      for (std::int64_t r0 = first; r0 < end; r0 += kTileRows) {
        const std::int64_t r1 = std::min(r0 + kTileRows, end);
        for (std::int32_t c0 = 0; c0 < cols; c0 += kTileCols) {
          const std::int32_t c1 = std::min(c0 + kTileCols, cols);
          for (std::int64_t y = r0; y < r1; ++y) {
            T* out = destination.row(static_cast<std::int32_t>(y));
            const double py = static_cast<double>(y) + 0.5, px = c0 + 0.5;
            // The position is computed afresh at each tile row and then stepped, so rounding
            // builds up over at most 127 additions. It depends on x and y alone, so the result
            // does not change with the way rows are split into bands.
            double sx = m[0] * px + m[1] * py + m[2];
            double sy = m[3] * px + m[4] * py + m[5];
            for (std::int32_t x = c0; x < c1; ++x) {
              out[x] = sampler.sample(sx, sy);
              sx += m[0];
              sy += m[3];
            }
          }
        }
      }
    } else if (map.kind == kProjective) {
      for (std::int64_t y = first; y < end; ++y) {
        T* out = destination.row(static_cast<std::int32_t>(y));
        const double py = static_cast<double>(y) + 0.5;
        // Numerators and divisor are linear in x, so they are stepped along the row and divided
        // per pixel. Where the divisor is not above 1e-12, the same limit as in map_point, the
        // pixel has no source.
        double nx = m[0] * 0.5 + m[1] * py + m[2];
        double ny = m[3] * 0.5 + m[4] * py + m[5];
        double w = m[6] * 0.5 + m[7] * py + m[8];
        for (std::int32_t x = 0; x < cols; ++x) {
          if (w > 1e-12) {
            const double inv = 1.0 / w;
            out[x] = sampler.sample(nx * inv, ny * inv);
          } else {
            out[x] = sampler.unmapped();
          }
          nx += m[0];
          ny += m[3];
          w += m[6];
        }
      }
    } else {
      for (std::int64_t y = first; y < end; ++y) {
        T* out = destination.row(static_cast<std::int32_t>(y));
        const double py = static_cast<double>(y) + 0.5;
        for (std::int32_t x = 0; x < cols; ++x) {
          double u = 0, v = 0;
          // A kind other than the three known ones also ends up here and fills the destination
          // with the unmapped value.
          if (map.kind == kQuad && solve_quad_uv(terms, x + 0.5 - map.quad[0], py - map.quad[1], &u, &v)) {
            out[x] = sampler.sample(map.origin[0] + u * map.size[0], map.origin[1] + v * map.size[1]);
          } else {
            out[x] = sampler.unmapped();
          }
        }
      }
    }
  }, 8);
}

// A whole-pixel shift: plain row copies with the edge rule.
template <typename T>
void shift_copy(const GeoPlane<const T>& source, const GeoPlane<T>& destination, std::int64_t dx, std::int64_t dy,
                int fill) {
  const bool clamp = fill < 0;
  const T value = static_cast<T>(std::clamp(fill, 0, static_cast<int>(std::numeric_limits<T>::max())));
  const std::int64_t cols = destination.cols, src_cols = source.cols;
  // Destination columns [lo, hi) read source columns [lo + dx, hi + dx).
  const std::int64_t lo = std::clamp<std::int64_t>(-dx, 0, cols);
  // With 10 columns on both sides, dx = 3 gives lo = 0 and hi = 7: columns 0 to 6 read 3 to 9, and
  // the last three take the right edge. The lower limit lo keeps the range from turning negative
  // when the shift leaves no overlap.
  const std::int64_t hi = std::clamp<std::int64_t>(src_cols - dx, lo, cols);
  for (std::int32_t y = 0; y < destination.rows; ++y) {
    T* out = destination.row(y);
    std::int64_t sy = y + dy;
    if (sy < 0 || sy >= source.rows) {
      if (!clamp) {
        std::fill(out, out + cols, value);
        continue;
      }
      sy = std::clamp<std::int64_t>(sy, 0, source.rows - 1);
    }
    const T* in = source.row(static_cast<std::int32_t>(sy));
    const T left = clamp ? in[0] : value, right = clamp ? in[src_cols - 1] : value;
    std::fill(out, out + lo, left);
    // The planes must not share memory, as memcpy requires. With an empty range the copy is
    // skipped, since in + lo + dx could then point outside the row.
    if (hi > lo) std::memcpy(out + lo, in + lo + dx, static_cast<std::size_t>(hi - lo) * sizeof(T));
    std::fill(out + hi, out + cols, right);
  }
}

template <typename T>
bool warp(const GeoPlane<const T>& source, const GeoPlane<T>& destination, const GeoMap& map, int sampling,
          int fill) {
  if (!usable(source) || !usable(destination)) return false;
  const double* m = map.m;
  // An identity matrix with whole offsets lands on sample centres, where the three sampling modes
  // return the sample itself, so a copy gives the same picture. The 1e9 limit keeps the casts
  // defined, and NaN fails the comparisons.
  if (map.kind == kAffine && m[0] == 1 && m[1] == 0 && m[3] == 0 && m[4] == 1 && std::abs(m[2]) <= 1e9 &&
      std::abs(m[5]) <= 1e9 && m[2] == std::floor(m[2]) && m[5] == std::floor(m[5])) {
    shift_copy(source, destination, static_cast<std::int64_t>(m[2]), static_cast<std::int64_t>(m[5]), fill);
    return true;
  }
  // Sampling values other than nearest and bilinear select bicubic.
  if (sampling == nearest) resample_impl<T, nearest>(source, destination, map, fill);
  else if (sampling == bilinear)
    resample_impl<T, bilinear>(source, destination, map, fill);
  else
    resample_impl<T, bicubic>(source, destination, map, fill);
  return true;
}

}  // namespace

bool warp_u8(const GeoPlane<const std::uint8_t>& source, const GeoPlane<std::uint8_t>& destination, const GeoMap& map,
             int sampling, int fill) {
  // The fill is in the units of the plane: 255 is the largest value here, 65535 the largest in
  // warp_u16.
  return warp(source, destination, map, sampling, fill);
}

bool warp_u16(const GeoPlane<const std::uint16_t>& source, const GeoPlane<std::uint16_t>& destination,
              const GeoMap& map, int sampling, int fill) {
  return warp(source, destination, map, sampling, fill);
}

}  // namespace photodoc::fast

#include "raster-engine/filters/oil_paint.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <new>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/work_planes.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

constexpr const char* kName = "Oil Paint";
constexpr double kSqrtHalf = 0.70710678118654752440;

// The Kuwahara pass's loops, built for AVX-512, AVX2 and the baseline; none
// fuses a multiply-add, so all give the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define KORVI_OIL_CLONES [[gnu::target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")]]
#else
#define KORVI_OIL_CLONES
#endif

// The options turned into the quantities the passes use.
struct OilShape {
  double r;          // neighbourhood radius
  double alpha;      // anisotropy constant
  double q;          // sharpness exponent
  double shine;      // 0: no relief pass
  double beta;       // bristle strength
  double theta;      // light angle, radians
  double sigma_t;    // tensor blur
  std::int32_t p;    // sample stride
};

OilShape shape_of(const OilPaintOptions& o) {
  OilShape s{};
  s.r = std::isfinite(o.scale) && o.scale >= 0.1 ? 3 * std::min(o.scale, 10.0) + 2 : 2.3;
  s.alpha = std::isfinite(o.stylization) && o.stylization >= 0.1 ? 4 / std::min(o.stylization, 10.0) : 40;
  s.q = std::isfinite(o.cleanliness) && o.cleanliness >= 0 ? 1.6 * std::min(o.cleanliness, 10.0) + 1 : 1;
  s.shine = std::isfinite(o.shine) ? std::clamp(o.shine, 0.0, 10.0) : 0;
  s.beta = std::isfinite(o.bristle_detail) && o.bristle_detail >= 0 ? std::min(o.bristle_detail, 10.0) * 0.15 / 10 : 0;
  const double angle =
      std::isfinite(o.lighting_angle) && o.lighting_angle >= -360 ? std::min(o.lighting_angle, 360.0) : -360;
  s.theta = angle * M_PI / 180;
  s.sigma_t = std::max(0.15 * s.r, 1.5);
  const double a = s.alpha;
  s.p = std::max(1, std::min(static_cast<std::int32_t>(std::floor(s.r * a / (a + 1) / 2)),
                             static_cast<std::int32_t>(std::floor(s.r / 12))));
  return s;
}

// The gradient direction of the structure tensor (E F; F G).
void gradient_direction(double e, double f, double g, double d, double* cx, double* cy) {
  if (std::fabs(f) > 1e-12) {
    const double h = (e + g + d) / 2 - e;
    const double n = std::sqrt(f * f + h * h);
    if (n > 1e-12) {
      *cx = f / n;
      *cy = h / n;
    } else {
      *cx = 1;
      *cy = 0;
    }
  } else if (e >= g) {
    *cx = 1;
    *cy = 0;
  } else {
    *cx = 0;
    *cy = 1;
  }
}

double tensor_spread(double e, double f, double g) { return std::sqrt(std::max((e - g) * (e - g) + 4 * f * f, 0.0)); }

struct Tensor {
  PlaneF xx, xy, yy;
  IRect work;
  // The gradient direction at source (y, x), clamped into the work area.
  void direction_at(std::int32_t y, std::int32_t x, double* cx, double* cy) const {
    const std::int32_t r = std::clamp(y - work.top, 0, xx.height - 1);
    const std::int32_t c = std::clamp(x - work.left, 0, xx.width - 1);
    const double e = xx.row(r)[c], f = xy.row(r)[c], g = yy.row(r)[c];
    gradient_direction(e, f, g, tensor_spread(e, f, g), cx, cy);
  }
};

void structure_tensor(const View8* src, std::int32_t count, const Tensor& t) {
  const IRect& work = t.work;
  parallel_bands({0, 0, work.height(), work.width()}, 0, [&](const IRect& band) {
    const std::int32_t rows = src[0].rows, cols = src[0].cols;
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      const std::int32_t y = work.top + r;
      const std::int32_t ym = std::max(y - 1, 0), yp = std::min(y + 1, rows - 1);
      float* oxx = t.xx.row(r);
      float* oxy = t.xy.row(r);
      float* oyy = t.yy.row(r);
      for (std::int32_t c = 0; c < work.width(); ++c) {
        const std::int32_t x = work.left + c;
        const std::int32_t xm = std::max(x - 1, 0), xp = std::min(x + 1, cols - 1);
        double exx = 0, exy = 0, eyy = 0;
        for (std::int32_t k = 0; k < count; ++k) {
          const View8& p = src[k];
          const std::uint8_t* a = p.row(ym);
          const std::uint8_t* b = p.row(y);
          const std::uint8_t* d = p.row(yp);
          const float nw = stylize_sample(a[xm]), n = stylize_sample(a[x]), ne = stylize_sample(a[xp]);
          const float w = stylize_sample(b[xm]), e = stylize_sample(b[xp]);
          const float sw = stylize_sample(d[xm]), s = stylize_sample(d[x]), se = stylize_sample(d[xp]);
          const float gx = (ne + 2 * e + se - nw - 2 * w - sw) * 0.125f;
          const float gy = (sw + 2 * s + se - nw - 2 * n - ne) * 0.125f;
          exx += static_cast<double>(gx) * gx;
          exy += static_cast<double>(gx) * gy;
          eyy += static_cast<double>(gy) * gy;
        }
        oxx[c] = static_cast<float>(exx);
        oxy[c] = static_cast<float>(exy);
        oyy[c] = static_cast<float>(eyy);
      }
    }
  });
}

// The Kuwahara pass works pixel by pixel in three steps: the ellipse's rows
// and their column ranges, the eight sector weights of every sample in
// float (sixteen samples to a vector, then turned so that each vector holds
// two samples' eight sectors), and the weighted sums in the order the
// samples are visited, two samples to a vector.

// Sixteen floats: sixteen samples of one sector, or two samples' sectors.
typedef float SectorPair __attribute__((vector_size(64)));
typedef std::int32_t SectorOrder __attribute__((vector_size(64)));
// GCC shuffles by an index vector, clang by literal indices.
#if defined(__clang__)
#define KORVI_SHUFFLE(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#else
#define KORVI_SHUFFLE(a, b, ...) __builtin_shuffle(a, b, SectorOrder{__VA_ARGS__})
#endif

// A row of samples, counted in steps of p from the box's left edge. Rows
// whose count is odd start with a weightless sample, so that the mirror of
// every pair is a pair.
struct KernelRow {
  std::int32_t dy;       // row offset
  std::int32_t yy;       // source row, clamped for border pixels
  std::int32_t lo, hi;   // the samples walked (weightless padding reads the nearest of them)
  std::int32_t start;    // the first pair's first sample
  std::int32_t pairs;    // 0: the row misses the ellipse
  std::size_t first;     // the first pair's weights, 16 floats per pair
  bool mirrored;         // reads its mirror's weights backwards, sectors swapped
};

// One band's scratch: grown to the largest neighbourhood met, never per pixel.
struct KuwaharaScratch {
  std::vector<KernelRow> rows;
  std::vector<float> weights;
};

// The lane orders that turn sixteen samples of eight sectors into eight
// vectors of two samples' sectors: interleave sectors 0/1, 2/3, 4/5, 6/7,
// then pairs of those, then halves.
alignas(64) constexpr std::int32_t kLo2[16] = {0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23};
alignas(64) constexpr std::int32_t kHi2[16] = {8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31};
alignas(64) constexpr std::int32_t kLo4[16] = {0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23};
alignas(64) constexpr std::int32_t kHi4[16] = {8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15, 30, 31};
alignas(64) constexpr std::int32_t kLo8[16] = {0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23};
alignas(64) constexpr std::int32_t kHi8[16] = {8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31};

// The sector weights written with AVX-512 masks; GCC 12 tests the lanes of
// generic vectors one at a time. Same arithmetic as the plain loop below.
[[gnu::target("avx512f")]] void sector_weights_wide(float cdy, float sdy, float cx, float cy, float ia, float ib,
                                                    std::int32_t dx0, std::int32_t p, std::int32_t n, float* out) {
  const __m512 step = _mm512_set_ps(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1), tiny = _mm512_set1_ps(1e-12f);
  const __m512 vcdy = _mm512_set1_ps(cdy), vsdy = _mm512_set1_ps(sdy), vcx = _mm512_set1_ps(cx),
               vcy = _mm512_set1_ps(cy), via = _mm512_set1_ps(ia), vib = _mm512_set1_ps(ib),
               vp = _mm512_set1_ps(static_cast<float>(p));
  const __m512i lo2 = _mm512_load_si512(kLo2), hi2 = _mm512_load_si512(kHi2);
  const __m512i lo4 = _mm512_load_si512(kLo4), hi4 = _mm512_load_si512(kHi4);
  const __m512i lo8 = _mm512_load_si512(kLo8), hi8 = _mm512_load_si512(kHi8);
  for (std::int32_t j = 0; j < n; j += 16) {
    const __m512 dx = _mm512_add_ps(_mm512_set1_ps(static_cast<float>(dx0 + j * p)), _mm512_mul_ps(step, vp));
    const __m512 u = _mm512_mul_ps(_mm512_sub_ps(vcdy, _mm512_mul_ps(vcy, dx)), via);
    const __m512 w = _mm512_mul_ps(_mm512_add_ps(_mm512_mul_ps(vcx, dx), vsdy), vib);
    const __m512 uu = _mm512_mul_ps(u, u), ww = _mm512_mul_ps(w, w);
    const __m512 d2 = _mm512_add_ps(uu, ww);
    const __m512 fall = _mm512_sub_ps(one, d2);
    const __m512 rho = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(d2, one, _CMP_LE_OQ), _mm512_mul_ps(fall, fall));
    const __mmask16 centre = _mm512_cmp_ps_mask(d2, tiny, _CMP_LT_OQ);
    const __mmask16 live = static_cast<__mmask16>(~centre);
    const __m512 inv = _mm512_div_ps(one, _mm512_mask_blend_ps(centre, d2, one));
    const __m512 c0 = _mm512_mul_ps(_mm512_sub_ps(uu, ww), inv);
    const __m512 c1 = _mm512_mul_ps(_mm512_mul_ps(_mm512_add_ps(u, u), w), inv);
    const __m512 wa = _mm512_mul_ps(rho, _mm512_mul_ps(c0, c0)), wb = _mm512_mul_ps(rho, _mm512_mul_ps(c1, c1));
    const __mmask16 h0 = _mm512_cmp_ps_mask(c0, zero, _CMP_GT_OQ) & live, l0 = _mm512_cmp_ps_mask(c0, zero, _CMP_LT_OQ) & live;
    const __mmask16 h1 = _mm512_cmp_ps_mask(c1, zero, _CMP_GT_OQ) & live, l1 = _mm512_cmp_ps_mask(c1, zero, _CMP_LT_OQ) & live;
    const __mmask16 pu = _mm512_cmp_ps_mask(u, zero, _CMP_GT_OQ), pw = _mm512_cmp_ps_mask(w, zero, _CMP_GT_OQ);
    const __mmask16 ps = _mm512_cmp_ps_mask(_mm512_add_ps(u, w), zero, _CMP_GT_OQ);
    const __mmask16 pd = _mm512_cmp_ps_mask(_mm512_sub_ps(w, u), zero, _CMP_GT_OQ);
    const __m512 r0 = _mm512_mask_blend_ps(centre, _mm512_maskz_mov_ps(h0 & pu, wa), rho);
    const __m512 r4 = _mm512_maskz_mov_ps(h0 & static_cast<__mmask16>(~pu), wa);
    const __m512 r2 = _mm512_maskz_mov_ps(l0 & pw, wa), r6 = _mm512_maskz_mov_ps(l0 & static_cast<__mmask16>(~pw), wa);
    const __m512 r1 = _mm512_maskz_mov_ps(h1 & ps, wb), r5 = _mm512_maskz_mov_ps(h1 & static_cast<__mmask16>(~ps), wb);
    const __m512 r3 = _mm512_maskz_mov_ps(l1 & pd, wb), r7 = _mm512_maskz_mov_ps(l1 & static_cast<__mmask16>(~pd), wb);
    const __m512 a01l = _mm512_permutex2var_ps(r0, lo2, r1), a01h = _mm512_permutex2var_ps(r0, hi2, r1);
    const __m512 a23l = _mm512_permutex2var_ps(r2, lo2, r3), a23h = _mm512_permutex2var_ps(r2, hi2, r3);
    const __m512 a45l = _mm512_permutex2var_ps(r4, lo2, r5), a45h = _mm512_permutex2var_ps(r4, hi2, r5);
    const __m512 a67l = _mm512_permutex2var_ps(r6, lo2, r7), a67h = _mm512_permutex2var_ps(r6, hi2, r7);
    const __m512 b0 = _mm512_permutex2var_ps(a01l, lo4, a23l), b1 = _mm512_permutex2var_ps(a01l, hi4, a23l);
    const __m512 b2 = _mm512_permutex2var_ps(a01h, lo4, a23h), b3 = _mm512_permutex2var_ps(a01h, hi4, a23h);
    const __m512 e0 = _mm512_permutex2var_ps(a45l, lo4, a67l), e1 = _mm512_permutex2var_ps(a45l, hi4, a67l);
    const __m512 e2 = _mm512_permutex2var_ps(a45h, lo4, a67h), e3 = _mm512_permutex2var_ps(a45h, hi4, a67h);
    float* o = out + static_cast<std::size_t>(j) * 8;
    _mm512_storeu_ps(o, _mm512_permutex2var_ps(b0, lo8, e0));
    _mm512_storeu_ps(o + 16, _mm512_permutex2var_ps(b0, hi8, e0));
    _mm512_storeu_ps(o + 32, _mm512_permutex2var_ps(b1, lo8, e1));
    _mm512_storeu_ps(o + 48, _mm512_permutex2var_ps(b1, hi8, e1));
    _mm512_storeu_ps(o + 64, _mm512_permutex2var_ps(b2, lo8, e2));
    _mm512_storeu_ps(o + 80, _mm512_permutex2var_ps(b2, hi8, e2));
    _mm512_storeu_ps(o + 96, _mm512_permutex2var_ps(b3, lo8, e3));
    _mm512_storeu_ps(o + 112, _mm512_permutex2var_ps(b3, hi8, e3));
  }
}

// The sums with AVX-512: two samples' values spread over the two halves.
alignas(64) constexpr std::int32_t kMirror[16] = {12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3};

template <int N, bool Clamp, bool Mirror>
[[gnu::target("avx512f"), gnu::always_inline]] inline void row_sums_wide(const std::uint8_t* const* line,
                                                                         const float* lut, const KernelRow& row,
                                                                         const float* wp, std::int32_t left,
                                                                         std::int32_t p, std::int32_t cols,
                                                                         __m512& wsum, __m512* msum, __m512* qsum) {
  const __m512i mirror = _mm512_load_si512(kMirror);
  std::int32_t at = row.start;
  for (std::int32_t j = 0; j < row.pairs; ++j, at += 2, wp += Mirror ? -16 : 16) {
    std::int32_t xa = left + std::max(at, row.lo) * p;
    std::int32_t xb = left + std::min(at + 1, row.hi) * p;
    if (Clamp) {
      xa = std::clamp(xa, 0, cols - 1);
      xb = std::clamp(xb, 0, cols - 1);
    }
    __m512 wt = _mm512_loadu_ps(wp);
    if (Mirror) wt = _mm512_permutexvar_ps(mirror, wt);
    wsum = _mm512_add_ps(wsum, wt);
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) {
      const __m512 v = _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castps_pd(_mm512_set1_ps(lut[line[k][xa]])),
                                                           _mm256_castps_pd(_mm256_set1_ps(lut[line[k][xb]])), 1));
      const __m512 t = _mm512_mul_ps(wt, v);
      msum[k] = _mm512_add_ps(msum[k], t);
      qsum[k] = _mm512_add_ps(qsum[k], _mm512_mul_ps(t, v));
    }
  }
}

template <int N, bool Clamp>
[[gnu::target("avx512f"), gnu::always_inline]] inline void sector_sums_wide_of(
    const View8* src, const float* lut, const KernelRow* rows, std::int32_t nrows, const float* weights,
    std::int32_t left, std::int32_t p, double* weight, double (*mean)[8], double (*square)[8]) {
  const std::int32_t cols = src[0].cols;
  __m512 wsum = _mm512_setzero_ps(), msum[N], qsum[N];
  for (int k = 0; k < N; ++k) msum[k] = qsum[k] = _mm512_setzero_ps();
  for (std::int32_t i = 0; i < nrows; ++i) {
    const KernelRow& row = rows[i];
    if (row.pairs == 0) continue;
    const std::uint8_t* line[N];
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) line[k] = src[k].row(row.yy);
    if (row.mirrored)
      row_sums_wide<N, Clamp, true>(line, lut, row, weights + row.first, left, p, cols, wsum, msum, qsum);
    else
      row_sums_wide<N, Clamp, false>(line, lut, row, weights + row.first, left, p, cols, wsum, msum, qsum);
  }
  alignas(64) float lanes[2 * N + 1][16];
  _mm512_store_ps(lanes[0], wsum);
  for (int k = 0; k < N; ++k) {
    _mm512_store_ps(lanes[1 + 2 * k], msum[k]);
    _mm512_store_ps(lanes[2 + 2 * k], qsum[k]);
  }
  for (int sc = 0; sc < 8; ++sc) {
    weight[sc] = static_cast<double>(lanes[0][sc]) + static_cast<double>(lanes[0][sc + 8]);
    for (int k = 0; k < N; ++k) {
      mean[k][sc] = static_cast<double>(lanes[1 + 2 * k][sc]) + static_cast<double>(lanes[1 + 2 * k][sc + 8]);
      square[k][sc] = static_cast<double>(lanes[2 + 2 * k][sc]) + static_cast<double>(lanes[2 + 2 * k][sc + 8]);
    }
  }
}

[[gnu::target("avx512f")]] void sector_sums_wide(const View8* src, std::int32_t count, const float* lut, bool interior,
                                                 const KernelRow* rows, std::int32_t nrows, const float* weights,
                                                 std::int32_t left, std::int32_t p, double* weight, double (*mean)[8],
                                                 double (*square)[8]) {
  switch (count) {
#define KORVI_OIL_SUMS(n)                                                                                             \
  case n:                                                                                                             \
    if (interior) return sector_sums_wide_of<n, false>(src, lut, rows, nrows, weights, left, p, weight, mean, square); \
    return sector_sums_wide_of<n, true>(src, lut, rows, nrows, weights, left, p, weight, mean, square);
    KORVI_OIL_SUMS(1) KORVI_OIL_SUMS(2) KORVI_OIL_SUMS(3) KORVI_OIL_SUMS(4)
    KORVI_OIL_SUMS(5) KORVI_OIL_SUMS(6) KORVI_OIL_SUMS(7) KORVI_OIL_SUMS(8)
#undef KORVI_OIL_SUMS
    default:
      return;
  }
}

// Sector weights of 16 samples dx = dx0, dx0 + p, ... on the row whose
// products are cdy = cx dy and sdy = cy dy, written two samples to 16
// floats: nothing outside the ellipse, the centre feeding sector 0 alone
// with its radial weight, elsewhere one axis of each pair by cos 2phi against
// the first axis and against the diagonal.
KORVI_OIL_CLONES
void sector_weights_plain(float cdy, float sdy, float cx, float cy, float ia, float ib, std::int32_t dx0, std::int32_t p,
                    std::int32_t n, float* out) {
  const SectorPair step = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const SectorPair zero = {}, one = zero + 1, tiny = zero + 1e-12f;
  for (std::int32_t j = 0; j < n; j += 16) {
    const SectorPair dx = static_cast<float>(dx0 + j * p) + step * static_cast<float>(p);
    const SectorPair u = (cdy - cy * dx) * ia, w = (cx * dx + sdy) * ib;
    const SectorPair uu = u * u, ww = w * w;
    const SectorPair d2 = uu + ww;
    const SectorPair rho = d2 <= one ? (1 - d2) * (1 - d2) : zero;
    const SectorPair inv = one / (d2 < tiny ? one : d2);
    const SectorPair c0 = (uu - ww) * inv, c1 = (u + u) * w * inv;
    const SectorPair wa = rho * (c0 * c0), wb = rho * (c1 * c1);
    const SectorPair s = u + w, t = w - u;
    const SectorPair r0 = d2 < tiny ? rho : (((c0 > zero) & (u > zero)) ? wa : zero);
    const SectorPair r4 = d2 < tiny ? zero : (((c0 > zero) & ~(u > zero)) ? wa : zero);
    const SectorPair r2 = d2 < tiny ? zero : (((c0 < zero) & (w > zero)) ? wa : zero);
    const SectorPair r6 = d2 < tiny ? zero : (((c0 < zero) & ~(w > zero)) ? wa : zero);
    const SectorPair r1 = d2 < tiny ? zero : (((c1 > zero) & (s > zero)) ? wb : zero);
    const SectorPair r5 = d2 < tiny ? zero : (((c1 > zero) & ~(s > zero)) ? wb : zero);
    const SectorPair r3 = d2 < tiny ? zero : (((c1 < zero) & (t > zero)) ? wb : zero);
    const SectorPair r7 = d2 < tiny ? zero : (((c1 < zero) & ~(t > zero)) ? wb : zero);
    // Sectors by sample: interleave sectors 0/1, 2/3, 4/5, 6/7, then pairs of
    // those, then halves, each vector ending with two samples' eight sectors.
#define KORVI_LO2 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23
#define KORVI_HI2 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31
#define KORVI_LO4 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23
#define KORVI_HI4 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15, 30, 31
#define KORVI_LO8 0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23
#define KORVI_HI8 8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31
    const SectorPair a01l = KORVI_SHUFFLE(r0, r1, KORVI_LO2), a01h = KORVI_SHUFFLE(r0, r1, KORVI_HI2);
    const SectorPair a23l = KORVI_SHUFFLE(r2, r3, KORVI_LO2), a23h = KORVI_SHUFFLE(r2, r3, KORVI_HI2);
    const SectorPair a45l = KORVI_SHUFFLE(r4, r5, KORVI_LO2), a45h = KORVI_SHUFFLE(r4, r5, KORVI_HI2);
    const SectorPair a67l = KORVI_SHUFFLE(r6, r7, KORVI_LO2), a67h = KORVI_SHUFFLE(r6, r7, KORVI_HI2);
    // Samples 0-3, 4-7, 8-11, 12-15 with sectors 0-3 and 4-7.
    const SectorPair b0 = KORVI_SHUFFLE(a01l, a23l, KORVI_LO4), b1 = KORVI_SHUFFLE(a01l, a23l, KORVI_HI4);
    const SectorPair b2 = KORVI_SHUFFLE(a01h, a23h, KORVI_LO4), b3 = KORVI_SHUFFLE(a01h, a23h, KORVI_HI4);
    const SectorPair e0 = KORVI_SHUFFLE(a45l, a67l, KORVI_LO4), e1 = KORVI_SHUFFLE(a45l, a67l, KORVI_HI4);
    const SectorPair e2 = KORVI_SHUFFLE(a45h, a67h, KORVI_LO4), e3 = KORVI_SHUFFLE(a45h, a67h, KORVI_HI4);
    const SectorPair pairs[8] = {KORVI_SHUFFLE(b0, e0, KORVI_LO8), KORVI_SHUFFLE(b0, e0, KORVI_HI8),
                                 KORVI_SHUFFLE(b1, e1, KORVI_LO8), KORVI_SHUFFLE(b1, e1, KORVI_HI8),
                                 KORVI_SHUFFLE(b2, e2, KORVI_LO8), KORVI_SHUFFLE(b2, e2, KORVI_HI8),
                                 KORVI_SHUFFLE(b3, e3, KORVI_LO8), KORVI_SHUFFLE(b3, e3, KORVI_HI8)};
#undef KORVI_LO2
#undef KORVI_HI2
#undef KORVI_LO4
#undef KORVI_HI4
#undef KORVI_LO8
#undef KORVI_HI8
    __builtin_memcpy(out + static_cast<std::size_t>(j) * 8, pairs, sizeof pairs);
  }
}

// The weighted sums of N planes over the rows made by kuwahara_pixel, in
// visiting order; border pixels clamp their source columns. A zero weight
// adds +0, which leaves every sum unchanged.
template <int N, bool Clamp, bool Mirror>
[[gnu::always_inline]] inline void row_sums(const std::uint8_t* const* line, const float* lut, const KernelRow& row,
                                            const float* wp, std::int32_t left, std::int32_t p, std::int32_t cols,
                                            SectorPair& wsum, SectorPair* msum, SectorPair* qsum) {
  std::int32_t at = row.start;
  for (std::int32_t j = 0; j < row.pairs; ++j, at += 2, wp += Mirror ? -16 : 16) {
    std::int32_t xa = left + std::max(at, row.lo) * p;
    std::int32_t xb = left + std::min(at + 1, row.hi) * p;
    if (Clamp) {
      xa = std::clamp(xa, 0, cols - 1);
      xb = std::clamp(xb, 0, cols - 1);
    }
    SectorPair wt;
    __builtin_memcpy(&wt, wp, sizeof wt);
    if (Mirror) wt = KORVI_SHUFFLE(wt, wt, 12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    wsum += wt;
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) {
      const float va = lut[line[k][xa]], vb = lut[line[k][xb]];
      const SectorPair v = {va, va, va, va, va, va, va, va, vb, vb, vb, vb, vb, vb, vb, vb};
      const SectorPair t = wt * v;
      msum[k] += t;
      qsum[k] += t * v;
    }
  }
}

template <int N, bool Clamp>
[[gnu::always_inline]] inline void sector_sums_of(const View8* src, const float* lut, const KernelRow* rows,
                                                  std::int32_t nrows, const float* weights, std::int32_t left,
                                                  std::int32_t p, double* weight, double (*mean)[8],
                                                  double (*square)[8]) {
  const std::int32_t cols = src[0].cols;
  SectorPair wsum = {}, msum[N] = {}, qsum[N] = {};
  for (std::int32_t i = 0; i < nrows; ++i) {
    const KernelRow& row = rows[i];
    if (row.pairs == 0) continue;
    const std::uint8_t* line[N];
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) line[k] = src[k].row(row.yy);
    if (row.mirrored)
      row_sums<N, Clamp, true>(line, lut, row, weights + row.first, left, p, cols, wsum, msum, qsum);
    else
      row_sums<N, Clamp, false>(line, lut, row, weights + row.first, left, p, cols, wsum, msum, qsum);
  }
  for (int sc = 0; sc < 8; ++sc) {
    weight[sc] = static_cast<double>(wsum[sc]) + static_cast<double>(wsum[sc + 8]);
    for (int k = 0; k < N; ++k) {
      mean[k][sc] = static_cast<double>(msum[k][sc]) + static_cast<double>(msum[k][sc + 8]);
      square[k][sc] = static_cast<double>(qsum[k][sc]) + static_cast<double>(qsum[k][sc + 8]);
    }
  }
}

KORVI_OIL_CLONES
void sector_sums_plain(const View8* src, std::int32_t count, const float* lut, bool interior, const KernelRow* rows,
                 std::int32_t nrows, const float* weights, std::int32_t left, std::int32_t p, double* weight,
                 double (*mean)[8], double (*square)[8]) {
  switch (count) {
#define KORVI_OIL_SUMS(n)                                                                                        \
  case n:                                                                                                        \
    if (interior) return sector_sums_of<n, false>(src, lut, rows, nrows, weights, left, p, weight, mean, square); \
    return sector_sums_of<n, true>(src, lut, rows, nrows, weights, left, p, weight, mean, square);
    KORVI_OIL_SUMS(1) KORVI_OIL_SUMS(2) KORVI_OIL_SUMS(3) KORVI_OIL_SUMS(4)
    KORVI_OIL_SUMS(5) KORVI_OIL_SUMS(6) KORVI_OIL_SUMS(7) KORVI_OIL_SUMS(8)
#undef KORVI_OIL_SUMS
    default:
      return;
  }
}

const bool kWide = __builtin_cpu_supports("avx512f");

void sector_weights(float cdy, float sdy, float cx, float cy, float ia, float ib, std::int32_t dx0, std::int32_t p,
                    std::int32_t n, float* out) {
  if (kWide)
    sector_weights_wide(cdy, sdy, cx, cy, ia, ib, dx0, p, n, out);
  else
    sector_weights_plain(cdy, sdy, cx, cy, ia, ib, dx0, p, n, out);
}

void sector_sums(const View8* src, std::int32_t count, const float* lut, bool interior, const KernelRow* rows,
                 std::int32_t nrows, const float* weights, std::int32_t left, std::int32_t p, double* weight,
                 double (*mean)[8], double (*square)[8]) {
  if (kWide)
    sector_sums_wide(src, count, lut, interior, rows, nrows, weights, left, p, weight, mean, square);
  else
    sector_sums_plain(src, count, lut, interior, rows, nrows, weights, left, p, weight, mean, square);
}

// Sample values by byte: interior pixels convert with 1/255 rounded from
// double, clamped ones with the frame's single-precision rule.
struct SampleTables {
  float interior[256], border[256];
  SampleTables() {
    for (int v = 0; v < 256; ++v) {
      interior[v] = static_cast<float>(v * (1.0 / 255));
      border[v] = stylize_sample(static_cast<std::uint8_t>(v));
    }
  }
};

// The eight-sector Kuwahara value of the pixel at source (y, x), one value
// per plane into `out`.
void kuwahara_pixel(const View8* src, std::int32_t count, const OilShape& s, const Tensor& t, const SampleTables& tables,
                    KuwaharaScratch& scratch, std::int32_t y, std::int32_t x, double* out) {
  const std::int32_t rows = src[0].rows, cols = src[0].cols;
  const std::int32_t tr = y - t.work.top, tc = x - t.work.left;
  const double e = t.xx.row(tr)[tc], f = t.xy.row(tr)[tc], g = t.yy.row(tr)[tc];
  const double d = tensor_spread(e, f, g);
  const double anis = e + g > 1e-12 ? d / (e + g) : 0;
  double cx = 1, cy = 0;
  gradient_direction(e, f, g, d, &cx, &cy);
  const double a = s.r * (s.alpha + anis) / s.alpha;
  const double b = s.r * s.alpha / (s.alpha + anis);
  const auto ty = static_cast<std::int32_t>(std::ceil(std::sqrt(a * a * cx * cx + b * b * cy * cy)));
  const auto tx = static_cast<std::int32_t>(std::ceil(std::sqrt(a * a * cy * cy + b * b * cx * cx)));
  const bool interior = y >= ty && y + ty < rows && x >= tx && x + tx < cols;

  const std::int32_t p = s.p;
  // d2 along a row of samples is a quadratic in dx; only the columns near
  // its roots can fall inside the ellipse, so the row is walked there alone.
  // Its roots need no more than the margin's precision, so the row walk
  // multiplies by reciprocals.
  const double inv_a = 1 / a, inv_b = 1 / b, inv_p = 1.0 / p;
  const double b1 = -cy * inv_a, b2 = cx * inv_b;
  const double qa = b1 * b1 + b2 * b2, inv_qa = 1 / qa;
  const std::int32_t last = (2 * tx) / p;
  const std::int32_t nrows = (2 * ty) / p + 1;
  // A sample and its mirror through the centre have negated u and w, hence
  // the same weights with each sector swapped for its opposite: with the
  // grid symmetric, the rows below the centre read the rows above.
  const bool symmetric = (2 * ty) % p == 0 && (2 * tx) % p == 0;
  const std::int32_t made = symmetric ? nrows / 2 + 1 : nrows;
  scratch.rows.resize(static_cast<std::size_t>(nrows));
  KernelRow* rw = scratch.rows.data();
  std::size_t need = 0;
  for (std::int32_t i = 0; i < made; ++i) {
    const std::int32_t dy = -ty + i * p;
    KernelRow& row = rw[i];
    row = {dy, interior ? y + dy : std::clamp(y + dy, 0, rows - 1), 0, -1, 0, 0, need, false};
    const double a1 = cx * dy * inv_a, a2 = cy * dy * inv_b;
    const double qb = a1 * b1 + a2 * b2, qc = a1 * a1 + a2 * a2 - 1;
    const double disc = qb * qb - qa * qc;
    if (disc < 0 && qa * qc - qb * qb > 1e-9 * qa) continue;  // the row misses the ellipse
    const double root = std::sqrt(std::max(disc, 0.0));
    const double lo = (-qb - root) * inv_qa - p - 1, hi = (-qb + root) * inv_qa + p + 1;
    row.lo = std::max(0, static_cast<std::int32_t>(std::ceil((lo + tx) * inv_p)));
    row.hi = std::min(last, static_cast<std::int32_t>(std::floor((hi + tx) * inv_p)));
    if (row.lo > row.hi) continue;
    const std::int32_t n = row.hi - row.lo + 1;
    row.start = row.lo - (n & 1);
    row.pairs = (n + 1) / 2;
    need += static_cast<std::size_t>(row.pairs + 7) / 8 * 128;
  }
  for (std::int32_t i = made; i < nrows; ++i) {
    const KernelRow& m = rw[nrows - 1 - i];
    const std::int32_t dy = -ty + i * p;
    rw[i] = {dy, interior ? y + dy : std::clamp(y + dy, 0, rows - 1), last - m.hi, last - m.lo,
             last - (m.start + 2 * m.pairs - 1), m.pairs, m.first + static_cast<std::size_t>(std::max(m.pairs - 1, 0)) * 16,
             true};
  }
  if (scratch.weights.size() < need) scratch.weights.resize(need);
  float* weights = scratch.weights.data();
  const auto fcx = static_cast<float>(cx), fcy = static_cast<float>(cy);
  const auto ia = static_cast<float>(inv_a), ib = static_cast<float>(inv_b);
  for (std::int32_t i = 0; i < made; ++i) {
    const KernelRow& row = rw[i];
    if (row.pairs == 0) continue;
    const auto dy = static_cast<float>(row.dy);
    sector_weights(fcx * dy, fcy * dy, fcx, fcy, ia, ib, -tx + row.start * p, p, 2 * row.pairs, weights + row.first);
  }

  double weight[8];
  double mean[kMaxJointPlanes][8];
  double square[kMaxJointPlanes][8];
  sector_sums(src, count, interior ? tables.interior : tables.border, interior, rw, nrows, weights, x - tx, p, weight,
              mean, square);

  double acc[kMaxJointPlanes] = {};
  double total = 0;
  for (std::int32_t sc = 0; sc < 8; ++sc) {
    if (!(weight[sc] > 1e-12)) continue;
    double variance = 0;
    double m[kMaxJointPlanes];
    for (std::int32_t k = 0; k < count; ++k) {
      m[k] = mean[k][sc] / weight[sc];
      variance += std::max(square[k][sc] / weight[sc] - m[k] * m[k], 0.0);
    }
    variance *= 65025;
    const double omega = 1 / (1 + std::pow(variance / 255, s.q / 2));
    for (std::int32_t k = 0; k < count; ++k) acc[k] += omega * m[k];
    total += omega;
  }
  for (std::int32_t k = 0; k < count; ++k)
    out[k] = total > 1e-12 ? acc[k] / total
                           : stylize_sample(src[k].row(std::clamp(y, 0, rows - 1))[std::clamp(x, 0, cols - 1)]);
}

double relief_luminance(const PlaneF* relief, std::int32_t count, StylizeSpace space, std::int32_t i, std::int32_t j) {
  if (count == 3 && space == StylizeSpace::Rgb) {
    const double r = relief[0].row(i)[j], g = relief[1].row(i)[j], b = relief[2].row(i)[j];
    return (11 * b + (30 * r + 59 * g)) * 0.01;
  }
  if (count == 3 && space == StylizeSpace::Lab) return relief[0].row(i)[j];
  double sum = 0;
  for (std::int32_t k = 0; k < count; ++k) sum += relief[k].row(i)[j];
  return sum / count;
}

bool oil_paint_body(const View8* src, const View8* dst, std::int32_t count, const IRect& rect,
                    const OilPaintOptions& options, StylizeSpace space, std::string* error) {
  if (!check_joint_planes(src, dst, count, rect, error)) return false;
  const OilShape s = shape_of(options);
  const IRect work = stylize_work_area(rect, oil_paint_halo(options), src[0]);
  if (work.empty()) return refuse(error, std::string(kName) + ": the work area is empty");
  OwnedPlaneF exx, exy, eyy;
  if (!make_work_plane(exx, work.width(), work.height(), error, kName) ||
      !make_work_plane(exy, work.width(), work.height(), error, kName) ||
      !make_work_plane(eyy, work.width(), work.height(), error, kName))
    return false;
  const Tensor tensor{exx.plane, exy.plane, eyy.plane, work};
  structure_tensor(src, count, tensor);
  for (const PlaneF* plane : {&tensor.xx, &tensor.xy, &tensor.yy}) {
    std::string message;
    if (!gauss_blur_f(*plane, s.sigma_t, *plane, 0, &message)) return refuse(error, std::string(kName) + ": " + message);
  }

  const bool shine = s.shine > 0;
  const IRect relief = shine ? stylize_work_area(rect, 1, src[0]) : rect;
  OwnedPlaneF block;
  PlaneF planes[kMaxJointPlanes];
  std::vector<double> height;
  if (shine) {
    if (!make_work_plane(block, relief.width(), relief.height() * count, error, kName)) return false;
    for (std::int32_t k = 0; k < count; ++k)
      planes[k] = {block.plane.row(k * relief.height()), relief.width(), relief.height(), relief.width()};
    height.resize(static_cast<std::size_t>(relief.width()) * relief.height());
  }

  // The pass costs seconds and its rows do not cost alike (border rows
  // clamp, busy areas stretch the ellipses), so it is cut into short bands
  // that the workers claim one at a time: none waits on another's long band.
  const SampleTables tables;
  const std::int32_t relief_rows = relief.height();
  const std::int32_t band_rows = std::clamp(relief_rows / (8 * std::max(1, platform::band_budget())), 1, 16);
  platform::parallel_bands(relief_rows, platform::bands_of_length(relief_rows, band_rows), [&](int first, int last) {
    double out[kMaxJointPlanes];
    KuwaharaScratch scratch;
    for (std::int32_t y = relief.top + first; y < relief.top + last; ++y) {
      for (std::int32_t x = relief.left; x < relief.right; ++x) {
        kuwahara_pixel(src, count, s, tensor, tables, scratch, y, x, out);
        if (shine) {
          for (std::int32_t k = 0; k < count; ++k)
            planes[k].row(y - relief.top)[x - relief.left] = static_cast<float>(out[k]);
        } else {
          for (std::int32_t k = 0; k < count; ++k)
            dst[k].row(y - rect.top)[x - rect.left] = stylize_byte(static_cast<float>(out[k]));
        }
      }
    }
  });
  if (!shine) return true;

  // The painted surface's height, streaked along the strokes.
  const double stroke = std::max(s.r, 2.0);
  const std::int32_t rw = relief.width(), rh = relief.height();
  parallel_bands({0, 0, rh, rw}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      for (std::int32_t j = 0; j < rw; ++j) {
        double hgt = relief_luminance(planes, count, space, i, j);
        if (s.beta > 0) {
          const double col = relief.left + j, row = relief.top + i;
          double cx = 1, cy = 0;
          tensor.direction_at(relief.top + i, relief.left + j, &cx, &cy);
          const double xs = (col * cx + row * cy) / (stroke / 6), ys = (-col * cy + row * cx) / stroke;
          hgt += s.beta * (value_noise(2, options.seed, xs, ys, 1) - 0.5);
        }
        height[static_cast<std::size_t>(i) * rw + j] = hgt;
      }
    }
  });
  const double lx = std::cos(s.theta) * kSqrtHalf, ly = -std::sin(s.theta) * kSqrtHalf, lz = kSqrtHalf;
  auto h_at = [&](std::int32_t i, std::int32_t j) {
    return height[static_cast<std::size_t>(std::clamp(i, 0, rh - 1)) * rw + std::clamp(j, 0, rw - 1)];
  };
  parallel_bands({rect.top, rect.left, rect.bottom, rect.right}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::int32_t g = y - relief.top;
      for (std::int32_t x = rect.left; x < rect.right; ++x) {
        const std::int32_t c = x - relief.left;
        const double dx = -(h_at(g, c + 1) - h_at(g, c - 1));
        const double dy = -(h_at(g + 1, c) - h_at(g - 1, c));
        const double shade = (s.shine / 5) * ((lz + dx * lx + dy * ly) / std::sqrt(dx * dx + dy * dy + 1) - lz);
        for (std::int32_t k = 0; k < count; ++k)
          dst[k].row(y - rect.top)[x - rect.left] = stylize_byte(static_cast<float>(shade + planes[k].row(g)[c]));
      }
    }
  });
  return true;
}

}  // namespace

std::int32_t oil_paint_halo(const OilPaintOptions& options) {
  const OilShape s = shape_of(options);
  const std::int32_t blur = std::isfinite(s.sigma_t) ? static_cast<std::int32_t>(std::ceil(4 * std::min(s.sigma_t, 200.0))) : 0;
  const auto reach = static_cast<std::int32_t>(std::ceil(s.r * (s.alpha + 1) / s.alpha));
  return blur + reach + 4 + (options.shine > 0 ? 1 : 0);
}

bool oil_paint_planes(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                      const OilPaintOptions& options, StylizeSpace space, std::string* error) {
  try {
    return oil_paint_body(sources, destinations, count, rect, options, space, error);
  } catch (const std::bad_alloc&) {
    return refuse(error, std::string(kName) + ": out of memory");
  }
}

}  // namespace photodoc::fast

#include "raster-engine/filters/oil_paint.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <new>
#include <vector>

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
// and their column ranges, the eight sector weights of every sample (a row
// at a time, so the arithmetic runs in vector lanes), and the weighted sums in
// the order the samples are visited, all eight sectors in one vector, so the
// sums round exactly as one sample at a time would. A sample and its mirror
// through the centre have negated u and w, hence the same weights with each
// sector swapped for its opposite: the rows below the centre reuse the rows
// above.

// Eight doubles, one per sector; loads and stores go through memcpy.
typedef double SectorLanes __attribute__((vector_size(64)));
typedef long long SectorOrder __attribute__((vector_size(64)));
// GCC shuffles by an index vector, clang by literal indices.
#if defined(__clang__)
#define KORVI_SHUFFLE(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#else
#define KORVI_SHUFFLE(a, b, ...) __builtin_shuffle(a, b, SectorOrder{__VA_ARGS__})
#endif

struct KuwaharaRow {
  std::int32_t j0, j1;    // the columns walked, in steps of p (empty when j0 > j1)
  std::int32_t yy;        // source row, clamped for border pixels
  std::int32_t geometry;  // the row whose weights it reads (itself, or its mirror)
  std::int32_t ga, gb;    // the columns whose weights were made (computed rows)
  std::size_t offset;     // where they start in the weight buffer, 8 per column
};

// One band's scratch: grown to the largest neighbourhood met, never per pixel.
struct KuwaharaScratch {
  std::vector<KuwaharaRow> rows;
  std::vector<double> weights;
};

// Sector weights of samples dx = dx0, dx0 + p, ... (n of them, made in
// groups of 8, so up to 7 more are written) on the row whose per-row
// products are cdy = cx dy and sdy = cy dy; 8 per sample. The lanes hold 8
// samples and are turned into 8 sectors per sample at the end. Written with
// AVX-512 masks, and as a plain loop for other processors; both do the same
// arithmetic.
[[gnu::target("avx512f")]] void sector_weights_wide(double cdy, double sdy, double cx, double cy, double a, double b,
                                                    std::int32_t dx0, std::int32_t p, std::int32_t n, double* out) {
  const __m512d step = _mm512_set_pd(7, 6, 5, 4, 3, 2, 1, 0);
  const __m512d zero = _mm512_setzero_pd(), one = _mm512_set1_pd(1);
  const __m512d vcdy = _mm512_set1_pd(cdy), vsdy = _mm512_set1_pd(sdy), vcx = _mm512_set1_pd(cx),
                vcy = _mm512_set1_pd(cy), va = _mm512_set1_pd(a), vb = _mm512_set1_pd(b),
                vp = _mm512_set1_pd(p), tiny = _mm512_set1_pd(1e-12);
  const __m512i even = _mm512_set_epi64(14, 6, 12, 4, 10, 2, 8, 0), odd = _mm512_set_epi64(15, 7, 13, 5, 11, 3, 9, 1);
  const __m512i pairs_lo = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0), pairs_hi = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
  const __m512i half_lo = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0), half_hi = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
  const __m512d ia = _mm512_div_pd(one, va), ib = _mm512_div_pd(one, vb);
  for (std::int32_t j = 0; j < n; j += 8) {
    const __m512d dx = _mm512_add_pd(_mm512_set1_pd(static_cast<double>(dx0 + j * p)), _mm512_mul_pd(step, vp));
    const __m512d u = _mm512_mul_pd(_mm512_sub_pd(vcdy, _mm512_mul_pd(vcy, dx)), ia);
    const __m512d w = _mm512_mul_pd(_mm512_add_pd(_mm512_mul_pd(vcx, dx), vsdy), ib);
    const __m512d uu = _mm512_mul_pd(u, u), ww = _mm512_mul_pd(w, w);
    const __m512d d2 = _mm512_add_pd(uu, ww);
    const __m512d fall = _mm512_sub_pd(one, d2);
    // Outside the ellipse every weight is 0.
    const __m512d rho = _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(d2, one, _CMP_LE_OQ), _mm512_mul_pd(fall, fall));
    const __mmask8 centre = _mm512_cmp_pd_mask(d2, tiny, _CMP_LT_OQ);
    const __mmask8 live = static_cast<__mmask8>(~centre);
    const __m512d inv = _mm512_div_pd(one, _mm512_mask_blend_pd(centre, d2, one));
    // cos 2phi against the first axis and against the diagonal; the third and
    // fourth axes are the negatives of these, so each sample weighs on one
    // axis of each pair.
    const __m512d c0 = _mm512_mul_pd(_mm512_sub_pd(uu, ww), inv);
    const __m512d c1 = _mm512_mul_pd(_mm512_mul_pd(_mm512_add_pd(u, u), w), inv);
    const __m512d wa = _mm512_mul_pd(rho, _mm512_mul_pd(c0, c0)), wb = _mm512_mul_pd(rho, _mm512_mul_pd(c1, c1));
    const __mmask8 h0 = _mm512_cmp_pd_mask(c0, zero, _CMP_GT_OQ) & live, l0 = _mm512_cmp_pd_mask(c0, zero, _CMP_LT_OQ) & live;
    const __mmask8 h1 = _mm512_cmp_pd_mask(c1, zero, _CMP_GT_OQ) & live, l1 = _mm512_cmp_pd_mask(c1, zero, _CMP_LT_OQ) & live;
    const __mmask8 pu = _mm512_cmp_pd_mask(u, zero, _CMP_GT_OQ), pw = _mm512_cmp_pd_mask(w, zero, _CMP_GT_OQ);
    const __mmask8 ps = _mm512_cmp_pd_mask(_mm512_add_pd(u, w), zero, _CMP_GT_OQ);
    const __mmask8 pd = _mm512_cmp_pd_mask(_mm512_sub_pd(w, u), zero, _CMP_GT_OQ);
    // The centre feeds sector 0 alone, with its radial weight.
    const __m512d r0 = _mm512_mask_blend_pd(centre, _mm512_maskz_mov_pd(h0 & pu, wa), rho);
    const __m512d r4 = _mm512_maskz_mov_pd(h0 & static_cast<__mmask8>(~pu), wa);
    const __m512d r2 = _mm512_maskz_mov_pd(l0 & pw, wa), r6 = _mm512_maskz_mov_pd(l0 & static_cast<__mmask8>(~pw), wa);
    const __m512d r1 = _mm512_maskz_mov_pd(h1 & ps, wb), r5 = _mm512_maskz_mov_pd(h1 & static_cast<__mmask8>(~ps), wb);
    const __m512d r3 = _mm512_maskz_mov_pd(l1 & pd, wb), r7 = _mm512_maskz_mov_pd(l1 & static_cast<__mmask8>(~pd), wb);
    // Sectors by sample: an 8 x 8 transpose.
    const __m512d a0 = _mm512_permutex2var_pd(r0, even, r1), a1 = _mm512_permutex2var_pd(r0, odd, r1);
    const __m512d a2 = _mm512_permutex2var_pd(r2, even, r3), a3 = _mm512_permutex2var_pd(r2, odd, r3);
    const __m512d a4 = _mm512_permutex2var_pd(r4, even, r5), a5 = _mm512_permutex2var_pd(r4, odd, r5);
    const __m512d a6 = _mm512_permutex2var_pd(r6, even, r7), a7 = _mm512_permutex2var_pd(r6, odd, r7);
    const __m512d b0 = _mm512_permutex2var_pd(a0, pairs_lo, a2), b1 = _mm512_permutex2var_pd(a1, pairs_lo, a3);
    const __m512d b2 = _mm512_permutex2var_pd(a0, pairs_hi, a2), b3 = _mm512_permutex2var_pd(a1, pairs_hi, a3);
    const __m512d b4 = _mm512_permutex2var_pd(a4, pairs_lo, a6), b5 = _mm512_permutex2var_pd(a5, pairs_lo, a7);
    const __m512d b6 = _mm512_permutex2var_pd(a4, pairs_hi, a6), b7 = _mm512_permutex2var_pd(a5, pairs_hi, a7);
    double* o = out + static_cast<std::size_t>(j) * 8;
    _mm512_storeu_pd(o, _mm512_permutex2var_pd(b0, half_lo, b4));
    _mm512_storeu_pd(o + 8, _mm512_permutex2var_pd(b1, half_lo, b5));
    _mm512_storeu_pd(o + 16, _mm512_permutex2var_pd(b2, half_lo, b6));
    _mm512_storeu_pd(o + 24, _mm512_permutex2var_pd(b3, half_lo, b7));
    _mm512_storeu_pd(o + 32, _mm512_permutex2var_pd(b0, half_hi, b4));
    _mm512_storeu_pd(o + 40, _mm512_permutex2var_pd(b1, half_hi, b5));
    _mm512_storeu_pd(o + 48, _mm512_permutex2var_pd(b2, half_hi, b6));
    _mm512_storeu_pd(o + 56, _mm512_permutex2var_pd(b3, half_hi, b7));
  }
}

// The same in generic vectors; GCC 12 tests their lanes one at a time,
// hence the AVX-512 copy above.
KORVI_OIL_CLONES
void sector_weights_plain(double cdy, double sdy, double cx, double cy, double a, double b, std::int32_t dx0,
                          std::int32_t p, std::int32_t n, double* out) {
  const SectorLanes step = {0, 1, 2, 3, 4, 5, 6, 7};
  const SectorLanes zero = {}, one = zero + 1, tiny = zero + 1e-12;
  const double ia = 1 / a, ib = 1 / b;
  for (std::int32_t j = 0; j < n; j += 8) {
    const SectorLanes dx = static_cast<double>(dx0 + j * p) + step * static_cast<double>(p);
    const SectorLanes u = (cdy - cy * dx) * ia, w = (cx * dx + sdy) * ib;
    const SectorLanes uu = u * u, ww = w * w;
    const SectorLanes d2 = uu + ww;
    // Outside the ellipse every weight is 0.
    const SectorLanes rho = d2 <= one ? (1 - d2) * (1 - d2) : zero;
    const SectorLanes inv = one / (d2 < tiny ? one : d2);
    // cos 2phi against the first axis and against the diagonal; the third and
    // fourth axes are the negatives of these, so each sample weighs on one
    // axis of each pair.
    const SectorLanes c0 = (uu - ww) * inv, c1 = (u + u) * w * inv;
    const SectorLanes wa = rho * (c0 * c0), wb = rho * (c1 * c1);
    const SectorLanes s = u + w, t = w - u;
    // The centre feeds sector 0 alone, with its radial weight.
    const SectorLanes r0 = d2 < tiny ? rho : ((c0 > zero) & (u > zero) ? wa : zero);
    const SectorLanes r4 = d2 < tiny ? zero : ((c0 > zero) & ~(u > zero) ? wa : zero);
    const SectorLanes r2 = d2 < tiny ? zero : ((c0 < zero) & (w > zero) ? wa : zero);
    const SectorLanes r6 = d2 < tiny ? zero : ((c0 < zero) & ~(w > zero) ? wa : zero);
    const SectorLanes r1 = d2 < tiny ? zero : ((c1 > zero) & (s > zero) ? wb : zero);
    const SectorLanes r5 = d2 < tiny ? zero : ((c1 > zero) & ~(s > zero) ? wb : zero);
    const SectorLanes r3 = d2 < tiny ? zero : ((c1 < zero) & (t > zero) ? wb : zero);
    const SectorLanes r7 = d2 < tiny ? zero : ((c1 < zero) & ~(t > zero) ? wb : zero);
    // Sectors by sample: an 8 x 8 transpose.
    const SectorLanes a0 = KORVI_SHUFFLE(r0, r1, 0, 8, 2, 10, 4, 12, 6, 14), a1 = KORVI_SHUFFLE(r0, r1, 1, 9, 3, 11, 5, 13, 7, 15);
    const SectorLanes a2 = KORVI_SHUFFLE(r2, r3, 0, 8, 2, 10, 4, 12, 6, 14), a3 = KORVI_SHUFFLE(r2, r3, 1, 9, 3, 11, 5, 13, 7, 15);
    const SectorLanes a4 = KORVI_SHUFFLE(r4, r5, 0, 8, 2, 10, 4, 12, 6, 14), a5 = KORVI_SHUFFLE(r4, r5, 1, 9, 3, 11, 5, 13, 7, 15);
    const SectorLanes a6 = KORVI_SHUFFLE(r6, r7, 0, 8, 2, 10, 4, 12, 6, 14), a7 = KORVI_SHUFFLE(r6, r7, 1, 9, 3, 11, 5, 13, 7, 15);
    const SectorLanes b0 = KORVI_SHUFFLE(a0, a2, 0, 1, 8, 9, 4, 5, 12, 13), b1 = KORVI_SHUFFLE(a1, a3, 0, 1, 8, 9, 4, 5, 12, 13);
    const SectorLanes b2 = KORVI_SHUFFLE(a0, a2, 2, 3, 10, 11, 6, 7, 14, 15), b3 = KORVI_SHUFFLE(a1, a3, 2, 3, 10, 11, 6, 7, 14, 15);
    const SectorLanes b4 = KORVI_SHUFFLE(a4, a6, 0, 1, 8, 9, 4, 5, 12, 13), b5 = KORVI_SHUFFLE(a5, a7, 0, 1, 8, 9, 4, 5, 12, 13);
    const SectorLanes b6 = KORVI_SHUFFLE(a4, a6, 2, 3, 10, 11, 6, 7, 14, 15), b7 = KORVI_SHUFFLE(a5, a7, 2, 3, 10, 11, 6, 7, 14, 15);
    const SectorLanes samples[8] = {KORVI_SHUFFLE(b0, b4, 0, 1, 2, 3, 8, 9, 10, 11), KORVI_SHUFFLE(b1, b5, 0, 1, 2, 3, 8, 9, 10, 11),
                                    KORVI_SHUFFLE(b2, b6, 0, 1, 2, 3, 8, 9, 10, 11), KORVI_SHUFFLE(b3, b7, 0, 1, 2, 3, 8, 9, 10, 11),
                                    KORVI_SHUFFLE(b0, b4, 4, 5, 6, 7, 12, 13, 14, 15), KORVI_SHUFFLE(b1, b5, 4, 5, 6, 7, 12, 13, 14, 15),
                                    KORVI_SHUFFLE(b2, b6, 4, 5, 6, 7, 12, 13, 14, 15), KORVI_SHUFFLE(b3, b7, 4, 5, 6, 7, 12, 13, 14, 15)};
    __builtin_memcpy(out + static_cast<std::size_t>(j) * 8, samples, sizeof samples);
  }
}

void sector_weights(double cdy, double sdy, double cx, double cy, double a, double b, std::int32_t dx0, std::int32_t p,
                    std::int32_t n, double* out) {
  static const bool wide = __builtin_cpu_supports("avx512f");
  if (wide)
    sector_weights_wide(cdy, sdy, cx, cy, a, b, dx0, p, n, out);
  else
    sector_weights_plain(cdy, sdy, cx, cy, a, b, dx0, p, n, out);
}

// The weighted sums of N planes over the rows made by kuwahara_pixel, in
// visiting order. A zero weight adds +0, which leaves every sum unchanged.
template <int N>
[[gnu::always_inline]] inline void sector_sums_of(const View8* src, const double* lut, const KuwaharaRow* rows,
                                                  std::int32_t nrows, const double* weights, std::int32_t x,
                                                  std::int32_t tx, std::int32_t p, std::int32_t last,
                                                  double* weight, double (*mean)[8], double (*square)[8]) {
  const std::int32_t cols = src[0].cols;
  SectorLanes wsum = {}, msum[N] = {}, qsum[N] = {};
  for (std::int32_t i = 0; i < nrows; ++i) {
    const KuwaharaRow& row = rows[i];
    if (row.j0 > row.j1) continue;
    const std::uint8_t* line[N];
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) line[k] = src[k].row(row.yy);
    const KuwaharaRow& g = rows[row.geometry];
    // Source columns step by p from the row's first; the weights run forward
    // on a made row and backward, sectors swapped, on a mirrored one.
    const double* wp = weights + g.offset;
    std::ptrdiff_t wstep = 8;
    if (row.geometry != i) {
      wp += static_cast<std::ptrdiff_t>(last - row.j0 - g.ga) * 8;
      wstep = -8;
    } else {
      wp += static_cast<std::ptrdiff_t>(row.j0 - g.ga) * 8;
    }
    const bool mirrored = wstep < 0;
    std::int32_t sx = x - tx + row.j0 * p;
    for (std::int32_t j = row.j0; j <= row.j1; ++j, sx += p, wp += wstep) {
      const std::int32_t xx = std::clamp(sx, 0, cols - 1);
      SectorLanes wt;
      __builtin_memcpy(&wt, wp, sizeof wt);
      if (mirrored) wt = KORVI_SHUFFLE(wt, wt, 4, 5, 6, 7, 0, 1, 2, 3);
      wsum += wt;
#pragma GCC unroll 8
      for (int k = 0; k < N; ++k) {
        const double v = lut[line[k][xx]];
        const SectorLanes t = wt * v;
        msum[k] += t;
        qsum[k] += t * v;
      }
    }
  }
  __builtin_memcpy(weight, &wsum, sizeof wsum);
  for (int k = 0; k < N; ++k) {
    __builtin_memcpy(mean[k], &msum[k], sizeof msum[k]);
    __builtin_memcpy(square[k], &qsum[k], sizeof qsum[k]);
  }
}

KORVI_OIL_CLONES
void sector_sums(const View8* src, std::int32_t count, const double* lut, const KuwaharaRow* rows, std::int32_t nrows,
                 const double* weights, std::int32_t x, std::int32_t tx, std::int32_t p, std::int32_t last,
                 double* weight, double (*mean)[8], double (*square)[8]) {
  switch (count) {
#define KORVI_OIL_SUMS(n) \
  case n:                 \
    return sector_sums_of<n>(src, lut, rows, nrows, weights, x, tx, p, last, weight, mean, square);
    KORVI_OIL_SUMS(1) KORVI_OIL_SUMS(2) KORVI_OIL_SUMS(3) KORVI_OIL_SUMS(4)
    KORVI_OIL_SUMS(5) KORVI_OIL_SUMS(6) KORVI_OIL_SUMS(7) KORVI_OIL_SUMS(8)
#undef KORVI_OIL_SUMS
    default:
      return;
  }
}

// Sample values by byte: interior pixels convert with the double 1/255,
// clamped ones with the frame's single-precision rule.
struct SampleTables {
  double interior[256], border[256];
  SampleTables() {
    for (int v = 0; v < 256; ++v) {
      interior[v] = v * (1.0 / 255);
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
  const double b1 = -cy / a, b2 = cx / b;
  const double qa = b1 * b1 + b2 * b2;
  const std::int32_t last = (2 * tx) / p;
  const std::int32_t nrows = (2 * ty) / p + 1;
  const bool symmetric = (2 * ty) % p == 0 && (2 * tx) % p == 0;
  scratch.rows.resize(static_cast<std::size_t>(nrows));
  KuwaharaRow* rw = scratch.rows.data();
  for (std::int32_t i = 0; i < nrows; ++i) {
    const std::int32_t dy = -ty + i * p;
    KuwaharaRow& row = rw[i];
    row.j0 = 0;
    row.j1 = -1;
    row.yy = interior ? y + dy : std::clamp(y + dy, 0, rows - 1);
    const double a1 = cx * dy / a, a2 = cy * dy / b;
    const double qb = a1 * b1 + a2 * b2, qc = a1 * a1 + a2 * a2 - 1;
    const double disc = qb * qb - qa * qc;
    if (disc < 0 && qa * qc - qb * qb > 1e-9 * qa) continue;  // the row misses the ellipse
    const double root = std::sqrt(std::max(disc, 0.0));
    const double lo = (-qb - root) / qa - p - 1, hi = (-qb + root) / qa + p + 1;
    row.j0 = std::max(0, static_cast<std::int32_t>(std::ceil((lo + tx) / p)));
    row.j1 = std::min(last, static_cast<std::int32_t>(std::floor((hi + tx) / p)));
  }
  // The rows whose weights are made: those above the centre (covering their
  // mirrors' columns too) and the centre row; without symmetry, all. The
  // centre sample, the only one that can take the centre rule, is its own
  // mirror and is always made directly.
  std::size_t need = 0;
  for (std::int32_t i = 0; i < nrows; ++i) {
    KuwaharaRow& row = rw[i];
    const std::int32_t m = nrows - 1 - i;
    if (symmetric && m < i) {
      row.geometry = m;
      continue;
    }
    row.geometry = i;
    std::int32_t ga = row.j0, gb = row.j1;
    if (symmetric && m > i && rw[m].j0 <= rw[m].j1) {
      const std::int32_t ma = last - rw[m].j1, mb = last - rw[m].j0;
      if (ga > gb) {
        ga = ma;
        gb = mb;
      } else {
        ga = std::min(ga, ma);
        gb = std::max(gb, mb);
      }
    }
    row.ga = ga;
    row.gb = gb;
    row.offset = need;
    if (ga <= gb) need += static_cast<std::size_t>(gb - ga + 8) / 8 * 64;
  }
  if (scratch.weights.size() < need) scratch.weights.resize(need);
  double* weights = scratch.weights.data();
  for (std::int32_t i = 0; i < nrows; ++i) {
    const KuwaharaRow& row = rw[i];
    if (row.geometry != i || row.ga > row.gb) continue;
    const std::int32_t dy = -ty + i * p;
    sector_weights(cx * dy, cy * dy, cx, cy, a, b, -tx + row.ga * p, p, row.gb - row.ga + 1, weights + row.offset);
  }

  double weight[8];
  double mean[kMaxJointPlanes][8];
  double square[kMaxJointPlanes][8];
  sector_sums(src, count, interior ? tables.interior : tables.border, rw, nrows, weights, x, tx, p, last, weight, mean,
              square);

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

  const SampleTables tables;
  parallel_bands({relief.top, relief.left, relief.bottom, relief.right}, 0, [&](const IRect& band) {
    double out[kMaxJointPlanes];
    KuwaharaScratch scratch;
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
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

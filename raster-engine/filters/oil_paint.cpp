#include "raster-engine/filters/oil_paint.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/oil_paint_stream.h"
#include "raster-engine/filters/oil_paint_tensor.h"
#include "raster-engine/filters/work_planes.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

constexpr const char* kName = "Oil Paint";
constexpr double kSqrtHalf = 0.70710678118654752440;

// The Kuwahara pass's loops, built for AVX-512, AVX2 and the baseline. The
// first two fuse the sums' multiply-adds, which the baseline cannot, so its
// sums may differ from theirs in the last bits. The sums' loop has an
// AVX-512 build of its own, which widens the copies' words by one permute,
// beside clones for AVX2 and the baseline, where that permute would be
// taken word by word.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define KORVI_OIL_CLONES [[gnu::target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")]]
#define KORVI_OIL_NARROW [[gnu::target_clones("arch=x86-64-v3", "default")]]
#define KORVI_OIL_WIDE 1
#else
#define KORVI_OIL_CLONES
#define KORVI_OIL_NARROW
#define KORVI_OIL_WIDE 0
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
  std::int32_t halves;  // q when it is a whole number up to 64, else 0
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
  s.halves = s.q == std::floor(s.q) && s.q <= 64 ? static_cast<std::int32_t>(s.q) : 0;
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

// The blurred tensor's planes, sample (0, 0) at source (top, left).
struct Tensor {
  PlaneF xx, xy, yy;
  std::int32_t top, left;
  // The gradient direction at source (y, x), clamped into the planes.
  void direction_at(std::int32_t y, std::int32_t x, double* cx, double* cy) const {
    const std::int32_t r = std::clamp(y - top, 0, xx.height - 1);
    const std::int32_t c = std::clamp(x - left, 0, xx.width - 1);
    const double e = xx.row(r)[c], f = xy.row(r)[c], g = yy.row(r)[c];
    gradient_direction(e, f, g, tensor_spread(e, f, g), cx, cy);
  }
};

// The Kuwahara pass reads its samples from copies of the source rows
// a block of pixels reaches, split by column phase so that the samples of a
// row, p apart in the source, lie side by side. Sixteen samples make one
// vector. A pixel's rows come in mirrored pairs (dy, -dy): a sample and its
// mirror through the centre have negated u and w, hence the same weights
// with each sector swapped for its opposite, so one set of weights serves
// both rows. Opposite sectors are kept as the sum and the difference of
// their sums: whichever of the two a sample feeds, it costs the pair one
// product per quantity. Each sample feeds two of the four pairs, and which
// two is fixed between the lines u = 0, w = 0, u = w and u = -w, so but on
// the AVX-512 build the mirrored rows' samples are laid out by class and
// each class's vectors are summed into its two pairs alone.
using oil::kLanes;
using oil::LaneBits;
using oil::Lanes;
using oil::load_lanes;
using oil::SampleStream;
using oil::SampleTile;
using oil::word_value;

// Columns of pixels that share one copy of their rows.
constexpr std::int32_t kBlockColumns = 64;
// The first sector of each pair of opposite sectors; the other is 4 on.
constexpr std::int32_t kFirstSector[4] = {0, 2, 1, 3};
// The totals take the pairs in this order to come out by sector.
static_assert(kFirstSector[kFirstSector[1]] == 1 && kFirstSector[kFirstSector[2]] == 2);

// One pixel's ellipse: its centre, half extents, gradient direction and
// reciprocal semi-axes.
struct Ellipse {
  std::int32_t y, x, ty, tx, p;
  double cx, cy, inv_a, inv_b;
};

// A pixel's sector sums: the weights, and per plane the weighted values and
// their squares.
struct SectorTotals {
  double weight[8];
  double mean[kMaxJointPlanes][8];
  double square[kMaxJointPlanes][8];
};

// The weights of sixteen samples at ellipse coordinates (u, w): `wa` what
// a sample gives the pair of the first axis or the second (sectors 0/4 or
// 2/6), `wb` that of the diagonals (1/5 or 3/7), `c0` and `c1` whose signs
// pick the pair of each. Nothing outside the ellipse, and nothing at the
// centre, which the caller adds.
struct AxisWeights {
  Lanes wa, wb, c0, c1;
};

[[gnu::always_inline]] inline void axis_weights(const Lanes& u, const Lanes& w, AxisWeights& out) {
  const Lanes zero = {}, one = zero + 1, tiny = zero + 1e-12f;
  const Lanes uu = u * u, ww = w * w;
  const Lanes d2 = uu + ww;
  const Lanes fall = one - d2;
  const Lanes rho = d2 <= one ? fall * fall : zero;
  const Lanes inv = one / (d2 < tiny ? one : d2);
  // cos 2phi against the first axis and against the diagonal.
  out.c0 = (uu - ww) * inv;
  out.c1 = (u + u) * w * inv;
  out.wa = rho * (out.c0 * out.c0);
  out.wb = rho * (out.c1 * out.c1);
}

// `weight` signed + when the sample goes to its pair's first sector, - to
// the other: where a pair has weight its axis is not zero, so the axis's
// sign bit decides.
[[gnu::always_inline]] inline void signed_by(Lanes& out, const Lanes& weight, const Lanes& axis) {
  const LaneBits sign = LaneBits{} + static_cast<std::int32_t>(0x80000000u);
  out = reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(weight) | (reinterpret_cast<LaneBits>(axis) & sign));
}

// A class's sixteen samples and their mirrors feed two pairs (see
// class_of): `w` what each gives them, `s` the same signed.
struct ClassWeights {
  Lanes w[2], s[2];
};

template <int Class>
[[gnu::always_inline]] inline void class_weights(const Lanes& u, const Lanes& w, ClassWeights& out) {
  AxisWeights a;
  axis_weights(u, w, a);
  out.w[0] = a.wa;
  out.w[1] = a.wb;
  signed_by(out.s[0], a.wa, Class & 1 ? w : u);
  signed_by(out.s[1], a.wb, Class & 2 ? w - u : u + w);
}

// The weights of sixteen samples of the row without a mirror, by pair of
// opposite sectors (0/4, 2/6, 1/5, 3/7), as ClassWeights.
struct ChunkWeights {
  Lanes w[4], s[4];
};

[[gnu::always_inline]] inline void chunk_weights(const Lanes& u, const Lanes& w, ChunkWeights& out) {
  const Lanes zero = {};
  AxisWeights a;
  axis_weights(u, w, a);
  // Each axis's weight goes to one pair of the two, the rest to the other
  // (exactly: wa - wa is 0, wa - 0 is wa).
  out.w[0] = a.c0 > zero ? a.wa : zero;
  out.w[1] = a.wa - out.w[0];
  out.w[2] = a.c1 > zero ? a.wb : zero;
  out.w[3] = a.wb - out.w[2];
  const Lanes axis[4] = {u, w, u + w, w - u};
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) signed_by(out.s[i], out.w[i], axis[i]);
}

// The lane sums of a pixel's weights.
struct WeightLanes {
  Lanes pair[4];                // mirrored rows: once for each sample and its mirror
  Lanes single[4], sign[4];     // a row without a mirror
};

// The lane sums of one plane's values and squares, by sector pair.
// By sector pair: the sums of values, their differences, the sums of
// squares, their differences.
struct PlaneLanes {
  Lanes v[16];
};

// The sums of sixteen samples: with Paired, the sums of samples and their
// mirrors in `sums` and their differences in `diffs`, else the samples
// alone in `sums`. The squares' sums come doubled: (s^2 + d^2) is twice the
// sum of the two squares, and a sample alone counts as its own mirror
// there; s d is the difference of the squares.
struct ValueLanes {
  Lanes sum, diff, square, square_diff;
};
template <bool Paired>
[[gnu::always_inline]] inline void value_lanes(const float* sums, const float* diffs, ValueLanes& out) {
  load_lanes(out.sum, sums);
  if (Paired)
    load_lanes(out.diff, diffs);
  else
    out.diff = out.sum;
  out.square = out.sum * out.sum + out.diff * out.diff;
  out.square_diff = out.sum * out.diff;
}

// Adds one pair's part of sixteen samples to its four sums.
[[gnu::always_inline]] inline void add_pair(const ValueLanes& x, const Lanes& w, const Lanes& s, Lanes& sum,
                                            Lanes& diff, Lanes& square, Lanes& square_diff) {
  sum += w * x.sum;
  diff += s * x.diff;
  square += w * x.square;
  square_diff += s * x.square_diff;
}

// The stream's lanes, as ellipse_sums_of holds them.
struct StreamLanes {
  const float *u, *w, *up, *down;
  std::size_t stride;
};

// The parts add_part takes besides the four classes': the row without a
// mirror, and mirrored rows whole, each sample feeding all four pairs,
// followed by that row from the next vector on.
constexpr int kLonePart = -1, kWholeRows = -2;

// Adds the stream's vectors [from, end) of a class's part, or of another
// part; with kWholeRows, the lone row's from `lone_from` on. The weights
// of many vectors at a time serve every plane in turn, whose sums stay in
// registers over them: each turn loads and stores a plane's sums, so the
// turns are few, while the weights (16 KB) still fit the first-level cache.
union PartWeights {
  ChunkWeights all[32];
  ClassWeights two[64];
};

template <int N, int Part>
[[gnu::always_inline]] inline void add_part(const StreamLanes& st, std::size_t from, std::size_t end,
                                            PartWeights& scratch, WeightLanes& weights, PlaneLanes* planes,
                                            std::size_t lone_from = 0) {
  constexpr bool all_pairs = Part < 0;
  if (Part == kLonePart) lone_from = from;
  typedef std::conditional_t<all_pairs, ChunkWeights, ClassWeights> Weights;
  constexpr std::size_t kChunks = sizeof(PartWeights) / sizeof(Weights);
  // A class's pairs, and their sums' places in PlaneLanes.
  constexpr int a = Part & 1, b = 2 + ((Part >> 1) & 1);
  constexpr int at[8] = {a, 4 + a, 8 + a, 12 + a, b, 4 + b, 8 + b, 12 + b};
  Weights* const cw = all_pairs ? reinterpret_cast<Weights*>(scratch.all) : reinterpret_cast<Weights*>(scratch.two);
  for (; from < end; from += kChunks * kLanes) {
    const std::size_t n = std::min(kChunks, (end - from) / kLanes);
    for (std::size_t c = 0; c < n; ++c) {
      const std::size_t at = from + c * kLanes;
      Lanes u, w;
      load_lanes(u, st.u + at);
      load_lanes(w, st.w + at);
      if constexpr (all_pairs) {
        const bool paired = at < lone_from;
        chunk_weights(u, w, cw[c]);
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
          if (paired) {
            weights.pair[i] += cw[c].w[i];
          } else {
            weights.single[i] += cw[c].w[i];
            weights.sign[i] += cw[c].s[i];
          }
        }
      } else {
        class_weights<Part>(u, w, cw[c]);
        weights.pair[a] += cw[c].w[0];
        weights.pair[b] += cw[c].w[1];
      }
    }
#pragma GCC unroll 1
    for (int k = 0; k < N; ++k) {
      const float* up = st.up + k * st.stride + from;
      const float* down = st.down + k * st.stride + from;
      if constexpr (all_pairs) {
        PlaneLanes sums = planes[k];
        for (std::size_t c = 0; c < n; ++c) {
          ValueLanes x;
          if (from + c * kLanes < lone_from)
            value_lanes<true>(up + c * kLanes, down + c * kLanes, x);
          else
            value_lanes<false>(up + c * kLanes, nullptr, x);
#pragma GCC unroll 4
          for (int i = 0; i < 4; ++i)
            add_pair(x, cw[c].w[i], cw[c].s[i], sums.v[i], sums.v[4 + i], sums.v[8 + i], sums.v[12 + i]);
        }
        planes[k] = sums;
      } else {
        Lanes sums[8];
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) sums[i] = planes[k].v[at[i]];
        for (std::size_t c = 0; c < n; ++c) {
          ValueLanes x;
          value_lanes<true>(up + c * kLanes, down + c * kLanes, x);
          add_pair(x, cw[c].w[0], cw[c].s[0], sums[0], sums[1], sums[2], sums[3]);
          add_pair(x, cw[c].w[1], cw[c].s[1], sums[4], sums[5], sums[6], sums[7]);
        }
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) planes[k].v[at[i]] = sums[i];
      }
    }
  }
}

// Four sectors' totals in double.
typedef double Quad __attribute__((vector_size(32)));
typedef float QuadF __attribute__((vector_size(16)));
[[gnu::always_inline]] inline void load_quad(Quad& q, const float* p) {
  QuadF f;
  __builtin_memcpy(&f, p, sizeof f);
  q = __builtin_convertvector(f, Quad);
}
[[gnu::always_inline]] inline void store_quad(double* p, const Quad& q) { __builtin_memcpy(p, &q, sizeof q); }

// The lane sums of sixteen vectors at once: each step adds the halves of
// two vectors side by side.
[[gnu::always_inline]] inline void lane_totals(const Lanes* v, float* out) {
#define KORVI_HALVES(a, b, lo, hi) (KORVI_SHUFFLE2(a, b, lo) + KORVI_SHUFFLE2(a, b, hi))
#define KORVI_L1 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23
#define KORVI_H1 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31
#define KORVI_L2 0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27
#define KORVI_H2 4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31
#define KORVI_L3 0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29
#define KORVI_H3 2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22, 23, 26, 27, 30, 31
#define KORVI_L4 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30
#define KORVI_H4 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31
  Lanes a[8], b[4], c[2];
  for (int i = 0; i < 8; ++i) a[i] = KORVI_HALVES(v[2 * i], v[2 * i + 1], KORVI_L1, KORVI_H1);
  for (int i = 0; i < 4; ++i) b[i] = KORVI_HALVES(a[2 * i], a[2 * i + 1], KORVI_L2, KORVI_H2);
  for (int i = 0; i < 2; ++i) c[i] = KORVI_HALVES(b[2 * i], b[2 * i + 1], KORVI_L3, KORVI_H3);
  const Lanes total = KORVI_HALVES(c[0], c[1], KORVI_L4, KORVI_H4);
  __builtin_memcpy(out, &total, sizeof total);
#undef KORVI_HALVES
#undef KORVI_L1
#undef KORVI_H1
#undef KORVI_L2
#undef KORVI_H2
#undef KORVI_L3
#undef KORVI_H3
#undef KORVI_L4
#undef KORVI_H4
}

// The sector sums of one pixel over its ellipse. d2 along a row of samples
// is a quadratic in dx; only the columns between its roots fall inside the
// ellipse, so the row is taken there alone, with a margin of 1/64 pixel:
// the float d2 of a sample the margin leaves out can reach 1 by rounding
// alone, where its weight (1 - d2)^2 is nothing. The roots need no more
// precision than that, so they multiply by reciprocals.
template <int N, bool Wide>
[[gnu::always_inline]] inline void ellipse_sums_of(const SampleTile& tile, const Ellipse& e, SampleStream& st,
                                                   SectorTotals& out) {
  const std::int32_t p = e.p, ty = e.ty, tx = e.tx;
  const double inv_p = 1.0 / p;
  const double b1 = -e.cy * e.inv_a, b2 = e.cx * e.inv_b;
  const double qa = b1 * b1 + b2 * b2, inv_qa = 1 / qa;
  const std::int32_t last = (2 * tx) / p;
  const std::int32_t nrows = (2 * ty) / p + 1;
  // With the grid symmetric, row i and row nrows - 1 - i are mirrors.
  const bool symmetric = (2 * ty) % p == 0 && (2 * tx) % p == 0;
  const std::int32_t paired = symmetric ? nrows / 2 : 0;
  const std::int32_t column = e.x - tx - tile.left;
  const std::int32_t phase = column % p, first = column / p;
  const auto fcx = static_cast<float>(e.cx), fcy = static_cast<float>(e.cy);
  const auto ia = static_cast<float>(e.inv_a), ib = static_cast<float>(e.inv_b);
  const auto fp = static_cast<float>(p);
  const std::size_t plane_words = tile.plane_words();
  const std::int32_t made = nrows - paired;
  // Each class's part fills from its start, the lone rows' after them.
  // The AVX-512 build takes the mirrored rows whole into one part: there a
  // vector's product is one instruction, and cutting the rows into runs
  // costs it more than the half of the products it saves.
  constexpr bool by_class = !Wide;
  constexpr int parts = by_class ? oil::kClasses : 1;
  st.reserve(static_cast<std::size_t>(paired) * static_cast<std::size_t>(last + 1),
             static_cast<std::size_t>(made - paired) * static_cast<std::size_t>(last + 1), parts, N);
  // The stream's buffers as locals: the stores through them could reach
  // the vectors' own pointers, which would otherwise be read again per row.
  float* const su = st.u.data();
  float* const sw = st.w.data();
  float* const sup = st.up.data();
  float* const sdown = st.down.data();
  const std::size_t stride = st.stride, part = st.part;
  if (st.span.size() < static_cast<std::size_t>(2 * made)) st.span.resize(static_cast<std::size_t>(2 * made));
  // Firsts, then lasts: the loop over the rows goes in vectors.
  std::int32_t* const span_lo = st.span.data();
  std::int32_t* const span_hi = span_lo + made;
  for (std::int32_t i = 0; i < made; ++i) {
    const double dy = -ty + i * p;
    const double a1 = e.cx * dy * e.inv_a, a2 = e.cy * dy * e.inv_b;
    const double qb = a1 * b1 + a2 * b2, qc = a1 * a1 + a2 * a2 - 1;
    const double disc = qb * qb - qa * qc;
    const bool miss = (disc < 0) & (qa * qc - qb * qb > 1e-9 * qa);  // the row misses the ellipse
    const double root = std::sqrt(std::max(disc, 0.0));
    const double lo = (-qb - root) * inv_qa - 0.015625, hi = (-qb + root) * inv_qa + 0.015625;
    const std::int32_t jlo = std::max(0, static_cast<std::int32_t>(std::ceil((lo + tx) * inv_p)));
    const std::int32_t jhi = std::min(last, static_cast<std::int32_t>(std::floor((hi + tx) * inv_p)));
    span_lo[i] = miss ? 1 : jlo;
    span_hi[i] = miss ? 0 : jhi;
  }
  // Rows of the copies lie `row_words` apart.
  const std::uint16_t* const centre = tile.line(0, e.y - tile.top, phase) + first;
  const std::ptrdiff_t row_words = tile.line(0, 1, 0) - tile.line(0, 0, 0);
  std::size_t fill[oil::kClasses + 1];
  for (int c = 0; c < parts; ++c) fill[c] = c * part;
  std::size_t& lone = fill[oil::kClasses];
  lone = parts * part;
  std::size_t lone_start = lone;
  oil::RowCuts cuts;
  if (by_class) cuts.prepare(e.cx, e.cy, e.inv_a, e.inv_b);
  for (std::int32_t i = 0; i < made; ++i) {
    // Whole rows: the lone row follows the mirrored ones from a new vector.
    if (!by_class && i == paired) lone = lone_start = st.close(fill[0]);
    const std::int32_t jlo = span_lo[i], jhi = span_hi[i];
    if (jlo > jhi) continue;
    const std::int32_t dy = -ty + i * p;
    const std::uint16_t* up = centre + dy * row_words;
    const auto fdy = static_cast<float>(dy);
    auto to = [&](int c) { return oil::StreamAt{su + fill[c], sw + fill[c], sup + fill[c], sdown + fill[c], stride}; };
    auto terms = [&](std::int32_t j) {
      return oil::RowTerms{static_cast<float>(-tx + j * p), fp, fcx * fdy, fcy * fdy, fcx, fcy, ia, ib};
    };
    if (i >= paired) {
      oil::append_run<N, Wide, false>(to(oil::kClasses), up + jlo, nullptr, plane_words, jhi - jlo + 1, terms(jlo));
      lone += static_cast<std::size_t>(jhi - jlo + 1);
      continue;
    }
    // The mirror of sample j lies at last - j on the lower row.
    const std::uint16_t* down = centre - dy * row_words + last;
    std::int32_t bounds[6] = {jlo, jhi + 1};
    int classes[5] = {0};
    const int runs = by_class ? cuts.runs(dy, jlo, jhi, tx, inv_p, bounds, classes) : 1;
    for (int r = 0; r < runs; ++r) {
      const std::int32_t j = bounds[r], count = bounds[r + 1] - j;
      oil::append_run<N, Wide, true>(to(classes[r]), up + j, down - j, plane_words, count, terms(j));
      fill[classes[r]] += static_cast<std::size_t>(count);
    }
  }

  // Cleared vector by vector: as one block the clearing would be a string
  // store, whose start costs more than these.
  WeightLanes weights;
  PlaneLanes planes[N];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) weights.pair[i] = weights.single[i] = weights.sign[i] = Lanes{};
#pragma GCC unroll 8
  for (int k = 0; k < N; ++k)
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) planes[k].v[i] = Lanes{};
  const StreamLanes lanes{su, sw, sup, sdown, stride};
  PartWeights scratch;
  if constexpr (by_class) {
    add_part<N, 0>(lanes, 0, st.close(fill[0]), scratch, weights, planes);
    add_part<N, 1>(lanes, part, st.close(fill[1]), scratch, weights, planes);
    add_part<N, 2>(lanes, 2 * part, st.close(fill[2]), scratch, weights, planes);
    add_part<N, 3>(lanes, 3 * part, st.close(fill[3]), scratch, weights, planes);
    add_part<N, kLonePart>(lanes, parts * part, st.close(lone), scratch, weights, planes);
  } else {
    if (paired == made) lone = lone_start = st.close(fill[0]);
    add_part<N, kWholeRows>(lanes, 0, st.close(lone), scratch, weights, planes, lone_start);
  }
  // The totals come out in sector order: each struct's pairs are taken
  // in the order of their first sectors (kFirstSector is its own inverse),
  // so the first sectors' values and their opposites' are worked four at
  // a time.
  const Lanes wlanes[16] = {weights.pair[0],   weights.pair[2],   weights.pair[1],   weights.pair[3],
                            weights.single[0], weights.single[2], weights.single[1], weights.single[3],
                            weights.sign[0],   weights.sign[2],   weights.sign[1],   weights.sign[3],
                            Lanes{},           Lanes{},           Lanes{},           Lanes{}};
  float wt[16], pt[kLanes];
  lane_totals(wlanes, wt);
  Quad ws, wo, wd;
  load_quad(ws, wt);
  load_quad(wo, wt + 4);
  load_quad(wd, wt + 8);
  ws = 2 * ws + wo;
  store_quad(out.weight, (ws + wd) / 2);
  store_quad(out.weight + 4, (ws - wd) / 2);
  for (int k = 0; k < N; ++k) {
    const Lanes* v = planes[k].v;
    const Lanes ordered[16] = {v[0], v[2], v[1], v[3], v[4],  v[6],  v[5],  v[7],
                               v[8], v[10], v[9], v[11], v[12], v[14], v[13], v[15]};
    lane_totals(ordered, pt);
    Quad vs, vd, qs, qd;
    load_quad(vs, pt);
    load_quad(vd, pt + 4);
    load_quad(qs, pt + 8);
    load_quad(qd, pt + 12);
    qs = 0.5 * qs;
    store_quad(out.mean[k], (vs + vd) / 2);
    store_quad(out.mean[k] + 4, (vs - vd) / 2);
    store_quad(out.square[k], (qs + qd) / 2);
    store_quad(out.square[k] + 4, (qs - qd) / 2);
  }
  // The centre sample goes to sector 0 alone, with the radial weight 1.
  if (ty % p == 0 && tx % p == 0) {
    const std::int32_t c = e.x - tile.left;
    out.weight[0] += 1;
    for (int k = 0; k < N; ++k) {
      const double v = word_value(tile.line(k, e.y - tile.top, c % p)[c / p]);
      out.mean[k][0] += v;
      out.square[k][0] += v * v;
    }
  }
}

#define KORVI_OIL_SUMS(wide)                                                                           \
  switch (tile.count) {                                                                                  \
    case 1: return ellipse_sums_of<1, wide>(tile, e, stream, out);                                       \
    case 2: return ellipse_sums_of<2, wide>(tile, e, stream, out);                                       \
    case 3: return ellipse_sums_of<3, wide>(tile, e, stream, out);                                       \
    case 4: return ellipse_sums_of<4, wide>(tile, e, stream, out);                                       \
    case 5: return ellipse_sums_of<5, wide>(tile, e, stream, out);                                       \
    case 6: return ellipse_sums_of<6, wide>(tile, e, stream, out);                                       \
    case 7: return ellipse_sums_of<7, wide>(tile, e, stream, out);                                       \
    case 8: return ellipse_sums_of<8, wide>(tile, e, stream, out);                                       \
    default: return;                                                                                     \
  }

KORVI_OIL_NARROW
void ellipse_sums_narrow(const SampleTile& tile, const Ellipse& e, SampleStream& stream, SectorTotals& out) {
  KORVI_OIL_SUMS(false)
}

#if KORVI_OIL_WIDE
[[gnu::target("arch=x86-64-v4")]] void ellipse_sums_wide(const SampleTile& tile, const Ellipse& e,
                                                           SampleStream& stream, SectorTotals& out) {
  KORVI_OIL_SUMS(true)
}
#endif
#undef KORVI_OIL_SUMS

void ellipse_sums(const SampleTile& tile, const Ellipse& e, SampleStream& stream, SectorTotals& out) {
#if KORVI_OIL_WIDE
  static const bool wide = __builtin_cpu_supports("x86-64-v4");
  if (wide) return ellipse_sums_wide(tile, e, stream, out);
#endif
  ellipse_sums_narrow(tile, e, stream, out);
}

// The copies of a block's rows, made when its first pixel needs them.
class BlockSamples {
 public:
  BlockSamples(const View8* src, std::int32_t count, std::int32_t p, std::int32_t margin)
      : src_(src), count_(count), p_(p), margin_(margin) {}

  std::int32_t margin() const { return margin_; }

  // The pixels of rows [top, bottom) and columns [left, right) come next.
  void place(std::int32_t top, std::int32_t bottom, std::int32_t left, std::int32_t right) {
    tile_.top = top - margin_;
    tile_.rows = bottom - top + 2 * margin_;
    // Room for a vector's run past either end of a row of samples, and for
    // the sixteen words more that the AVX-512 loads read.
    tile_.left = left - margin_ - kLanes * p_;
    tile_.elements = (right - left + 2 * (margin_ + kLanes * p_) + 2 * p_ + p_ - 1) / p_ + kLanes;
    ready_ = false;
  }
  const SampleTile& tile() {
    if (!ready_) tile_.fill(src_, count_, p_);
    ready_ = true;
    return tile_;
  }

 private:
  const View8* src_;
  std::int32_t count_, p_, margin_;
  SampleTile tile_;
  bool ready_ = false;
};

// The sectors' weighted means: acc[k] the sum over the sectors of each
// one's weight times its mean of plane k; returns the sum of the weights.
// The sums are of byte values, which `unit` turns into samples.
// The eight sectors are worked side by side, a sector without weight
// counting nothing.
KORVI_OIL_CLONES
double combine_sectors(const SectorTotals& sums, std::int32_t count, const OilShape& s, double unit, double* acc) {
  double per[8], variance[8], omega[8];
  for (int sc = 0; sc < 8; ++sc) {
    per[sc] = sums.weight[sc] > 1e-12 ? 1 / sums.weight[sc] : 0;
    variance[sc] = 0;
  }
  for (std::int32_t k = 0; k < count; ++k)
    for (int sc = 0; sc < 8; ++sc) {
      const double m = sums.mean[k][sc] * per[sc];
      variance[sc] += std::max(sums.square[k][sc] * per[sc] - m * m, 0.0);
    }
  const double to_variance = 65025 * unit * unit / 255;
  for (int sc = 0; sc < 8; ++sc) variance[sc] = variance[sc] * to_variance;
  // v^(q/2); a whole q (the default Cleanliness gives 9) multiplies
  // instead of calling pow.
  double power[8];
  if (s.halves == 0) {
    for (int sc = 0; sc < 8; ++sc) power[sc] = std::pow(variance[sc], s.q / 2);
  } else {
    for (int sc = 0; sc < 8; ++sc) power[sc] = s.halves % 2 ? std::sqrt(variance[sc]) : 1;
    for (std::int32_t n = s.halves / 2; n > 0; n >>= 1) {
      if (n & 1)
        for (int sc = 0; sc < 8; ++sc) power[sc] *= variance[sc];
      for (int sc = 0; sc < 8; ++sc) variance[sc] *= variance[sc];
    }
  }
  double total = 0;
  for (int sc = 0; sc < 8; ++sc) {
    omega[sc] = per[sc] > 0 ? 1 / (1 + power[sc]) : 0;
    total += omega[sc];
  }
  for (std::int32_t k = 0; k < count; ++k) {
    double a = 0;
    for (int sc = 0; sc < 8; ++sc) a += omega[sc] * (sums.mean[k][sc] * per[sc]);
    acc[k] = a * unit;
  }
  return total;
}

// The eight-sector Kuwahara value of the pixel at source (y, x), one value
// per plane into `out`.
void kuwahara_pixel(const View8* src, std::int32_t count, const OilShape& s, const Tensor& t, BlockSamples& samples,
                    SampleStream& stream, std::int32_t y, std::int32_t x, double* out) {
  const std::int32_t rows = src[0].rows, cols = src[0].cols;
  const std::int32_t tr = y - t.top, tc = x - t.left;
  const double e = t.xx.row(tr)[tc], f = t.xy.row(tr)[tc], g = t.yy.row(tr)[tc];
  const double d = tensor_spread(e, f, g);
  const double anis = e + g > 1e-12 ? d / (e + g) : 0;
  double cx = 1, cy = 0;
  gradient_direction(e, f, g, d, &cx, &cy);
  const double a = s.r * (s.alpha + anis) / s.alpha;
  const double b = s.r * s.alpha / (s.alpha + anis);
  // The anisotropy stays within 1 but for rounding; the copies' margin
  // covers one more pixel than its ellipse can reach.
  const std::int32_t reach = samples.margin();
  const auto ty = std::min(reach, static_cast<std::int32_t>(std::ceil(std::sqrt(a * a * cx * cx + b * b * cy * cy))));
  const auto tx = std::min(reach, static_cast<std::int32_t>(std::ceil(std::sqrt(a * a * cy * cy + b * b * cx * cx))));
  const bool interior = y >= ty && y + ty < rows && x >= tx && x + tx < cols;

  SectorTotals sums;
  ellipse_sums(samples.tile(), {y, x, ty, tx, s.p, cx, cy, 1 / a, 1 / b}, stream, sums);

  // Interior samples are bytes times the double 1/255, clamped ones the
  // frame's single-precision samples.
  const double unit = interior ? 1.0 / 255 : static_cast<double>(stylize_sample(1));
  double acc[kMaxJointPlanes];
  const double total = combine_sectors(sums, count, s, unit, acc);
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

  // The pass costs seconds and its pixels do not cost alike (border rows
  // clamp, busy areas stretch the ellipses), so it is cut into short bands
  // of one block of columns each, which the workers claim one at a time:
  // none is left alone with a long piece at the end. The blurred tensor is
  // made for a stripe of bands at a time; the relief's bristles read it
  // again later, so with them every stripe's rows are kept.
  const std::int32_t margin = static_cast<std::int32_t>(std::ceil(s.r * (s.alpha + 1) / s.alpha)) + 1;
  const std::int32_t relief_rows = relief.height();
  const std::int32_t blocks = (relief.width() + kBlockColumns - 1) / kBlockColumns;
  const std::int32_t band_rows = std::clamp(
      static_cast<std::int32_t>(std::int64_t{relief_rows} * blocks / (8 * std::max(1, platform::band_budget()))), 1, 64);
  // Enough bands that the blur's reach above and below is a small part.
  const std::int32_t stripe_rows = band_rows * std::max(4, 8 * gauss_radius(s.sigma_t) / band_rows);
  const bool bristles = shine && s.beta > 0;
  OilTensorStripes stripes;
  if (!stripes.prepare(src, count, work, relief, s.sigma_t, stripe_rows, bristles, error, kName)) return false;
  // Each round paints stripe n while it makes stripe n + 1's tensor: first
  // the horizontal pass, claimed first, then the Kuwahara blocks, then the
  // vertical pass, which waits for the horizontal one to be done (claimed
  // in order, it rarely has to). Round -1 only makes stripe 0.
  constexpr std::int32_t kAcrossRows = 4, kDownRows = 4;
  for (std::int32_t n = -1; n < stripes.stripes(); ++n) {
    const std::int32_t next = n + 1 < stripes.stripes() ? n + 1 : -1;
    const std::int32_t across_items = next < 0 ? 0 : (stripes.across_rows(next) + kAcrossRows - 1) / kAcrossRows;
    const std::int32_t down_rows = next < 0 ? 0 : stripes.stripe_bottom(next) - stripes.stripe_top(next);
    const std::int32_t down_items = (down_rows + kDownRows - 1) / kDownRows;
    const std::int32_t stripe = n < 0 ? 0 : stripes.stripe_top(n), stripe_end = n < 0 ? 0 : stripes.stripe_bottom(n);
    const std::int32_t paint_items = n < 0 ? 0 : (stripe_end - stripe + band_rows - 1) / band_rows * blocks;
    const Tensor tensor{n < 0 ? PlaneF{} : stripes.xx(n), n < 0 ? PlaneF{} : stripes.xy(n),
                        n < 0 ? PlaneF{} : stripes.yy(n), n < 0 ? 0 : stripes.origin_top(n), relief.left};
    std::atomic<std::int32_t> across_done{0};
    const std::int32_t items = across_items + paint_items + down_items;
    platform::parallel_bands(items, platform::bands_of_length(items, 1), [&](int first, int last) {
      double out[kMaxJointPlanes];
      BlockSamples samples(src, count, s.p, margin);
      SampleStream stream;
      for (int item = first; item < last; ++item) {
        if (item < across_items) {
          const std::int32_t row = item * kAcrossRows, end = std::min(row + kAcrossRows, stripes.across_rows(next));
          for (std::int32_t i = row; i < end; ++i) stripes.across(next, i);
          across_done.fetch_add(1, std::memory_order_release);
          continue;
        }
        if (item >= across_items + paint_items) {
          while (across_done.load(std::memory_order_acquire) < across_items) std::this_thread::yield();
          const std::int32_t row = (item - across_items - paint_items) * kDownRows;
          for (std::int32_t i = row; i < std::min(row + kDownRows, down_rows); ++i) stripes.down(next, i);
          continue;
        }
        const std::int32_t piece = item - across_items;
        const std::int32_t top = stripe + piece / blocks * band_rows;
        const std::int32_t bottom = std::min(top + band_rows, stripe_end);
        const std::int32_t left = relief.left + piece % blocks * kBlockColumns;
        const std::int32_t right = std::min(left + kBlockColumns, relief.right);
        samples.place(top, bottom, left, right);
        // Pixels p apart read the same copies of the rows, one element on, so
        // a row's pixels go by column phase: the copies just read are still
        // in the cache.
        for (std::int32_t y = top; y < bottom; ++y)
          for (std::int32_t phase = 0; phase < s.p; ++phase)
            for (std::int32_t x = left + phase; x < right; x += s.p) {
              kuwahara_pixel(src, count, s, tensor, samples, stream, y, x, out);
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
  }
  if (!shine) return true;

  // The painted surface's height, streaked along the strokes.
  const Tensor kept{stripes.xx(0), stripes.xy(0), stripes.yy(0), stripes.origin_top(0), relief.left};
  const double stroke = std::max(s.r, 2.0);
  const std::int32_t rw = relief.width(), rh = relief.height();
  parallel_bands({0, 0, rh, rw}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      for (std::int32_t j = 0; j < rw; ++j) {
        double hgt = relief_luminance(planes, count, space, i, j);
        if (s.beta > 0) {
          const double col = relief.left + j, row = relief.top + i;
          double cx = 1, cy = 0;
          kept.direction_at(relief.top + i, relief.left + j, &cx, &cy);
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

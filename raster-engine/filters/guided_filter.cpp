/*
 * Smooths a plane by fitting, around each pixel, a linear function of a guide, so edges in the
 * guide survive. Both filters take box means of the guide, the input and their products, solve for
 * the coefficients per grid cell, average those coefficients and apply them to the full-resolution
 * guide. With subsampling, the statistics run on a reduced grid and only the averaged coefficients
 * are enlarged. Working planes are reused between stages, so the order of the box means matters.
 * The destination is written only in the last pass, after every step that can fail.
 */
#include "raster-engine/filters/guided_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/float_planes.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// Destination (x, y) = the double mean of the source block s*x .. s*x+s-1,
// s*y .. s*y+s-1 clipped to the source; 0 for a block outside it.
void downsample_area(const ConstPlaneF& source, const PlaneF& destination, int s, int threads) {
  platform::parallel_bands(destination.height, 4, threads, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::int32_t y0 = y * s, y1 = std::min(source.height, y0 + s);
      float* out = destination.row(y);
      for (std::int32_t x = 0; x < destination.width; ++x) {
        const std::int32_t x0 = x * s, x1 = std::min(source.width, x0 + s);
        // Summing in double keeps small samples from being lost in a large block's float total.
        double sum = 0;
        std::int64_t n = 0;
        for (std::int32_t sy = y0; sy < y1; ++sy) {
          const float* in = source.row(sy);
          for (std::int32_t sx = x0; sx < x1; ++sx) sum += in[sx];
          // Counting the samples really read makes clipped blocks true means: with width 10 and s
          // = 4, the third cell covers columns 8 and 9 and adds 2 per row, not 4.
          n += std::max(0, x1 - x0);
        }
        out[x] = n > 0 ? static_cast<float>(sum / static_cast<double>(n)) : 0.0f;
      }
    }
  });
}

// Where a destination index samples a source axis of n samples at factor s.
struct Tap {
  // The sampled value is v[i0] + (v[i1] - v[i0]) * f, so f = 0 gives i0 alone and f = 1 gives i1.
  std::int32_t i0 = 0, i1 = 0;
  double f = 0;
};

// Aligns pixel centres rather than corners, which keeps the enlarged plane from shifting. With s =
// 4, index 5 maps to 5.5 / 4 - 0.5 = 0.875, that is samples 0 and 1 with f = 0.875.
Tap tap_for(std::int32_t d, int s, std::int32_t n) {
  const double c = (d + 0.5) / s - 0.5;
  const double i = std::floor(c);
  // The first few indices fall before the first centre (index 0 at s = 4 maps to -0.375) and
  // repeat the first sample instead of extrapolating.
  if (i < 0) return {0, 0, 0.0};
  // Past the last centre the last sample is repeated, through f = 1, so i1 stays inside the axis.
  // An axis of one sample has no neighbour and uses index 0 twice.
  if (i >= n - 1) return n == 1 ? Tap{0, 0, 0.0} : Tap{n - 2, n - 1, 1.0};
  const auto k = static_cast<std::int32_t>(i);
  return {k, k + 1, c - i};
}

// Bilinear enlargement by s: along x on both rows, then along y, in double.
void upsample_bilinear(const ConstPlaneF& source, const PlaneF& destination, int s, int threads) {
  // Column taps are the same for every row, so they are worked out once, before the bands start,
  // and only read by them.
  std::vector<Tap> columns(static_cast<std::size_t>(destination.width));
  for (std::int32_t x = 0; x < destination.width; ++x) columns[static_cast<std::size_t>(x)] = tap_for(x, s, source.width);
  platform::parallel_bands(destination.height, 4, threads, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const Tap ty = tap_for(y, s, source.height);
      const float* a = source.row(ty.i0);
      const float* b = source.row(ty.i1);
      float* out = destination.row(y);
      for (std::int32_t x = 0; x < destination.width; ++x) {
        const Tap& tx = columns[static_cast<std::size_t>(x)];
        const double top = a[tx.i0] + (static_cast<double>(a[tx.i1]) - a[tx.i0]) * tx.f;
        const double bottom = b[tx.i0] + (static_cast<double>(b[tx.i1]) - b[tx.i0]) * tx.f;
        out[x] = static_cast<float>(top + (bottom - top) * ty.f);
      }
    }
  });
}

// Copies row by row, as the two planes may have different strides; the target must be at least as
// large as the source.
void copy_float_rows(const ConstPlaneF& from, const PlaneF& to) {
  for (std::int32_t y = 0; y < from.height; ++y) std::memcpy(to.row(y), from.row(y), sizeof(float) * from.width);
}

// scratch = a * b, a float product, on the calling thread.
void product(const ConstPlaneF& a, const ConstPlaneF& b, const PlaneF& out) {
  for (std::int32_t y = 0; y < out.height; ++y) {
    const float* pa = a.row(y);
    const float* pb = b.row(y);
    float* o = out.row(y);
    for (std::int32_t x = 0; x < out.width; ++x) o[x] = pa[x] * pb[x];
  }
}

KORVI_VECTOR_CLONES
void fused_row(const float* a, const float* guide, const float* b, std::int32_t n, float* out) {
  // The fused multiply-add rounds once, after the addition, so replacing it with a separate
  // product and sum can change the low bits of the output.
  for (std::int32_t x = 0; x < n; ++x) out[x] = std::fma(a[x], guide[x], b[x]);
}

// The low-resolution grid of a run.
struct Grid {
  // s is the factor actually used, which can be smaller than the requested one; radius is counted
  // in grid cells, not in full-resolution pixels.
  int s = 1;
  std::int32_t width = 0, height = 0;
  std::int32_t radius = 0;
};

// Sides round up so the last partial block keeps a cell. A 1002 x 600 plane with subsample 4 and
// radius 10 gives a 251 x 150 grid with radius 2.
Grid grid_for(const GuidedOptions& o, std::int32_t width, std::int32_t height) {
  Grid g;
  // Capping at the smaller side keeps a block from being larger than the plane along either axis.
  g.s = std::min({o.subsample, width, height});
  g.width = (width + g.s - 1) / g.s;
  g.height = (height + g.s - 1) / g.s;
  // On a subsampled grid the radius is at least 1, since integer division could bring it to 0 and
  // remove the smoothing. At full resolution a requested radius of 0 is kept.
  g.radius = g.s == 1 ? o.radius : std::max(1, o.radius / g.s);
  return g;
}

// `count` zero planes of the grid's size; false when one cannot be had.
template <std::size_t N>
bool allocate_all(std::array<OwnedPlaneF, N>& planes, std::size_t count, std::int32_t w, std::int32_t h) {
  // count may be below N: a run whose guide is also its input asks for only the first of two low
  // planes.
  for (std::size_t i = 0; i < count; ++i)
    if (!planes[i].allocate(w, h)) return false;
  return true;
}

}  // namespace

// Fits input ≈ a * guide + b in each window. Where the guide varies much more than eps, a follows
// the guide and the edge is kept; where it is flat, a goes to 0 and b to the local mean. A refusal
// or a failed allocation returns before the destination is touched.
bool guided_filter(const ConstPlaneF& guide, const ConstPlaneF& input, const GuidedOptions& options,
                   const PlaneF& destination, std::string* error) {
  if (!guide.valid() || !input.valid()) return refuse(error, "guided_filter: invalid guide or input plane");
  if (guide.width != input.width || guide.height != input.height)
    return refuse(error, "guided_filter: guide and input must have the same size");
  if (!destination.valid() || destination.width != input.width || destination.height != input.height)
    return refuse(error, "guided_filter: destination must have the input's size");
  if (options.radius < 0) return refuse(error, "guided_filter: negative radius");
  if (options.eps < 0) return refuse(error, "guided_filter: negative eps");
  if (options.subsample < 1) return refuse(error, "guided_filter: subsample must be >= 1");

  const int threads = options.threads;
  const Grid g = grid_for(options, input.width, input.height);
  // When guide and input are one plane, its mean and second moment serve for both, which saves two
  // box means and one reduction.
  const bool same = guide.data == input.data && guide.stride == input.stride;
  constexpr const char* kNoMemory = "guided_filter: could not allocate the working planes";

  // Low-resolution guide and input (the views themselves at full resolution).
  std::array<OwnedPlaneF, 2> low;
  ConstPlaneF I = guide, p = input;
  if (g.s > 1) {
    if (!allocate_all(low, same ? 1 : 2, g.width, g.height)) return refuse(error, kNoMemory);
    downsample_area(guide, low[0].plane, g.s, threads);
    I = low[0].plane;
    p = I;
    if (!same) {
      downsample_area(input, low[1].plane, g.s, threads);
      p = low[1].plane;
    }
  }
  // The names describe the first use only. Later kCorrIp holds a, kCorrI holds b, and kMeanI and
  // kMeanP receive their box means.
  enum { kMeanI, kMeanP, kCorrI, kCorrIp, kScratch, kCount };
  std::array<OwnedPlaneF, kCount> st;
  if (!allocate_all(st, kCount, g.width, g.height)) return refuse(error, kNoMemory);
  // All box means share this buffer, so they have to run one after another; the threads work
  // inside a single box mean.
  OwnedPlaneF across;  // the box means' horizontal pass, shared
  auto box = [&](const ConstPlaneF& from, int to) {
    return box_mean(from, g.radius, st[to].plane, threads, error, &across);
  };
  if (!box(I, kMeanI)) return false;
  // kScratch is overwritten by each product, so its box mean must be taken before the next product
  // is formed.
  product(I, I, st[kScratch].plane);
  if (!box(st[kScratch].plane, kCorrI)) return false;
  // Real copies are needed, not views of the same planes, because the coefficient pass writes a
  // and b into two separate planes and their means into two others.
  if (same) {
    copy_float_rows(st[kMeanI].plane, st[kMeanP].plane);
    copy_float_rows(st[kCorrI].plane, st[kCorrIp].plane);
  } else {
    if (!box(p, kMeanP)) return false;
    product(I, p, st[kScratch].plane);
    if (!box(st[kScratch].plane, kCorrIp)) return false;
  }

  const double eps = options.eps;
  platform::parallel_bands(g.height, 8, threads, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const float* mi = st[kMeanI].plane.row(y);
      const float* mp = st[kMeanP].plane.row(y);
      float* ci = st[kCorrI].plane.row(y);
      float* cip = st[kCorrIp].plane.row(y);
      for (std::int32_t x = 0; x < g.width; ++x) {
        const double m_i = mi[x], m_p = mp[x];
        const double var = ci[x] - m_i * m_i;
        // The variance is a difference of rounded float means and can come out slightly below 0 in
        // flat areas; the clamp keeps it from eating into eps.
        const double d = eps + std::max(var, 0.0);
        // With guide equal to input, variance 0.04 and eps 0.01 give a = 0.04 / 0.05 = 0.8 and b =
        // 0.2 times the mean. When eps and the variance are both 0, a = 0 avoids the division and
        // b becomes the mean.
        const double a = d > 0 ? (cip[x] - m_i * m_p) / d : 0.0;
        const double b = m_p - a * m_i;
        // Overwriting in place works because this pixel's ci and cip were read above and no other
        // pixel reads them.
        cip[x] = static_cast<float>(a);
        ci[x] = static_cast<float>(b);
      }
    }
  });
  // Each pixel lies in many windows with different fits; averaging a and b blends them. The old
  // means can be overwritten, since the coefficients already contain them.
  if (!box(st[kCorrIp].plane, kMeanI) || !box(st[kCorrI].plane, kMeanP)) return false;

  ConstPlaneF mean_a = st[kMeanI].plane, mean_b = st[kMeanP].plane;
  std::array<OwnedPlaneF, 2> full;
  if (g.s > 1) {
    // The low-resolution planes are no longer needed.
    low = {};
    if (!allocate_all(full, 2, input.width, input.height)) return refuse(error, kNoMemory);
    // Enlarging the coefficients instead of a small filtered image lets the detail of the
    // full-resolution guide reach the output.
    upsample_bilinear(mean_a, full[0].plane, g.s, threads);
    upsample_bilinear(mean_b, full[1].plane, g.s, threads);
    mean_a = full[0].plane;
    mean_b = full[1].plane;
  }
  // Each output sample depends on the guide sample at the same position alone, so the destination
  // may share the guide's plane. The input is not read here.
  platform::parallel_bands(input.height, 8, threads, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) fused_row(mean_a.row(y), guide.row(y), mean_b.row(y), input.width, destination.row(y));
  });
  return true;
}

// Same scheme with three guide channels: the slope becomes a vector, found per cell from a
// symmetric 3 x 3 system of channel covariances. Using all three keeps edges where colours differ
// but a single channel does not.
bool guided_filter_color(const ConstPlaneF* guides, const ConstPlaneF& input, const GuidedOptions& options,
                         const PlaneF& destination, std::string* error) {
  if (guides == nullptr) return refuse(error, "guided_filter_color: no guide");
  for (int k = 0; k < 3; ++k)
    if (!guides[k].valid() || guides[k].width != input.width || guides[k].height != input.height)
      return refuse(error, "guided_filter_color: the three guide planes must have the input's size");
  if (input.data == nullptr || input.stride < input.width)
    return refuse(error, "guided_filter_color: invalid input plane");
  if (!destination.valid() || destination.width != input.width || destination.height != input.height)
    return refuse(error, "guided_filter_color: destination must have the input's size");
  if (options.radius < 0 || options.eps < 0 || options.subsample < 1)
    return refuse(error, "guided_filter_color: invalid radius, eps or subsample");

  const int threads = options.threads;
  const Grid g = grid_for(options, input.width, input.height);
  constexpr const char* kNoMemory = "guided_filter_color: could not allocate the working planes";

  // Slots 0 to 2 hold the reduced guide channels and slot 3 the reduced input.
  std::array<OwnedPlaneF, 4> low;
  std::array<ConstPlaneF, 3> I = {guides[0], guides[1], guides[2]};
  ConstPlaneF p = input;
  if (g.s > 1) {
    if (!allocate_all(low, 4, g.width, g.height)) return refuse(error, kNoMemory);
    for (int k = 0; k < 3; ++k) {
      downsample_area(guides[k], low[static_cast<std::size_t>(k)].plane, g.s, threads);
      I[static_cast<std::size_t>(k)] = low[static_cast<std::size_t>(k)].plane;
    }
    downsample_area(input, low[3].plane, g.s, threads);
    p = low[3].plane;
  }
  // Three channel means, mean p, six second moments, three cross moments, a
  // scratch plane for products.
  enum { kMean0, kMean1, kMean2, kMeanP, k00, k01, k02, k11, k12, k22, kC0, kC1, kC2, kScratch, kCount };
  // The order must match k00 to k22 in the enum, because the loop below stores pair i at k00 + i.
  // Symmetry makes six products enough for nine matrix entries.
  constexpr int kPairs[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
  std::array<OwnedPlaneF, kCount> st;
  if (!allocate_all(st, kCount, g.width, g.height)) return refuse(error, kNoMemory);
  OwnedPlaneF across;  // the box means' horizontal pass, shared
  auto box = [&](const ConstPlaneF& from, int to) {
    return box_mean(from, g.radius, st[static_cast<std::size_t>(to)].plane, threads, error, &across);
  };
  // The offsets kMean0 + k, and kC0 + k further down, rely on consecutive enum values in channel
  // order.
  for (int k = 0; k < 3; ++k)
    if (!box(I[static_cast<std::size_t>(k)], kMean0 + k)) return false;
  if (!box(p, kMeanP)) return false;
  for (int i = 0; i < 6; ++i) {
    product(I[static_cast<std::size_t>(kPairs[i][0])], I[static_cast<std::size_t>(kPairs[i][1])], st[kScratch].plane);
    if (!box(st[kScratch].plane, k00 + i)) return false;
  }
  for (int k = 0; k < 3; ++k) {
    product(I[static_cast<std::size_t>(k)], p, st[kScratch].plane);
    if (!box(st[kScratch].plane, kC0 + k)) return false;
  }

  const double eps = options.eps;
  platform::parallel_bands(g.height, 4, threads, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      auto row = [&](int plane) { return st[static_cast<std::size_t>(plane)].plane.row(y); };
      float *m0 = row(kMean0), *m1 = row(kMean1), *m2 = row(kMean2), *mp = row(kMeanP);
      float *s00 = row(k00), *s01 = row(k01), *s02 = row(k02), *s11 = row(k11), *s12 = row(k12), *s22 = row(k22);
      float *c0 = row(kC0), *c1 = row(kC1), *c2 = row(kC2);
      for (std::int32_t x = 0; x < g.width; ++x) {
        const double u0 = m0[x], u1 = m1[x], u2 = m2[x], up = mp[x];
        // A mean of products minus the product of means is a covariance. eps goes on the diagonal
        // entries only, which damps the slopes and keeps the matrix away from singular.
        const double a = s00[x] - u0 * u0 + eps, b = s01[x] - u0 * u1, c = s02[x] - u0 * u2;
        const double d = s11[x] - u1 * u1 + eps, e = s12[x] - u1 * u2, f = s22[x] - u2 * u2 + eps;
        const double v0 = c0[x] - u0 * up, v1 = c1[x] - u1 * up, v2 = c2[x] - u2 * up;
        // Cofactors of the symmetric matrix [a b c; b d e; c e f].
        const double A = d * f - e * e, B = c * e - b * f, C = b * e - c * d;
        // Expands along the first row, reusing the cofactors A, B and C that also form the first
        // row of the inverse.
        const double det = a * A + b * B + c * C;
        double a0 = 0, a1 = 0, a2 = 0;
        // A determinant this near 0 would make the division meaningless, as with eps 0 and three
        // equal channels. The slopes then stay 0 and beta is the plain local mean of the input.
        if (std::abs(det) > 1e-24) {
          const double D = a * f - c * c, E = b * c - a * e, F = a * d - b * b;
          a0 = (A * v0 + B * v1 + C * v2) / det;
          a1 = (B * v0 + D * v1 + E * v2) / det;
          a2 = (C * v0 + E * v1 + F * v2) / det;
        }
        // Chosen so that the fitted plane passes through the window's means: at the mean guide
        // colour it returns the mean input.
        const double beta = up - a0 * u0 - a1 * u1 - a2 * u2;
        // The moment planes are reused for the slopes and the input mean for beta; this pixel's
        // statistics were already copied into locals.
        s00[x] = static_cast<float>(a0);
        s01[x] = static_cast<float>(a1);
        s02[x] = static_cast<float>(a2);
        mp[x] = static_cast<float>(beta);
      }
    }
  });
  // Coefficient means land in planes no longer needed.
  const int means[4] = {kMean0, kMean1, kMean2, k11};
  // Entry i here is averaged into means[i]. Beta sits in kMeanP, so its mean goes to k11, a moment
  // plane that is finished with, rather than onto its own source.
  const int coefficients[4] = {k00, k01, k02, kMeanP};
  for (int i = 0; i < 4; ++i)
    if (!box(st[static_cast<std::size_t>(coefficients[i])].plane, means[i])) return false;

  std::array<ConstPlaneF, 4> m;
  // The order is slope 0, slope 1, slope 2, beta, and the last pass relies on it.
  for (int i = 0; i < 4; ++i) m[static_cast<std::size_t>(i)] = st[static_cast<std::size_t>(means[i])].plane;
  std::array<OwnedPlaneF, 4> full;
  if (g.s > 1) {
    // Releasing the reduced planes before asking for four full-size ones lowers the peak memory
    // use.
    low = {};
    if (!allocate_all(full, 4, input.width, input.height)) return refuse(error, kNoMemory);
    for (std::size_t i = 0; i < 4; ++i) {
      upsample_bilinear(m[i], full[i].plane, g.s, threads);
      m[i] = full[i].plane;
    }
  }
  // All three guide samples at x are read before out[x] is written. The nesting of the fused
  // operations fixes the rounding order, so regrouping the terms can change the low bits.
  platform::parallel_bands(input.height, 8, threads, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const float *a0 = m[0].row(y), *a1 = m[1].row(y), *a2 = m[2].row(y), *b = m[3].row(y);
      const float *i0 = guides[0].row(y), *i1 = guides[1].row(y), *i2 = guides[2].row(y);
      float* out = destination.row(y);
      for (std::int32_t x = 0; x < input.width; ++x)
        out[x] = std::fma(a2[x], i2[x], std::fma(a0[x], i0[x], a1[x] * i1[x])) + b[x];
    }
  });
  return true;
}

}  // namespace photodoc::fast

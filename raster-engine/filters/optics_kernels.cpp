/*
 * Measures and merges images on float planes: the tilt of a horizon, the shift between two planes,
 * and the blend of several frames by local sharpness. Horizon search lets strong edges vote for
 * line angles, shift search finds the peak of a normalised cross-spectrum, and focus stacking
 * turns squared Laplacians into weights for a pyramid blend. A false return means bad input or a
 * failed step, with a message where the caller passed a string. The two estimators can also return
 * true without an answer, so their callers must check found as well.
 */
#include "raster-engine/filters/optics_kernels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "platform/worker_pool.h"
#include "raster-engine/filters/float_planes.h"
#include "raster-engine/filters/focus_stack_blend.h"
#include "raster-engine/filters/pyramid.h"
#include "raster-engine/kernels/fft_planes.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

constexpr double kOpticsPi = 3.14159265358979323846;
constexpr int kOpticsMinRows = 16;

// Returns false so that a check can report and leave in one statement; a null error is allowed.
bool optics_fail(std::string* error, const char* sentence) {
  if (error) *error = sentence;
  return false;
}

std::size_t cells_of(std::int32_t w, std::int32_t h) {
  // Both sides are widened before multiplying: 50000 x 50000 would overflow 32 bits.
  return static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

// Mean of each factor x factor block, source indices clamped to the plane.
void horizon_reduce(const ConstPlaneF& src, std::int32_t factor, std::int32_t w, std::int32_t h, float* out) {
  // Each band writes only its own output rows, so the bands need no locking.
  platform::parallel_for(0, h, [&](int first, int last) {
    const double inv = 1.0 / (static_cast<double>(factor) * factor);
    for (int y = first; y < last; ++y) {
      for (int x = 0; x < w; ++x) {
        double sum = 0;
        for (int j = 0; j < factor; ++j) {
          const float* row = src.row(std::min(y * factor + j, src.height - 1));
          for (int i = 0; i < factor; ++i) sum += row[std::min(x * factor + i, src.width - 1)];
        }
        out[static_cast<std::size_t>(y) * w + x] = static_cast<float>(sum * inv);
      }
    }
  }, kOpticsMinRows);
}

// Squared 4-neighbour Laplacian of row m (rows u above, d below), the
// columns edge-clamped; the inner columns skip the clamping to vectorise.
KORVI_VECTOR_CLONES
void sharpness_row(const float* u, const float* m, const float* d, int W, float* o) {
  // A single pixel of 1 among zeros scores 16 at itself and 1 at each of its four neighbours. The
  // inner loop repeats this formula without the clamps, so the two must be changed together.
  auto at = [&](int x) {
    const double L = 4.0 * m[x] - u[x] - d[x] - m[std::max(x - 1, 0)] - m[std::min(x + 1, W - 1)];
    return static_cast<float>(L * L);
  };
  o[0] = at(0);
  for (int x = 1; x < W - 1; ++x) {
    const double L = 4.0 * m[x] - u[x] - d[x] - m[x - 1] - m[x + 1];
    o[x] = static_cast<float>(L * L);
  }
  // In a plane one column wide, o[0] is already the last column.
  if (W > 1) o[W - 1] = at(W - 1);
}

}  // namespace

// Finds the tilt of the dominant near-vertical or near-horizontal lines. Edge pixels above a
// threshold vote, weighted by gradient magnitude, in one of two angle-by-distance tables. The
// angle whose votes gather in the fewest cells wins, and is then refined between bins. A flat
// plane, or one without usable edges, returns true without setting found.
bool estimate_horizon_angle(const ConstPlaneF& plane, const HorizonOptions& options, HorizonResult& result,
                            std::string* error) {
  result = HorizonResult{};
  if (!plane.valid()) return optics_fail(error, "estimate_horizon_angle: empty plane");
  if (plane.width < 8 || plane.height < 8)
    return optics_fail(error, "estimate_horizon_angle: the plane is smaller than 8 x 8 px");
  // The conditions are written as negated ranges so that a NaN is refused too.
  if (!(options.maxAngleDeg > 0 && options.maxAngleDeg <= 45))
    return optics_fail(error, "estimate_horizon_angle: maxAngleDeg must be in (0, 45]");
  if (!(options.stepDeg >= 0.01 && options.stepDeg <= 5))
    return optics_fail(error, "estimate_horizon_angle: stepDeg must be in [0.01, 5]");
  if (!(options.edgeQuantile >= 0 && options.edgeQuantile < 1))
    return optics_fail(error, "estimate_horizon_angle: edgeQuantile must be in [0, 1)");

  const double step = options.stepDeg;
  const auto I = static_cast<std::int64_t>(std::floor(options.maxAngleDeg / step + 0.5));
  const std::int64_t bins = 2 * I + 1;

  // Working plane.
  std::int32_t W = plane.width, H = plane.height;
  std::int32_t factor = 1;
  const std::int32_t longest = std::max(W, H);
  if (options.workSize >= 1 && options.workSize < longest) {
    // Rounded up so that the longer side does not exceed workSize: for 1000, a side of 4000 gives
    // 4 and 4001 gives 5. If either side would fall below 8 px, the plane keeps its full size:
    // 4000 x 20 at factor 4 would leave 5 rows.
    const std::int32_t B = (longest + options.workSize - 1) / options.workSize;
    if (plane.width / B >= 8 && plane.height / B >= 8) {
      factor = B;
      // The division drops a partial block at the far border, so at factor 2 a width of 1001 gives
      // 500.
      W = plane.width / B;
      H = plane.height / B;
    }
  }
  if (2 * I < 1) return optics_fail(error, "estimate_horizon_angle: the angle search has fewer than 3 bins");
  // A pixel's distance from a line through the origin stays below W + H in either sign, so 2 *
  // span + 1 cells of one pixel cover each case.
  const std::int64_t span = static_cast<std::int64_t>(W) + H;
  const std::int64_t rhoBins = 2 * span + 1;
  // 2^28 floats are 1 GB, and accV and accH each get a table of this size.
  if (bins * rhoBins > (std::int64_t{1} << 28))
    return optics_fail(error,
                       "estimate_horizon_angle: the accumulator would be larger than 1 GB (lower workSize or raise "
                       "stepDeg)");

  const std::size_t n = cells_of(W, H);
  std::unique_ptr<float[]> reduced;
  ConstPlaneF work = plane;
  std::unique_ptr<float[]> gx(new (std::nothrow) float[n]);
  std::unique_ptr<float[]> gy(new (std::nothrow) float[n]);
  std::unique_ptr<float[]> mag(new (std::nothrow) float[n]);
  std::vector<float> accV, accH;
  try {
    if (factor > 1) reduced.reset(new float[n]);
    accV.assign(static_cast<std::size_t>(bins * rhoBins), 0.0f);
    accH.assign(static_cast<std::size_t>(bins * rhoBins), 0.0f);
  } catch (const std::bad_alloc&) {
    return optics_fail(error, "estimate_horizon_angle: out of memory");
  }
  // These three were allocated without exceptions, so their failure shows only as a null pointer.
  if (!gx || !gy || !mag) return optics_fail(error, "estimate_horizon_angle: out of memory");
  result.factor = factor;
  if (factor > 1) {
    horizon_reduce(plane, factor, W, H, reduced.get());
    // The view points into reduced, which has to outlive the gradient pass.
    work = ConstPlaneF(reduced.get(), W, H, W);
  }

  // Scharr gradients, edge-clamped.
  platform::parallel_for(0, H, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const float* u = work.row(std::max(y - 1, 0));
      const float* m = work.row(y);
      const float* d = work.row(std::min(y + 1, H - 1));
      for (int x = 0; x < W; ++x) {
        const int l = std::max(x - 1, 0), r = std::min(x + 1, W - 1);
        // The weights are left unscaled, so a ramp of 1 per column gives 32. The threshold, the
        // angle and the confidence are all ratios, so this factor drops out of them; it does
        // remain in result.peak.
        const float hx = 3.0f * (u[r] + d[r]) + 10.0f * m[r] - 3.0f * (u[l] + d[l]) - 10.0f * m[l];
        const float hy = 3.0f * (d[l] + d[r]) + 10.0f * d[x] - 3.0f * (u[l] + u[r]) - 10.0f * u[x];
        const std::size_t i = static_cast<std::size_t>(y) * W + x;
        gx[i] = hx;
        gy[i] = hy;
        mag[i] = static_cast<float>(std::sqrt(static_cast<double>(hx) * hx + static_cast<double>(hy) * hy));
      }
    }
  }, kOpticsMinRows);
  float fmax = 0;
  for (std::size_t i = 0; i < n; ++i) fmax = std::max(fmax, mag[i]);
  // A plane without gradients has no horizon, which is not an error. The return also protects the
  // division by fmax below.
  if (!(fmax > 0)) return true;

  // Edge threshold from the magnitude histogram.
  std::vector<std::uint64_t> hist(1024, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const double b = std::floor(static_cast<double>(mag[i]) / fmax * 1023.0 + 0.5);
    hist[static_cast<std::size_t>(std::clamp(b, 0.0, 1023.0))] += 1;
  }
  // For a quantile of 0.9 and 10000 pixels, k is the first bin at which the running count reaches
  // 9000.
  const auto target = static_cast<std::uint64_t>(std::floor(options.edgeQuantile * static_cast<double>(n)));
  int k = 0;
  std::uint64_t running = 0;
  for (int b = 0; b < 1024; ++b) {
    running += hist[static_cast<std::size_t>(b)];
    if (running >= target) {
      k = b;
      break;
    }
  }
  // The floor of a thousandth of the maximum matters when k is 0, for example at quantile 0:
  // without it, pixels with no gradient would pass.
  const double threshold = std::max(static_cast<double>(fmax) * k / 1023.0, static_cast<double>(fmax) * 0.001);
  // The half-width of the voting window in bins, at least 1: 2 degrees in steps of 0.5 gives 4.
  const auto w = static_cast<std::int64_t>(std::max(1.0, std::floor(options.windowDeg / step + 0.5)));

  std::vector<double> sines(static_cast<std::size_t>(bins)), cosines(static_cast<std::size_t>(bins));
  for (std::int64_t t = 0; t < bins; ++t) {
    const double theta = step * static_cast<double>(t - I) * kOpticsPi / 180.0;
    sines[static_cast<std::size_t>(t)] = std::sin(theta);
    cosines[static_cast<std::size_t>(t)] = std::cos(theta);
  }
  // Edges slightly beyond the largest angle still vote, as their window can reach bins inside the
  // range.
  const double reach = options.maxAngleDeg + options.windowDeg;
  // Adds one edge pixel to each angle bin within w of its own direction, at the distance of the
  // line through it at that angle. Near-horizontal lines use the normal turned by 90 degrees, so
  // both tables share the same tilt bins. It returns false when clipping to the valid bins leaves
  // none.
  auto vote = [&](std::vector<float>& acc, double phi, int x, int y, float m, bool vertical) {
    const std::int64_t c = static_cast<std::int64_t>(std::floor(phi / step + 0.5)) + I;
    const std::int64_t lo = std::max<std::int64_t>(0, c - w), hi = std::min<std::int64_t>(2 * I, c + w);
    bool voted = false;
    for (std::int64_t t = lo; t <= hi; ++t) {
      const double s = sines[static_cast<std::size_t>(t)], co = cosines[static_cast<std::size_t>(t)];
      const double rho = vertical ? x * co + y * s : -x * s + y * co;
      const std::int64_t cell = std::clamp<std::int64_t>(span + static_cast<std::int64_t>(std::floor(rho + 0.5)), 0,
                                                         rhoBins - 1);
      acc[static_cast<std::size_t>(t * rhoBins + cell)] += m;
      voted = true;
    }
    return voted;
  };
  std::uint64_t votes = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * W + x;
      if (static_cast<double>(mag[i]) < threshold) continue;
      double phi = std::atan2(static_cast<double>(gy[i]), static_cast<double>(gx[i])) * 180.0 / kOpticsPi;
      // Opposite gradients describe the same line, so directions are folded into (-90, 90]: 170
      // becomes -10 and -100 becomes 80.
      if (phi <= -90) phi += 180;
      if (phi > 90) phi -= 180;
      bool voted = false;
      if (std::fabs(phi) <= reach) {
        voted = vote(accV, phi, x, y, mag[i], true);
      } else {
        // A horizontal edge has a gradient near 90 or -90, and its tilt is the difference from
        // that: 85 becomes -5 and -88 becomes 2. Edges within reach of the vertical case were
        // taken above, so no pixel votes in both tables.
        const double turned = phi > 0 ? phi - 90 : phi + 90;
        if (std::fabs(turned) <= reach) voted = vote(accH, turned, x, y, mag[i], false);
      }
      if (voted) ++votes;
    }
  }
  result.votes = votes;
  if (votes == 0) return true;

  // Squaring rewards votes that fall together: ten unit votes in one cell score 100, spread over
  // ten cells they score 10.
  std::vector<double> scoreV(static_cast<std::size_t>(bins), 0.0), scoreH(static_cast<std::size_t>(bins), 0.0);
  for (std::int64_t t = 0; t < bins; ++t) {
    double sv = 0, sh = 0;
    const float* av = accV.data() + t * rhoBins;
    const float* ah = accH.data() + t * rhoBins;
    for (std::int64_t r = 0; r < rhoBins; ++r) {
      sv += static_cast<double>(av[r]) * av[r];
      sh += static_cast<double>(ah[r]) * ah[r];
    }
    scoreV[static_cast<std::size_t>(t)] = sv;
    scoreH[static_cast<std::size_t>(t)] = sh;
  }
  auto best_of = [&](const std::vector<double>& s) {
    std::int64_t best = 0;
    // The strict comparison keeps the lowest angle on a tie.
    for (std::int64_t t = 1; t < bins; ++t)
      if (s[static_cast<std::size_t>(t)] > s[static_cast<std::size_t>(best)]) best = t;
    return best;
  };
  const std::int64_t bestV = best_of(scoreV), bestH = best_of(scoreH);
  const double topV = scoreV[static_cast<std::size_t>(bestV)], topH = scoreH[static_cast<std::size_t>(bestH)];
  if (topV + topH == 0) return true;
  const bool vertical = topV > topH;
  const std::vector<double>& win = vertical ? scoreV : scoreH;
  const std::vector<double>& lose = vertical ? scoreH : scoreV;
  const std::int64_t R = vertical ? bestV : bestH;
  const double S = win[static_cast<std::size_t>(R)];

  // A parabola through the peak and its two neighbours gives the fraction of a bin. Neighbours 6
  // and 8 around 10 give a curvature of -6 and u = 1/6, towards the larger one. A peak in the
  // first or last bin lacks a neighbour and stays unrefined.
  double u = 0;
  if (R > 0 && R < 2 * I) {
    const double a = win[static_cast<std::size_t>(R - 1)], b = win[static_cast<std::size_t>(R + 1)];
    const double curvature = a - 2 * S + b;
    if (curvature < 0) u = std::clamp((a - b) / (2 * curvature), -0.5, 0.5);
  }
  // The rival is the best score in the other orientation, or in the same one more than 2 * w bins
  // away. Nearer bins can share voters with the peak, since each vote spreads w bins to both
  // sides. A rival of 25 against a peak of 100 gives a confidence of 0.75.
  double rival = 0;
  for (std::int64_t t = 0; t < bins; ++t) {
    rival = std::max(rival, lose[static_cast<std::size_t>(t)]);
    if (std::llabs(t - R) > 2 * w) rival = std::max(rival, win[static_cast<std::size_t>(t)]);
  }
  result.found = 1;
  result.vertical = vertical ? 1 : 0;
  result.peak = S;
  result.confidence = S > 0 ? std::clamp(1.0 - rival / S, 0.0, 1.0) : 0.0;
  result.angleDeg = std::clamp((static_cast<double>(R - I) + u) * step, -options.maxAngleDeg, options.maxAngleDeg);
  return true;
}

// Places a peak between samples, from -0.5 to 0.5, positive towards the right. With a positive
// centre and neighbour it uses their share: centre 0.6 and right 0.3 give 0.3 / 0.9 = 0.33.
// Otherwise it fits a parabola, and gives 0 if the three values do not curve downwards.
double subpixel_peak_offset(double left, double centre, double right) {
  const double d = std::max(left, right);
  if (centre > 0 && d > 0) {
    const double offset = std::min(d / (centre + d), 0.5);
    return right >= left ? offset : -offset;
  }
  const double k = left - 2 * centre + right;
  if (k < 0) return std::clamp((left - right) * 0.5 / k, -0.5, 0.5);
  return 0;
}

// Finds the shift that carries the content of b onto a: a detail at column 12 in a and column 10
// in b gives dx = 2. Both spectra are multiplied and stripped of most of their magnitude, so that
// the inverse transform has a sharp peak at the shift. The ratio compares that peak with the best
// value away from it.
bool phase_correlate(const ConstPlaneF& a, const ConstPlaneF& b, const PhaseCorrOptions& options,
                     PhaseCorrResult& result, std::string* error) {
  result = PhaseCorrResult{};
  if (!a.valid() || !b.valid()) return optics_fail(error, "phase_correlate: empty plane");
  if (a.width != b.width || a.height != b.height)
    return optics_fail(error, "phase_correlate: the two planes have different sizes");
  const std::int32_t W = a.width, H = a.height;
  if (W < 4 || H < 4) return optics_fail(error, "phase_correlate: the planes are smaller than 4 x 4 px");

  std::vector<float> wx(static_cast<std::size_t>(W), 1.0f), wy(static_cast<std::size_t>(H), 1.0f);
  // The transform treats the planes as periodic, so opposite borders would meet in a false edge;
  // the window fades both to zero. W and H are at least 4, so the divisors are not zero.
  if (options.window) {
    for (int i = 0; i < W; ++i) wx[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kOpticsPi * i / (W - 1)));
    for (int j = 0; j < H; ++j) wy[j] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kOpticsPi * j / (H - 1)));
  }
  const std::size_t n = cells_of(W, H);
  // A real transform needs only W / 2 + 1 columns per row, which is 5 for a width of 8.
  const std::size_t half = static_cast<std::size_t>(H) * (static_cast<std::size_t>(W) / 2 + 1);
  std::vector<float> pa, pb, surface;
  std::vector<Complex> sa, sb;
  try {
    pa.resize(n);
    pb.resize(n);
    sa.resize(half);
    sb.resize(half);
  } catch (const std::bad_alloc&) {
    return optics_fail(error, "phase_correlate: out of memory");
  }
  auto prepare = [&](const ConstPlaneF& p, std::vector<float>& out) {
    double sum = 0;
    for (int y = 0; y < H; ++y) {
      const float* row = p.row(y);
      for (int x = 0; x < W; ++x) sum += row[x];
    }
    // The mean goes before the window is applied; otherwise it would leave the same hump in both
    // planes and favour a shift of zero.
    const double mean = sum / static_cast<double>(n);
    for (int y = 0; y < H; ++y) {
      const float* row = p.row(y);
      float* o = out.data() + static_cast<std::size_t>(y) * W;
      for (int x = 0; x < W; ++x) o[x] = static_cast<float>((row[x] - mean) * wx[x] * wy[y]);
    }
  };
  prepare(a, pa);
  prepare(b, pb);
  if (!fft2d_r2c(pa.data(), H, W, sa.data(), error) || !fft2d_r2c(pb.data(), H, W, sb.data(), error)) return false;
  double M = 0;
  for (std::size_t i = 0; i < half; ++i) {
    const std::complex<double> r = std::complex<double>(sa[i]) * std::conj(std::complex<double>(sb[i]));
    M = std::max(M, std::abs(r));
  }
  // Frequencies well above this floor come out near magnitude 1 and weaker ones are damped: one
  // exactly at the floor gets 0.5. DBL_MIN keeps all-zero spectra from dividing zero by zero.
  const double floor = std::max(M * std::max(options.eps, 0.0), DBL_MIN);
  for (std::size_t i = 0; i < half; ++i) {
    const std::complex<double> r = std::complex<double>(sa[i]) * std::conj(std::complex<double>(sb[i]));
    sa[i] = Complex(r / (std::abs(r) + floor));
  }
  // b's samples are no longer needed, so their memory is released before the inverse transform.
  // The result then overwrites pa.
  pb.clear();
  pb.shrink_to_fit();
  if (!fft2d_c2r_consuming(sa.data(), H, W, pa.data(), true, error)) return false;
  const std::vector<float>& c = pa;

  double s = options.maxShift;
  // Zero, negative and NaN limits all mean half the plane. That is also the largest useful limit,
  // because longer shifts wrap round to the other sign.
  if (!(s > 0)) s = 0.5;
  s = std::min(s, 0.5);
  const std::int32_t Lx = std::max(1, static_cast<std::int32_t>(s * W));
  const std::int32_t Ly = std::max(1, static_cast<std::int32_t>(s * H));
  // Indices past the middle are negative shifts: in a size of 8, index 5 means -3 while 4 stays 4.
  auto signed_of = [](int i, int size) { return i > size / 2 ? i - size : i; };
  int pr = -1, pc = -1;
  float best = -std::numeric_limits<float>::infinity();
  for (int r = 0; r < H; ++r) {
    if (std::abs(signed_of(r, H)) > Ly) continue;
    const float* row = c.data() + static_cast<std::size_t>(r) * W;
    for (int col = 0; col < W; ++col) {
      if (std::abs(signed_of(col, W)) > Lx) continue;
      if (pr < 0 || row[col] > best) {
        best = row[col];
        pr = r;
        pc = col;
      }
    }
  }
  if (pr < 0 || std::isnan(best) || best == -std::numeric_limits<float>::infinity())
    return optics_fail(error, "phase_correlate: no peak inside the allowed shift range");

  // Distance on the wrapped surface: in a size of 100, columns 99 and 1 are 2 apart.
  auto circular = [](int i, int j, int size) {
    const int d = std::abs(i - j);
    return std::min(d, size - d);
  };
  // The search covers the whole surface, including shifts beyond the limit, and skips only the 5 x
  // 5 block around the peak. A stronger peak outside the limit therefore brings the ratio below 1.
  double rival = 0;
  for (int r = 0; r < H; ++r) {
    const bool rowFar = circular(r, pr, H) > 2;
    const float* row = c.data() + static_cast<std::size_t>(r) * W;
    for (int col = 0; col < W; ++col)
      if (rowFar || circular(col, pc, W) > 2) rival = std::max(rival, static_cast<double>(row[col]));
  }
  double ox = 0, oy = 0;
  if (options.subpixel) {
    auto at = [&](int r, int col) { return static_cast<double>(c[static_cast<std::size_t>(r) * W + col]); };
    // Neighbours wrap as well, so a peak at column 0 has column W - 1 on its left.
    ox = subpixel_peak_offset(at(pr, (pc + W - 1) % W), best, at(pr, (pc + 1) % W));
    oy = subpixel_peak_offset(at((pr + H - 1) % H, pc), best, at((pr + 1) % H, pc));
  }
  result.found = 1;
  result.dx = signed_of(pc, W) + ox;
  result.dy = signed_of(pr, H) + oy;
  result.peak = best;
  // Without a positive rival the ratio is infinite for a positive peak and 0 otherwise.
  result.ratio = rival > 0 ? best / rival : (best > 0 ? std::numeric_limits<double>::infinity() : 0.0);
  return true;
}

// Rounds the shift to whole pixels, with halves going up: 2.5 becomes 3 and -2.5 becomes -2. A
// ratio below minRatio only clears found; the call still returns true and the shift stays in the
// result.
bool estimate_shift(const ConstPlaneF& a, const ConstPlaneF& b, const PhaseCorrOptions& options,
                    PhaseCorrResult& result, std::string* error, double minRatio) {
  if (!phase_correlate(a, b, options, result, error)) return false;
  result.dx = std::floor(result.dx + 0.5);
  result.dy = std::floor(result.dy + 0.5);
  if (minRatio > result.ratio) result.found = 0;
  return true;
}

// Writes the squared Laplacian of each pixel, then averages it over a box in place. A radius of 0
// leaves the raw values.
bool focus_sharpness(const ConstPlaneF& source, std::int32_t radius, const PlaneF& output, std::uint32_t threads,
                     std::string* error) {
  if (!source.valid() || !output.valid()) return optics_fail(error, "focus_sharpness: empty plane");
  if (source.width != output.width || source.height != output.height)
    return optics_fail(error, "focus_sharpness: the output plane has a different size");
  // Each output row depends on three source rows, so writing in place would spoil the input of
  // neighbouring rows.
  if (source.data == output.data) return optics_fail(error, "focus_sharpness: the output may not alias the input");
  if (radius < 0) return optics_fail(error, "focus_sharpness: the radius is negative");
  const std::int32_t W = source.width, H = source.height;
  platform::parallel_for(0, H, [&](int first, int last) {
    for (int y = first; y < last; ++y)
      sharpness_row(source.row(std::max(y - 1, 0)), source.row(y), source.row(std::min(y + 1, H - 1)), W,
                    output.row(y));
  }, kOpticsMinRows);
  if (radius == 0) return true;
  return box_mean(output, radius, output, static_cast<int>(threads), error);
}

// Gives each source a weight plane, normalised so that the weights at a pixel add up to 1 apart
// from rounding. All sharpness planes have to be finished before the division, which needs the sum
// over the sources.
bool focus_weights(const std::vector<ConstPlaneF>& sources, const FocusOptions& options,
                   std::vector<std::vector<float>>& weights, std::string* error) {
  if (sources.empty()) return optics_fail(error, "focus_weights: no source");
  for (const ConstPlaneF& s : sources)
    if (!s.valid()) return optics_fail(error, "focus_weights: empty source plane");
  const std::int32_t W = sources[0].width, H = sources[0].height;
  for (const ConstPlaneF& s : sources)
    if (s.width != W || s.height != H) return optics_fail(error, "focus_weights: the sources have different sizes");
  if (options.radius < 0) return optics_fail(error, "focus_weights: the sharpness radius is negative");
  if (!(options.contrast > 0)) return optics_fail(error, "focus_weights: contrast must be positive");
  const std::size_t n = cells_of(W, H);
  try {
    weights.assign(sources.size(), std::vector<float>());
    for (auto& w : weights) w.assign(n, 0.0f);
  } catch (const std::bad_alloc&) {
    weights.clear();
    return optics_fail(error, "focus_weights: out of memory");
  }
  for (std::size_t s = 0; s < sources.size(); ++s) {
    const PlaneF out{weights[s].data(), W, H, W};
    if (!focus_sharpness(sources[s], options.radius, out, options.threads, error)) return false;
    // The exponent sharpens the choice: sharpness 1 and 3 share as 0.25 and 0.75 at contrast 1,
    // but as 0.1 and 0.9 at contrast 2.
    if (options.contrast != 1) {
      float* w = weights[s].data();
      const double e = options.contrast;
      platform::parallel_for(0, H, [&](int first, int last) {
        for (std::size_t i = static_cast<std::size_t>(first) * W; i < static_cast<std::size_t>(last) * W; ++i)
          w[i] = static_cast<float>(std::pow(static_cast<double>(w[i]), e));
      }, kOpticsMinRows);
    }
  }
  platform::parallel_for(0, H, [&](int first, int last) {
    for (std::size_t i = static_cast<std::size_t>(first) * W; i < static_cast<std::size_t>(last) * W; ++i) {
      double sum = 0;
      // The small constant keeps the sum above zero where no source has detail; two flat sources
      // then get 0.5 each.
      for (const auto& w : weights) sum += static_cast<double>(w[i]) + 0.000001;
      for (auto& w : weights) w[i] = static_cast<float>((static_cast<double>(w[i]) + 0.000001) / sum);
    }
  }, kOpticsMinRows);
  return true;
}

// Blends one channel by multiplying each source's Laplacian levels by the Gaussian levels of its
// weights, summing over the sources and collapsing the result. The weights are used as given, so
// they have to add up to 1 per pixel already if brightness is to be kept.
bool focus_blend_channel(const std::vector<ConstPlaneF>& sources, const std::vector<ConstPlaneF>& weights,
                         const FocusOptions& options, const PlaneF& output, std::string* error) {
  if (sources.empty()) return optics_fail(error, "focus_blend_channel: no source");
  if (weights.size() != sources.size())
    return optics_fail(error, "focus_blend_channel: one weight plane per source is required");
  if (!output.valid()) return optics_fail(error, "focus_blend_channel: empty output plane");
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (!sources[i].valid() || !weights[i].valid()) return optics_fail(error, "focus_blend_channel: empty plane");
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i].width != output.width || sources[i].height != output.height ||
        weights[i].width != output.width || weights[i].height != output.height)
      return optics_fail(error, "focus_blend_channel: the planes have different sizes");
  }
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (sources[i].data == output.data || weights[i].data == output.data)
      return optics_fail(error, "focus_blend_channel: the output may not alias an input");
  const std::int32_t W = output.width, H = output.height;
  // A single source is copied as it is, without its weights.
  if (sources.size() == 1) {
    for (int y = 0; y < H; ++y) std::copy(sources[0].row(y), sources[0].row(y) + W, output.row(y));
    return true;
  }
  // Zero or less asks for 9 levels; the plane's size may then lower that, but not below 1.
  int levels = options.levels > 0 ? options.levels : 9;
  levels = std::max(1, std::min(levels, pyramid_level_count(W, H, 16)));
  const int threads = static_cast<int>(options.threads);
  Pyramid blend, lap, gauss;
  for (std::size_t s = 0; s < sources.size(); ++s) {
    if (!laplacian_pyramid(sources[s], levels, lap, threads, error)) return false;
    if (!gaussian_pyramid(weights[s], levels, gauss, threads, error)) return false;
    if (lap.levels.size() != gauss.levels.size())
      return optics_fail(error, "focus_blend_channel: the two pyramids disagree on the level count");
    // The first source sets the shape of the zeroed sum, and later ones must match its depth.
    // Since lap and gauss are reused, memory does not grow with the number of sources.
    if (s == 0) {
      blend.widths = lap.widths;
      blend.heights = lap.heights;
      try {
        blend.levels.clear();
        for (std::size_t k = 0; k < lap.levels.size(); ++k) blend.levels.emplace_back(lap.levels[k].size(), 0.0f);
      } catch (const std::bad_alloc&) {
        return optics_fail(error, "focus_blend_channel: out of memory");
      }
    } else if (lap.levels.size() != blend.levels.size()) {
      return optics_fail(error, "focus_blend_channel: the sources gave pyramids of different depths");
    }
    for (std::size_t k = 0; k < blend.levels.size(); ++k) {
      float* acc = blend.levels[k].data();
      const float* l = lap.levels[k].data();
      const float* g = gauss.levels[k].data();
      const int rows = blend.heights[k], cols = blend.widths[k];
      platform::parallel_for(0, rows, [&](int first, int last) {
        for (std::size_t i = static_cast<std::size_t>(first) * cols; i < static_cast<std::size_t>(last) * cols; ++i)
          acc[i] = std::fma(l[i], g[i], acc[i]);
      }, kOpticsMinRows);
    }
  }
  return collapse_pyramid(blend, output, threads, error);
}

// Blends a stack of grey frames through FocusStackBlend in two passes, copying one frame at a time
// into its input plane.
bool focus_stack_gray(const std::vector<ConstPlaneF>& sources, const FocusOptions& options, const PlaneF& output,
                      std::string* error) {
  if (sources.empty()) return optics_fail(error, "focus_stack_gray: no source");
  if (!output.valid()) return optics_fail(error, "focus_stack_gray: empty output plane");
  const std::int32_t W = output.width, H = output.height;
  for (const ConstPlaneF& s : sources) {
    if (!s.valid()) return optics_fail(error, "focus_stack_gray: empty source plane");
    if (s.width != W || s.height != H) return optics_fail(error, "focus_stack_gray: the planes have different sizes");
  }
  FocusStackBlend blend;
  if (!blend.begin(W, H, sources.size(), 1, options, error)) return false;
  auto load = [&](const ConstPlaneF& source) {
    const PlaneF input = blend.inputPlane();
    platform::parallel_for(0, H, [&](int first, int last) {
      for (int y = first; y < last; ++y) std::copy(source.row(y), source.row(y) + W, input.row(y));
    }, kOpticsMinRows);
  };
  // The sharpness of each frame is added before the first frame is weighed, so the sources are
  // gone through twice, in the same order.
  for (const ConstPlaneF& s : sources) {
    load(s);
    if (!blend.addSharpness(error)) return false;
  }
  for (const ConstPlaneF& s : sources) {
    load(s);
    if (!blend.weighFrame(error)) return false;
    // The frame is copied in again so that addChannel does not rely on the input plane surviving
    // weighFrame.
    load(s);
    if (!blend.addChannel(0, error)) return false;
  }
  return blend.finishChannel(0, output, error);
}

}  // namespace photodoc::fast

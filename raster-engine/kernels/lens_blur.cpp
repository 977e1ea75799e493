/*
 * Blurs an 8-bit plane with an iris-shaped kernel. Samples are first boosted through a 256-entry
 * table, then summed along each source row into a prefix table, while the iris is turned into left
 * and right spans for quarter-pixel radii. A pixel adds up one prefix difference per kernel row,
 * and a final step divides by the iris area, undoes the boost and adds grain. With a depth plane
 * the radius is chosen per pixel; without one, whole rows of sums are built at once. Both tables
 * must be complete before the output bands start, which then only read them.
 */
#include "raster-engine/kernels/lens_blur.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

// The largest boosted value is 16 * (255 + 255 * 4) = 20400, and 20400 * 105268 = 2147467200 still
// fits a signed 32-bit sum. Raising the boost's gain or scale means lowering this width.
constexpr std::int32_t kMaxWidth = 105268;  // keeps a row sum of boosted values below 2^31
constexpr std::int64_t kMaxPrefixEntries = 134217728;

// Anything not finite becomes the lower bound, so an infinite radius counts as 0 and not as the
// maximum.
double lens_limit(double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

// The iris's spans for every quarter-pixel radius q / 4: rows -m(q)..m(q),
// an empty row stored with left >= right.
struct SpanTable {
  std::vector<float> spans;  // left, right pairs
  // Counted in pairs, so readers multiply by 2 to index into spans.
  std::vector<std::size_t> start;
  std::vector<std::int32_t> half;
  std::vector<double> area;

  SpanTable(const LensBlurOptions& o, double radius) {
    // Rounding up leaves room for the nearest-quarter lookup: radius 15.2 gives 60.8, so the last
    // entry is 61, which is also where the lookup lands.
    const int last = static_cast<int>(std::ceil(4 * radius));
    for (int q = 0; q <= last; ++q) {
      const double rho = q / 4.0;
      const int m = static_cast<int>(std::ceil(rho));
      start.push_back(spans.size() / 2);
      half.push_back(m);
      double total = 0;
      for (int y = -m; y <= m; ++y) {
        double l = 0, h = 0;
        // Empty rows keep their slot, because readers advance one pair per row and would otherwise
        // pair spans with the wrong row.
        if (!iris_span(o, y, rho, &l, &h)) l = h = 0;
        spans.push_back(static_cast<float>(l));
        spans.push_back(static_cast<float>(h));
        // Widths are summed from the rounded floats, the same ends the blur reads, so the divisor
        // matches the summed spans.
        if (h > l) total += static_cast<double>(static_cast<float>(h)) - static_cast<float>(l);
      }
      area.push_back(total);
    }
  }
  int last() const { return static_cast<int>(half.size()) - 1; }
};

std::uint32_t grain_mix(std::uint32_t n) {
  n ^= n >> 15;
  n *= 0x85EBCA77u;
  n ^= n >> 13;
  n *= 0xC2B2AE3Du;
  return n;
}

// The grain of pixel (x, y), -1..1 uniform or a unit Gaussian.
double grain_at(std::int32_t x, std::int32_t y, std::uint32_t seed, bool gaussian) {
  const std::uint32_t h = static_cast<std::uint32_t>(x) * 0x27D4EB2Fu + static_cast<std::uint32_t>(y) * 0x85EBCA77u +
                          0xC2B2AE3Du;
  const std::uint32_t u = grain_mix(seed * 0x165667B1u + h);
  // The xor yields a 24-bit number, 0..16777215, which scales to -1 up to just below 1.
  double v = ((u >> 8) ^ (u >> 24)) * (1.0 / 8388608.0) - 1;
  if (!gaussian) return v;
  const std::uint32_t u2 = grain_mix(h + (seed ^ 0x9E3779B9u) * 0x165667B1u);
  const double w = ((u2 >> 8) ^ (u2 >> 24)) * (1.0 / 16777216.0);
  const double c = std::cos((v + 1) / 2 * 2 * std::numbers::pi);
  // Box-Muller: v supplies the angle and w the length. Below 1/4096 the length is held at sqrt(-2
  // ln(1/4096)) = 4.0787, which also keeps log away from 0.
  return w > 1.0 / 4096 ? c * std::sqrt(-2 * std::log(w)) : c * 4.078667960675236;
}

}  // namespace

int lens_blur_reach(const LensBlurOptions& o) {
  const double r = lens_limit(o.radius, 0, 100);
  return r > 0 ? static_cast<int>(std::ceil(r)) + 1 : 0;
}

int iris_blades(int shape) { return shape >= 1 && shape <= 6 ? shape + 2 : 0; }

// Distance from the focal value scales the radius: with radius 15, focal distance 100 and depth
// 185 it is 15 * 85 / 255 = 5. The result never exceeds the clamped radius, so a span table built
// for that radius covers every depth.
double depth_radius(const LensBlurOptions& o, int depth) {
  const double r = lens_limit(o.radius, 0, 100);
  if (depth < 0) return r;
  if (r == 0) return 0;
  const double e = (o.invert ? 255 - depth : depth) - lens_limit(o.focal_distance, 0, 255);
  return r * std::abs(e) / 255;
}

// Rounds to the nearest quarter: 2.3 gives floor(9.7) / 4 = 2.25. NaN fails the comparison and
// gives 0.
double quantize_radius(double r) { return r >= 0.5 ? std::floor(std::min(r, 100.0) * 4 + 0.5) / 4 : 0; }

// Intersects one kernel row with the iris. The circle's half chord h is found first; for a polygon
// the row starts wider than the shape and each side cuts it down, after which curvature moves the
// ends back toward the circle. The outputs are written only on success.
bool iris_span(const LensBlurOptions& o, int row, double rho, double* left, double* right) {
  if (!(rho > 0)) return false;
  const double y = row;
  const double h = std::abs(y) < rho ? std::sqrt(rho * rho - y * y) : 0;
  const int blades = iris_blades(o.shape);
  double lo = -h, hi = h;
  if (blades > 0) {
    // The distance from centre to side for a polygon whose corners lie on the circle of radius
    // rho, as a share of rho.
    const double a = std::cos(std::numbers::pi / blades);
    const double rotation = std::isfinite(o.rotation) ? o.rotation : 0;
    lo = -2 * rho;
    hi = 2 * rho;
    for (int k = 0; k < blades; ++k) {
      // theta is the direction of the side's outward normal; points inside satisfy x cos(theta) +
      // y sin(theta) <= rho * a.
      const double theta = rotation * std::numbers::pi / 180 + std::numbers::pi + (2 * k + 1) * std::numbers::pi / blades;
      const double n = std::cos(theta), v = rho * a - y * std::sin(theta);
      // A normal pointing right limits the right end, one pointing left the left end. A side
      // parallel to the row gives no crossing, so it either leaves the row alone or rules it out.
      if (n > 1e-12) {
        hi = std::min(hi, v / n);
      } else if (n < -1e-12) {
        lo = std::max(lo, v / n);
      } else if (v < 0) {
        lo = hi = 0;
        break;
      }
    }
    // Crossed ends mean the row misses the polygon. They collapse to one point instead of
    // returning, since curvature may still open the row.
    if (lo > hi) lo = hi = (lo + hi) / 2;
    const double c = lens_limit(o.curvature, 0, 100) / 100;
    if (c > 0) {
      // At curvature 100 both ends land on the circle's -h and h.
      hi = (1 - c) * hi + c * h;
      lo = (1 - c) * lo - c * h;
    }
  }
  if (!(hi > lo)) return false;
  *left = lo;
  *right = hi;
  return true;
}

double iris_area(const LensBlurOptions& o, double rho) {
  const int m = static_cast<int>(std::ceil(std::max(rho, 0.0)));
  double total = 0, l = 0, h = 0;
  for (int y = -m; y <= m; ++y) {
    if (iris_span(o, y, rho, &l, &h)) total += h - l;
  }
  return total;
}

bool lens_blur_u8(const View8& s, const View8& d, const IRect& rect, const LensBlurOptions& o, const View8* depth,
                  std::string* error) {
  if (!s.valid() || !d.valid()) return refuse(error, "invalid plane view");
  if (rect.empty() || rect.top < 0 || rect.left < 0 || rect.bottom > s.rows || rect.right > s.cols)
    return refuse(error, "Lens Blur: the filter rect is not inside the source plane");
  if (d.cols < rect.width() || d.rows < rect.height())
    return refuse(error, "Lens Blur: the destination plane is smaller than the filter rect");
  const double R = lens_limit(o.radius, 0, 100);
  // An invalid depth view counts as no depth at all, but a valid one of the wrong size is refused
  // below even when depth_source is 0.
  const bool depth_view = depth != nullptr && depth->valid();
  if (depth_view && (depth->cols != s.cols || depth->rows != s.rows))
    return refuse(error, "Lens Blur: the depth map does not match the plane it filters");
  const bool use_depth = depth_view && o.depth_source != 0;
  if (R < 0.5) {
    copy_rect(s, d, rect);
    return true;
  }
  const std::int64_t entries = static_cast<std::int64_t>(s.rows) * (s.cols + 1);
  if (s.cols > kMaxWidth || entries < 1 || entries > kMaxPrefixEntries)
    return refuse(error, "Lens Blur: the plane is too large for the prefix table");

  const double g = o.plain ? 0 : lens_limit(o.brightness, 0, 100) * 0.04;
  const double t = lens_limit(o.threshold, 0, 255);
  // Boosted values in sixteenths. With threshold 100 and brightness 50 the gain is 2, so 200 lifts
  // to 400 and is stored as 6400.
  std::uint16_t boost[256];
  for (int v = 0; v < 256; ++v) {
    const double lifted = v > t ? v + (v - t) * g : v;
    boost[v] = static_cast<std::uint16_t>(std::clamp(std::floor(16 * lifted + 0.5), 0.0, 65535.0));
  }

  const std::int32_t W = s.cols, H = s.rows;
  std::vector<std::int32_t> prefix;
  std::vector<std::uint16_t> boosted;
  try {
    prefix.resize(static_cast<std::size_t>(entries));
    boosted.resize(static_cast<std::size_t>(W) * H);
  } catch (const std::bad_alloc&) {
    return refuse(error, "Lens Blur: could not allocate the prefix table");
  }
  parallel_bands({0, 0, H, W}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t* in = s.row(y);
      std::uint16_t* b = boosted.data() + static_cast<std::size_t>(y) * W;
      // Rows hold W + 1 entries: p[x] is the sum of the first x boosted samples, so the sum over
      // a..b-1 is p[b] - p[a].
      std::int32_t* p = prefix.data() + static_cast<std::size_t>(y) * (W + 1);
      std::int32_t sum = 0;
      p[0] = 0;
      for (std::int32_t x = 0; x < W; ++x) {
        b[x] = boost[in[x]];
        sum += b[x];
        p[x + 1] = sum;
      }
    }
  });

  const SpanTable table(o, R);
  const double noise = o.plain ? 0 : lens_limit(o.noise_amount, 0, 100) * 0.32;
  // Seed 0 maps to a fixed number, so the grain stays repeatable.
  const std::uint32_t seed = o.seed == 0 ? 1592594638u : o.seed;
  // Fades the grain in with the blur: 0 up to radius 0.5, 0.5 at 1.75 and 1 from 3 up.
  const auto weight_of = [](double radius) {
    const double x = std::clamp((radius - 0.5) / 2.5, 0.0, 1.0);
    return x * x * (3 - 2 * x);
  };
  // The row integral of the boosted row at continuous position p.
  const auto integral = [&](const std::int32_t* P, const std::uint16_t* b, double p) {
    // Outside the row the edge sample repeats, and left of 0 the integral turns negative. From -2
    // to 3 the difference is P[3] + 2 * b[0], as if two copies of the first sample stood before
    // the row.
    if (p <= 0) return p * b[0];
    if (p >= W) return P[W] + (p - W) * b[W - 1];
    const double f = std::floor(p);
    const auto k = static_cast<std::int32_t>(f);
    return P[k] + (p - f) * b[k];
  };
  const auto finish = [&](double sum, double area, double radius, std::int32_t x, std::int32_t y) {
    double m = sum / 16 / area;
    // The inverse of the boost for a mean above the threshold: 400 becomes 100 + 300 / 3 = 200, so
    // a flat area keeps its value while a bright spot among dark pixels still lifts the mean.
    if (m > t) m = t + (m - t) / (g + 1);
    if (noise > 0) {
      const double w = weight_of(radius);
      if (w > 0) m += noise * grain_at(x, y, seed, o.gaussian != 0) * w;
    }
    return static_cast<std::uint8_t>(std::clamp(std::floor(m + 0.5), 0.0, 255.0));
  };
  const auto row_of = [&](std::int32_t y) { return prefix.data() + static_cast<std::size_t>(y) * (W + 1); };
  const auto boosted_row = [&](std::int32_t y) { return boosted.data() + static_cast<std::size_t>(y) * W; };

  if (use_depth) {
    parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
      for (std::int32_t i = band.top; i < band.bottom; ++i) {
        const std::int32_t y = rect.top + i;
        const std::uint8_t* in = s.row(y);
        const std::uint8_t* dep = depth->row(y);
        std::uint8_t* out = d.row(i);
        for (std::int32_t j = 0; j < rect.width(); ++j) {
          const std::int32_t x = rect.left + j;
          const double radius = depth_radius(o, dep[x]);
          // The clamp keeps the index inside the table even for radii that are copied below;
          // radius 5 picks entry 20.
          const int q = std::clamp(static_cast<int>(std::floor(std::min(radius, 100.0) * 4 + 0.5)), 1, table.last());
          if (radius < 0.5 || table.area[q] <= 1e-9) {
            out[j] = in[x];
            continue;
          }
          const float* span = table.spans.data() + 2 * table.start[q];
          double sum = 0;
          for (int r = -table.half[q]; r <= table.half[q]; ++r, span += 2) {
            if (!(span[1] > span[0])) continue;
            // Kernel rows above or below the plane reuse its first or last row.
            const std::int32_t sy = std::clamp(y + r, 0, H - 1);
            // Sample x covers x..x + 1 in the integral, so the pixel's centre is at x + 0.5 and
            // the span is shifted by that half.
            sum += integral(row_of(sy), boosted_row(sy), x + static_cast<double>(span[1]) + 0.5) -
                   integral(row_of(sy), boosted_row(sy), x + static_cast<double>(span[0]) + 0.5);
          }
          out[j] = finish(sum, table.area[q], radius, x, y);
        }
      }
    });
    return true;
  }

  // One radius for every pixel: each kernel row adds the same span to a whole
  // row of sums, and inside the plane the span's fractional ends are the
  // same for every column, so the sums run as straight vector loops. Every
  // pixel sees the same additions in the same order as the per-pixel rule.
  const int q = std::clamp(static_cast<int>(std::floor(R * 4 + 0.5)), 1, table.last());
  if (table.area[q] <= 1e-9) {
    copy_rect(s, d, rect);
    return true;
  }
  // Bands may run at the same time and must not throw, so a failed allocation is only noted here
  // and reported once all are done. Other bands may have written their rows by then.
  std::atomic<bool> allocated{true};
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    std::vector<double> sums;
    try {
      sums.resize(static_cast<std::size_t>(rect.width()));
    } catch (const std::bad_alloc&) {
      allocated = false;
      return;
    }
    const std::int32_t cols = rect.width(), left = rect.left;
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::int32_t y = rect.top + i;
      std::fill(sums.begin(), sums.end(), 0.0);
      const float* span = table.spans.data() + 2 * table.start[q];
      for (int r = -table.half[q]; r <= table.half[q]; ++r, span += 2) {
        if (!(span[1] > span[0])) continue;
        const std::int32_t sy = std::clamp(y + r, 0, H - 1);
        const std::int32_t* P = row_of(sy);
        const std::uint16_t* b = boosted_row(sy);
        const double lo = static_cast<double>(span[0]) + 0.5, hi = static_cast<double>(span[1]) + 0.5;
        std::int32_t first = 0, end = cols;
        // Columns whose span touches or leaves the plane's sides take the slower integral with
        // repeated edges. With W = 100, left = 0 and a span of -5..5, these are columns 0..4 here
        // and 95..99 in the next loop.
        while (first < cols && !(left + first + lo > 0 && left + first + hi < W)) {
          sums[static_cast<std::size_t>(first)] +=
              integral(P, b, left + first + hi) - integral(P, b, left + first + lo);
          ++first;
        }
        // Stopping at first keeps a column from being added twice when the span is wide enough for
        // the first loop to take them all.
        while (end > first && !(left + end - 1 + lo > 0 && left + end - 1 + hi < W)) {
          --end;
          sums[static_cast<std::size_t>(end)] += integral(P, b, left + end + hi) - integral(P, b, left + end + lo);
        }
        // Moving by whole columns leaves the fraction unchanged, so it is split off once: an end
        // at 5.25 reads index 5 plus a quarter of that sample.
        const double flo = std::floor(lo), fhi = std::floor(hi);
        const double frac_lo = lo - flo, frac_hi = hi - fhi;
        const std::int32_t klo = left + static_cast<std::int32_t>(flo), khi = left + static_cast<std::int32_t>(fhi);
        double* out = sums.data();
        for (std::int32_t j = first; j < end; ++j) {
          out[j] += (P[khi + j] + frac_hi * b[khi + j]) - (P[klo + j] + frac_lo * b[klo + j]);
        }
      }
      std::uint8_t* out = d.row(i);
      // The area belongs to the quarter-pixel radius that was summed, while the grain's weight
      // follows the unrounded R.
      for (std::int32_t j = 0; j < cols; ++j) out[j] = finish(sums[static_cast<std::size_t>(j)], table.area[q], R, left + j, y);
    }
  });
  if (!allocated) return refuse(error, "Lens Blur: could not allocate the band scratch");
  return true;
}

}  // namespace photodoc::fast

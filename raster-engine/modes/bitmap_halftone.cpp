// Gray -> Bitmap through a halftone screen. The costly part (nine spot
// samples per screen value, their ranks and the sort) is done once per
// screen cell or tile; the image itself costs one threshold lookup per
// pixel.

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <vector>

#include "raster-colour/dither_matrices.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/modes/bitmap_conversion.h"
#include "raster-engine/modes/bitmap_screen.h"

namespace photodoc::fast {

namespace {

// An average bin gets 32 of the 262,144 samples; spot_rank interpolates inside a bin, so ranks are
// finer than the bin count.
constexpr int kRankBins = 8192;

// How the spot values of a shape are spread over one cell, sampled on a
// 512 x 512 grid.
struct SpotRankTable {
  double min = 0, max = 1;
  std::vector<double> above = std::vector<double>(kRankBins, 0.0);  // samples in higher bins
  std::vector<double> count = std::vector<double>(kRankBins, 0.0);
  double total = 512.0 * 512.0;

  // Finds the range of the samples first, then bins them over it. The sample points are cell
  // centres, so coordinates run from about -0.998 to 0.998 and miss the cell's edges and exact
  // middle.
  explicit SpotRankTable(int shape) {
    std::vector<double> values(512 * 512);
    for (int i = 0; i < 512; ++i) {
      for (int j = 0; j < 512; ++j) {
        values[static_cast<std::size_t>(i * 512 + j)] = color::spot_function(shape, (j + 0.5) / 256 - 1, (i + 0.5) / 256 - 1);
      }
    }
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    min = *lo;
    // A flat spot function would make the range zero and the division below undefined; a range of
    // 1 puts every sample in bin 0.
    max = *hi == *lo ? *lo + 1 : *hi;
    for (double f : values) {
      // The maximum itself maps to exactly kRankBins, one past the end, and is clamped into the
      // last bin.
      const int bin = std::clamp(static_cast<int>(std::floor((f - min) / (max - min) * kRankBins)), 0, kRankBins - 1);
      count[static_cast<std::size_t>(bin)] += 1;
    }
    double running = 0;
    // Going down from the top bin, the running sum is stored before the bin's own count is added,
    // so above[k] excludes bin k.
    for (int k = kRankBins - 1; k >= 0; --k) {
      above[static_cast<std::size_t>(k)] = running;
      running += count[static_cast<std::size_t>(k)];
    }
  }
};

// Builds a shape's table on first use. call_once makes this correct when several bands ask at
// once, and a build that throws leaves the flag unset, so a later call tries again. Tables are not
// freed, which keeps the returned reference valid. The shape must already be in range, as
// spot_rank ensures.
const SpotRankTable& rank_table(int shape) {
  static std::once_flag once[color::kSpotShapeCount];
  static const SpotRankTable* tables[color::kSpotShapeCount] = {};
  std::call_once(once[shape], [shape] { tables[shape] = new SpotRankTable(shape); });
  return *tables[shape];
}

double frac(double t) { return t - std::floor(t); }

// The tile row or column of a screen coordinate; coordinates too large to
// carry a fraction land on 0.
int tile_index(double t, int o) {
  // A tiny negative t such as -1e-20 gives a fraction that rounds to exactly 1; it wraps to 0
  // here, as does NaN.
  const double f = frac(t);
  return f >= 0 && f < 1 ? std::min(o - 1, static_cast<int>(f * o)) : 0;
}

// The ordered-dither order of a cell position: bits of r and r xor c
// interleaved from bit 0 of r at the top.
std::uint32_t tie_key(std::uint32_t r, std::uint32_t c) {
  std::uint32_t key = 0;
  for (int i = 0; i < 8; ++i) {
    key |= ((r >> i) & 1u) << (15 - 2 * i);
    key |= (((r ^ c) >> i) & 1u) << (14 - 2 * i);
  }
  return key;
}

struct Screen {
  int shape;
  double c, s, period;

  // The median rank of nine sub-samples around screen point (u, v).
  double value(double u, double v) const {
    double ranks[9];
    int k = 0;
    for (int iy = -1; iy <= 1; ++iy) {
      for (int ix = -1; ix <= 1; ++ix) {
        const double dx = ix / 3.0, dy = iy / 3.0;
        const double su = u + (dx * c - dy * s) / period;
        const double sv = v + (dx * s + dy * c) / period;
        ranks[k++] = spot_rank(shape, color::spot_function(shape, 2 * frac(su) - 1, 2 * frac(sv) - 1));
      }
    }
    std::nth_element(ranks, ranks + 4, ranks + 9);
    return ranks[4];
  }
};

struct Ranked {
  double value;
  std::uint32_t key;
  std::uint32_t cell;
};

bool by_value_then_key(const Ranked& a, const Ranked& b) {
  if (a.value != b.value) return a.value < b.value;
  return a.key < b.key;
}

// Angles on the pixel grid with a whole period: one n x n threshold matrix.
void exact_cells(const PlaneRef8& source, const PlaneRef8& destination, const Screen& screen, int n) {
  const int cells = n * n;
  std::vector<Ranked> order(static_cast<std::size_t>(cells));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double u = (px * screen.c - py * screen.s) / screen.period;
      const double v = (px * screen.s + py * screen.c) / screen.period;
      // Positions that are equal by symmetry differ in their last bits after the rotation;
      // rounding makes them tie, and tie_key then decides instead of floating-point noise.
      const double value = std::round(screen.value(u, v) * 1e9) / 1e9;
      order[static_cast<std::size_t>(y * n + x)] = {value, tie_key(static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(x)),
                                                     static_cast<std::uint32_t>(y * n + x)};
    }
  }
  std::sort(order.begin(), order.end(), by_value_then_key);
  std::vector<std::uint16_t> thresholds(static_cast<std::size_t>(cells));
  const std::int64_t total = cells;
  for (std::int64_t k = 0; k < total; ++k) {
    // The lowest rank, where the spot value is highest, gets the highest threshold and so turns
    // white last. For n = 2 the thresholds are 224, 160, 96 and 32: grey 128 reaches two of them,
    // leaving half the cell white.
    const std::int64_t t = std::clamp<std::int64_t>((257 * total - 256 * k - 129) / total, 0, 256);
    thresholds[order[static_cast<std::size_t>(k)].cell] = static_cast<std::uint16_t>(t);
  }
  apply_threshold_screen(source, destination, thresholds.data(), n, n);
}

// Any other angle or period: a tile of o x o thresholds over one screen
// cell, looked up at every pixel's screen position.
void tiled(const PlaneRef8& source, const PlaneRef8& destination, const Screen& screen) {
  // Aims at eight tile steps per output pixel, within 64 to 256. A period of 10 asks for 80 and
  // gets 128.
  const int o = 8 * screen.period <= 64 ? 64 : (8 * screen.period <= 128 ? 128 : 256);
  std::vector<Ranked> order(static_cast<std::size_t>(o) * static_cast<std::size_t>(o));
  // Each row writes only its own o entries, so the bands need no lock; the sort has to wait for
  // all of them.
  parallel_bands({0, 0, o, 64 * o}, 0, [&](const IRect& band) {
    for (int i = band.top; i < band.bottom; ++i) {
      for (int j = 0; j < o; ++j) {
        const double value = screen.value((j + 0.5) / o, (i + 0.5) / o);
        order[static_cast<std::size_t>(i * o + j)] = {static_cast<double>(std::llround(value * 1e9)),
                                                      tie_key(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)),
                                                      static_cast<std::uint32_t>(i * o + j)};
      }
    }
  });
  std::sort(order.begin(), order.end(), by_value_then_key);
  std::vector<std::uint16_t> tile(order.size());
  const double samples = static_cast<double>(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    // The clamp matters for the 256 tile, whose first and last ranks round to 0 and 65535. Kept
    // within 1..65534, grey 0 (compared with 65535) stays black and grey 255 (compared with 0)
    // turns white at every tile entry.
    const double t = std::round((static_cast<double>(k) + 0.5) / samples * 65535);
    tile[order[k].cell] = static_cast<std::uint16_t>(std::clamp(t, 1.0, 65534.0));
  }
  const double du = screen.c / screen.period, dv = screen.s / screen.period;
  parallel_bands({0, 0, source.rows, source.cols}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint8_t* in = source.row(y);
      std::uint8_t* out = destination.row(y);
      const double py = y + 0.5;
      // Recomputed from y on each row, so rounding errors from the additions do not carry over
      // between rows and the result does not depend on how the bands are split.
      double u = (0.5 * screen.c - py * screen.s) / screen.period;
      double v = (0.5 * screen.s + py * screen.c) / screen.period;
      for (std::int32_t x = 0; x < source.cols; ++x, u += du, v += dv) {
        out[x] = tile[static_cast<std::size_t>(tile_index(v, o) * o + tile_index(u, o))] >= (255 - in[x]) * 257 ? 255 : 0;
      }
    }
  });
}

}  // namespace

// Adds the samples in higher bins to the part of f's own bin lying above it, so f halfway through
// a bin counts half of that bin. A value at or below the minimum gives 1, at or above the maximum
// 0. The NaN test has to precede the cast to int, which is undefined for NaN.
double spot_rank(std::int32_t shape, double f) {
  const SpotRankTable& t = rank_table(std::clamp(shape, 0, color::kSpotShapeCount - 1));
  const double x = (f - t.min) / (t.max - t.min) * kRankBins;
  if (!(x == x)) return 0;  // NaN spot values rank nowhere
  const int d = static_cast<int>(std::clamp(std::floor(x), 0.0, static_cast<double>(kRankBins - 1)));
  const double r = x - d;
  const double w = r < 0 ? 1 : 1 - std::min(r, 1.0);
  return (t.above[static_cast<std::size_t>(d)] + t.count[static_cast<std::size_t>(d)] * w) / t.total;
}

bool bitmap_halftone_screen(const PlaneRef8& source, const PlaneRef8& destination, double resolution,
                            double frequency, double angle, std::int32_t shape, std::string* error) {
  if (!gray_bitmap_planes_valid(source, destination, error)) return false;
  // The negated comparisons also reject NaN.
  if (!(frequency > 0) || !(resolution > 0) || !std::isfinite(frequency) || !std::isfinite(resolution)) {
    set_error(error, "Halftone Screen frequency must be > 0");
    return false;
  }
  if (!std::isfinite(angle)) {
    set_error(error, "Halftone Screen angle must be a finite number of degrees");
    return false;
  }
  const double radians = angle * M_PI / 180;
  const Screen screen{std::clamp(shape, 0, color::kSpotShapeCount - 1), std::cos(radians), std::sin(radians),
                      resolution / frequency};
  // An angle just under a multiple of 90, such as 89.9999999999, leaves a rest near 90 rather than
  // near 0, hence the two-sided test below.
  const double rest = std::fmod(std::fabs(angle), 90.0);
  const double whole = std::round(screen.period);
  try {
    // 300 pixels per inch at 60 lines is a period of 5 and, at 0 degrees, a 5 x 5 matrix; the same
    // screen at 45 degrees is tiled. The limit of 256 matches the range of tie_key.
    if ((rest < 1e-9 || rest > 90 - 1e-9) && std::fabs(screen.period - whole) < 1e-9 && whole >= 2 && whole <= 256) {
      exact_cells(source, destination, screen, static_cast<int>(whole));
    } else {
      tiled(source, destination, screen);
    }
  } catch (const std::bad_alloc&) {
    set_error(error, "Halftone Screen: could not allocate the screen");
    return false;
  }
  return true;
}

}  // namespace photodoc::fast

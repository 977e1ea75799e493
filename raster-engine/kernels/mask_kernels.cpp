/*
 * Blurs, feathers and outlines 8-bit coverage planes, and maps edge pixels to their nearest core
 * pixel. The blur has two passes: rows are filtered into a 16-bit intermediate in 256ths of a
 * level, then columns are filtered from it into the destination, and both passes shortcut windows
 * of equal samples. Feathering is that blur run into a fresh plane. The fringe and defringe code
 * sweep a plane twice, forwards then backwards, to get city-block distances. Heavy work goes
 * through parallel_bands, where a band's rows sometimes stand for columns.
 */
#include "raster-engine/kernels/mask_kernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <atomic>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/gaussian_blur.h"
#include "raster-engine/kernels/gaussian_plan.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

View8 view_of(const Plane8& plane) {
  return {plane.data, plane.cols, plane.rows, plane.stride};
}

// The window sum as whole numbers: the mirrored taps scaled by a power of
// two to integers, kept as prefix sums (prefix[0] = 0).
struct IntegerKernel {
  // Stays false on each early return of integer_kernel, and the blur then uses its floating-point
  // sum; scale and prefix count only when this is true.
  bool valid = false;
  double scale = 1;
  std::vector<std::int64_t> prefix;
};

// Finds a power of two that divides every tap. A float carries 24 significant bits, so a tap with
// frexp exponent e is a multiple of 2^(e-24), and the smallest exponent serves all taps. For w =
// {0.5, 0.25} the exponents are 0 and -1, so scale is 2^-25, the mirrored taps are 2^23, 2^24,
// 2^23 and prefix is 0, 2^23, 3 * 2^23, 2^25.
IntegerKernel integer_kernel(const std::vector<float>& w) {
  IntegerKernel kernel;
  const std::int32_t r = static_cast<std::int32_t>(w.size()) - 1;
  int smallest = std::numeric_limits<int>::max();
  for (const float tap : w) {
    if (!std::isfinite(tap) || tap < 0) return kernel;
    if (tap == 0) continue;
    int exponent = 0;
    std::frexp(static_cast<double>(tap), &exponent);
    smallest = std::min(smallest, exponent);
  }
  if (smallest == std::numeric_limits<int>::max()) return kernel;
  const int p = smallest - 24;
  if (p < -60 || p > 0) return kernel;
  const double scale = std::ldexp(1.0, p);
  std::vector<std::int64_t> taps(static_cast<std::size_t>(2 * r + 1));
  std::int64_t sum = 0;
  for (std::int32_t i = 0; i <= 2 * r; ++i) {
    // The half kernel is mirrored here: abs(i - r) picks the tap, so w[0] lands in the middle.
    const double scaled = static_cast<double>(w[static_cast<std::size_t>(std::abs(i - r))]) / scale;
    if (scaled != std::floor(scaled) || scaled >= 9e15) return kernel;
    taps[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(scaled);
    sum += taps[static_cast<std::size_t>(i)];
  }
  // 255 times this limit is 9007199254740960, just under 2^53, so the weighted sum of any window
  // of bytes converts to double without rounding.
  if (sum > 35322350018592LL) return kernel;
  kernel.prefix.assign(taps.size() + 1, 0);
  for (std::size_t i = 0; i < taps.size(); ++i) kernel.prefix[i + 1] = kernel.prefix[i] + taps[i];
  kernel.scale = scale;
  kernel.valid = true;
  return kernel;
}

// Rounds to the nearest 1/256 of a level: 127.5 gives 32640. The negated test sends NaN to 0 as
// well as negative values, and 65280 is 255 * 256, the fixed form of full coverage.
std::uint16_t to_fixed(float value) {
  const float scaled = value * 256.0f + 0.5f;
  if (!(scaled > 0)) return 0;
  return static_cast<std::uint16_t>(std::min(static_cast<std::int32_t>(scaled), 65280));
}

// The vertical pass of one window whose every value is `n` / 256.
std::uint8_t vertical_constant(std::uint16_t n, const std::vector<float>& w) {
  const float x = static_cast<float>(n) * (1.0f / 256);
  float acc = w[0] * x;
  // Adds the taps in the order of the general column loop, with x + x in place of its up + down,
  // so the short cut gives the value that loop would have given.
  for (std::size_t k = 1; k < w.size(); ++k) acc = std::fma(w[k], x + x, acc);
  const float rounded = acc + 0.5f;
  if (!(rounded > 0)) return 0;
  return static_cast<std::uint8_t>(std::min(static_cast<std::int32_t>(rounded), 255));
}

// Levels lost per step of distance. Width 3 counts as 4 and gives 259 / 4 = 64, width 1 gives 257
// / 2 = 128, and from width 255 on the result is 1, never 0. The width must be above 0 or the
// division fails; both callers check that first.
std::int32_t fringe_step(std::int32_t width) {
  const std::int32_t even = width + (width & 1);
  return (even + 255) / even;
}

}  // namespace

bool gaussian_blur_mask_u8(const View8& src, const View8& dst, const IRect& rect, double sigma,
                           std::string* error) {
  std::vector<float> w;
  const bool usable = src.valid() && dst.valid() && !rect.empty() && rect.top >= 0 && rect.left >= 0 &&
                      rect.bottom <= src.rows && rect.right <= src.cols && dst.rows >= rect.height() &&
                      dst.cols >= rect.width() && std::isfinite(sigma) &&
                      gaussian_weights(&w, std::min(sigma, 1000.0));
  // Passes the caller's own sigma, not the capped one, so run_kernel_sigma judges the request as
  // it was made.
  if (!usable) return run_kernel_sigma(src, dst, rect, sigma, error);
  const std::int32_t r = static_cast<std::int32_t>(w.size()) - 1;
  std::uint16_t table[256];
  // The row result for a window filled with v. It uses the same fma steps as the fallback loop
  // below, where centre[-k] + centre[k] would be 2v, so looking it up does not alter the value.
  for (std::int32_t v = 0; v < 256; ++v) {
    double sum = v * static_cast<double>(w[0]);
    for (std::int32_t k = 1; k <= r; ++k) sum = std::fma(static_cast<double>(w[static_cast<std::size_t>(k)]), 2.0 * v, sum);
    table[v] = to_fixed(static_cast<float>(sum));
  }
  const IntegerKernel exact = integer_kernel(w);
  const std::int32_t width = rect.width();
  // The source rows the column pass can reach, cut to the plane. With r = 6, rect.top = 10 starts
  // the intermediate at row 4; rect.top = 2 starts it at row 0, and the column pass repeats that
  // row for what lies above.
  const std::int32_t first_row = std::max(0, rect.top - r);
  const std::int32_t end_row = std::min(src.rows, rect.bottom + r);
  const std::int32_t inter_rows = end_row - first_row;
  std::vector<std::uint16_t> inter;
  try {
    inter.resize(static_cast<std::size_t>(inter_rows) * static_cast<std::size_t>(width));
  } catch (const std::bad_alloc&) {
    return refuse(error, "could not allocate the Gaussian scratch buffers");
  }
  std::atomic<bool> failed{false};
  parallel_bands({0, 0, inter_rows, width}, 0, [&](const IRect& band) {
    // An allocation failure in a band is caught and recorded in `failed`, which is checked before
    // the intermediate is read.
    try {
      const std::int32_t length = width + 2 * r;
      std::vector<std::uint8_t> line(static_cast<std::size_t>(length));
      std::vector<std::int32_t> run_end(static_cast<std::size_t>(length));
      for (std::int32_t i = band.top; i < band.bottom; ++i) {
        const std::uint8_t* s = src.row(first_row + i);
        // line[j] is source column rect.left - r + j with the edges repeated, so output j has the
        // window line[j..j + 2r], centred on line[j + r].
        for (std::int32_t j = 0; j < length; ++j) line[static_cast<std::size_t>(j)] = s[std::clamp(rect.left - r + j, 0, src.cols - 1)];
        run_end[static_cast<std::size_t>(length - 1)] = length;
        // Filled from the right, run_end[j] is one past the equal run that holds j: 0 0 255 255
        // gives 2 2 4 4.
        for (std::int32_t j = length - 2; j >= 0; --j)
          run_end[static_cast<std::size_t>(j)] = line[static_cast<std::size_t>(j)] == line[static_cast<std::size_t>(j + 1)] ? run_end[static_cast<std::size_t>(j + 1)] : j + 1;
        std::uint16_t* out = inter.data() + static_cast<std::size_t>(i) * width;
        for (std::int32_t j = 0; j < width; ++j) {
          const std::int32_t last = j + 2 * r;
          if (run_end[static_cast<std::size_t>(j)] > last) {
            out[j] = table[line[static_cast<std::size_t>(j)]];
          } else if (exact.valid) {
            // Takes the window run by run, multiplying each run's value by the total of the taps
            // it covers. With r = 2 the window 0 0 255 255 255 needs two terms, the second being
            // 255 * (prefix[5] - prefix[2]). Subtracting j turns line positions into tap
            // positions.
            std::int64_t sum = 0;
            for (std::int32_t pos = j; pos <= last;) {
              const std::int32_t end = std::min(run_end[static_cast<std::size_t>(pos)], last + 1);
              sum += line[static_cast<std::size_t>(pos)] *
                     (exact.prefix[static_cast<std::size_t>(end - j)] - exact.prefix[static_cast<std::size_t>(pos - j)]);
              pos = end;
            }
            out[j] = to_fixed(static_cast<float>(exact.scale * static_cast<double>(sum)));
          } else {
            const std::uint8_t* centre = line.data() + j + r;
            double acc = static_cast<double>(w[0]) * centre[0];
            for (std::int32_t k = 1; k <= r; ++k)
              acc = std::fma(static_cast<double>(w[static_cast<std::size_t>(k)]), static_cast<double>(centre[-k] + centre[k]), acc);
            out[j] = to_fixed(static_cast<float>(acc));
          }
        }
      }
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  });
  if (failed) return refuse(error, "could not allocate the Gaussian scratch buffers");
  constexpr std::int32_t kTile = 64;
  const std::int32_t out_rows = rect.height();
  // A band's top and bottom are output columns here, so bands write separate column ranges of dst.
  parallel_bands({0, 0, width, out_rows}, 0, [&](const IRect& band) {
    try {
      // Remembers vertical_constant for each fixed value met in this band. Results lie in 0..255,
      // so -1 can mark an entry not computed yet.
      std::vector<std::int16_t> memo(65536, -1);
      std::vector<float> values(static_cast<std::size_t>(inter_rows) * kTile);
      // changes[i * kTile + c]: how many times column c changes value between
      // intermediate rows 0 and i.
      std::vector<std::int32_t> changes(static_cast<std::size_t>(inter_rows) * kTile);
      for (std::int32_t c0 = band.top; c0 < band.bottom; c0 += kTile) {
        const std::int32_t n = std::min(kTile, band.bottom - c0);
        for (std::int32_t i = 0; i < inter_rows; ++i) {
          const std::uint16_t* in = inter.data() + static_cast<std::size_t>(i) * width + c0;
          float* v = values.data() + static_cast<std::size_t>(i) * kTile;
          std::int32_t* ch = changes.data() + static_cast<std::size_t>(i) * kTile;
          const std::uint16_t* prev = i > 0 ? in - width : in;
          const std::int32_t* ch_prev = i > 0 ? ch - kTile : ch;
          for (std::int32_t c = 0; c < n; ++c) {
            v[c] = static_cast<float>(in[c]) * (1.0f / 256);
            // A column 5 5 9 9 counts 0 0 1 1, so equal counts at two rows mean that nothing
            // changed between them.
            ch[c] = i > 0 ? ch_prev[c] + (in[c] != prev[c] ? 1 : 0) : 0;
          }
        }
        float acc[kTile];
        for (std::int32_t y = 0; y < out_rows; ++y) {
          const std::int32_t centre = y + rect.top - first_row;
          // Clamping takes effect only where the intermediate stops at the plane's border. The
          // repeated rows equal row lo or hi, so testing lo..hi settles the whole window.
          const std::int32_t lo = std::max(centre - r, 0), hi = std::min(centre + r, inter_rows - 1);
          const std::int32_t* ch_lo = changes.data() + static_cast<std::size_t>(lo) * kTile;
          const std::int32_t* ch_hi = changes.data() + static_cast<std::size_t>(hi) * kTile;
          bool all_constant = true;
          for (std::int32_t c = 0; c < n; ++c) all_constant &= ch_hi[c] == ch_lo[c];
          std::uint8_t* out = dst.row(y) + c0;
          // Points at row lo, not at the centre row. It is read only for constant columns, where
          // each row of the window holds the same value.
          const std::uint16_t* centre_fixed = inter.data() + static_cast<std::size_t>(lo) * width + c0;
          // One varying column is enough to compute the sum for the whole tile. When none varies,
          // acc stays unset and the output loop does not read it.
          if (!all_constant) {
            const float* mid = values.data() + static_cast<std::size_t>(centre) * kTile;
            for (std::int32_t c = 0; c < n; ++c) acc[c] = w[0] * mid[c];
            for (std::int32_t k = 1; k <= r; ++k) {
              const float* up = values.data() + static_cast<std::size_t>(std::max(centre - k, 0)) * kTile;
              const float* down = values.data() + static_cast<std::size_t>(std::min(centre + k, inter_rows - 1)) * kTile;
              const float wk = w[static_cast<std::size_t>(k)];
              for (std::int32_t c = 0; c < n; ++c) acc[c] = std::fma(wk, up[c] + down[c], acc[c]);
            }
          }
          for (std::int32_t c = 0; c < n; ++c) {
            if (ch_hi[c] == ch_lo[c]) {
              const std::uint16_t key = centre_fixed[c];
              std::int16_t& m = memo[key];
              if (m < 0) m = vertical_constant(key, w);
              out[c] = static_cast<std::uint8_t>(m);
            } else {
              const float rounded = acc[c] + 0.5f;
              out[c] = rounded > 0 ? static_cast<std::uint8_t>(std::min(static_cast<std::int32_t>(rounded), 255)) : 0;
            }
          }
        }
      }
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  });
  if (failed) return refuse(error, "could not allocate the Gaussian scratch buffers");
  return true;
}

std::int32_t feather_margin(double radius) {
  // The negated test makes NaN count as no feathering, as in feather_coverage, so the margin and
  // the blur agree.
  if (!(radius > 0)) return 0;
  return kernel_radius_for(std::min(radius, 1000.0));
}

bool feather_coverage(Plane8& plane, double radius, std::string* error) {
  if (!plane.has_data()) {
    set_error(error, "feather: empty coverage plane");
    return false;
  }
  if (!(radius > 0)) return true;
  // The blur gets its own plane, moved over the input only on success; that keeps `plane`
  // unchanged on each failing return.
  Plane8 blurred = Plane8::allocate(plane.rows, plane.cols, 0);
  if (!blurred.has_data()) {
    set_error(error, "feather: allocation failed");
    return false;
  }
  std::string message;
  if (!gaussian_blur_mask_u8(view_of(plane), view_of(blurred), {0, 0, plane.rows, plane.cols}, std::min(radius, 1000.0),
                             &message)) {
    set_error(error, "feather: " + message);
    return false;
  }
  plane = std::move(blurred);
  return true;
}

std::int32_t fringe_margin(std::int32_t width) {
  if (width <= 0) return 0;
  // Width 4 has step 64 and levels 255, 191, 127, 63 at distances 0 to 3, so the margin is 3 + 2 =
  // 5.
  return 255 / fringe_step(width) + 2;
}

bool fringe_plane(const Plane8& coverage, std::int32_t width, Plane8& out, std::string* error) {
  if (width <= 0 || !coverage.has_data()) {
    set_error(error, "fringe: bad arguments");
    return false;
  }
  const std::int32_t rows = coverage.rows, cols = coverage.cols;
  // The band plane first holds each pixel's city-block distance to the
  // nearest seed, saturated at 255 (no step is smaller than one level).
  Plane8 band = Plane8::allocate(rows, cols, 255);
  if (!band.has_data()) {
    set_error(error, "fringe: allocation failed");
    return false;
  }
  const bool both_sides = (width & 1) == 0;
  auto inside = [&](std::int32_t r, std::int32_t c) { return coverage.row(r)[c] >= 128; };
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* d = band.row(r);
    for (std::int32_t c = 0; c < cols; ++c) {
      const bool in = inside(r, c);
      // Neighbours outside the plane are skipped, so coverage that runs up to the border makes no
      // edge there. A plane wholly inside or wholly outside gets no seed and comes out all 0.
      const bool edge = (r > 0 && inside(r - 1, c) != in) || (r + 1 < rows && inside(r + 1, c) != in) ||
                        (c > 0 && inside(r, c - 1) != in) || (c + 1 < cols && inside(r, c + 1) != in);
      if (edge && (in || both_sides)) d[c] = 0;
    }
  }
  // b + 1u is computed in 32 bits, so a neighbour at 255 stays at 255 instead of wrapping to 0 and
  // looking like a seed.
  auto step = [](std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(a, std::min<std::uint32_t>(b + 1u, 255u)));
  };
  // The first sweep carries distances down and right, the second up and left; both are needed to
  // cover every direction. A single row with its seed at column 2 goes from 255 255 0 1 2 to 2 1 0
  // 1 2.
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* d = band.row(r);
    const std::uint8_t* above = r > 0 ? band.row(r - 1) : nullptr;
    for (std::int32_t c = 0; c < cols; ++c) {
      if (above) d[c] = step(d[c], above[c]);
      if (c > 0) d[c] = step(d[c], d[c - 1]);
    }
  }
  const std::int32_t k = fringe_step(width);
  for (std::int32_t r = rows - 1; r >= 0; --r) {
    std::uint8_t* d = band.row(r);
    const std::uint8_t* below = r + 1 < rows ? band.row(r + 1) : nullptr;
    for (std::int32_t c = cols - 1; c >= 0; --c) {
      if (below) d[c] = step(d[c], below[c]);
      if (c + 1 < cols) d[c] = step(d[c], d[c + 1]);
    }
  }
  // Distances to levels, once both sweeps have read them.
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* d = band.row(r);
    for (std::int32_t c = 0; c < cols; ++c) {
      // A pixel still at 255 ends at level 0 even with the smallest step, as 255 * 1 is not below
      // 255.
      const std::int32_t fall = d[c] * k;
      d[c] = fall < 255 ? static_cast<std::uint8_t>(255 - fall) : 0;
    }
  }
  out = std::move(band);
  return true;
}

bool defringe_map(const std::uint8_t* alpha, std::int32_t width, std::int32_t height, std::int64_t stride,
                  std::int32_t limit, std::vector<std::int32_t>& indices, std::string* error) {
  // Cleared before any check, so a false return never leaves an old map behind.
  indices.clear();
  if (alpha == nullptr || width < 1 || height < 1 || stride < width) return refuse(error, "defringe: bad plane");
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::int32_t> depth, nearest_row;
  try {
    depth.assign(count, 0);
    nearest_row.assign(count, -1);
  } catch (const std::bad_alloc&) {
    return refuse(error, "defringe: out of memory");
  }
  // The working arrays are packed at `width` per row while alpha keeps its own stride, so each
  // needs its own index formula.
  auto at = [width](std::int32_t r, std::int32_t c) { return static_cast<std::size_t>(r) * width + c; };
  auto opaque = [&](std::int32_t r, std::int32_t c) { return alpha[r * stride + c] >= 128; };
  for (std::int32_t r = 0; r < height; ++r)
    for (std::int32_t c = 0; c < width; ++c) {
      if (!opaque(r, c)) continue;
      // Outside the plane counts as depth 0, so an opaque border pixel has depth 1. A fully opaque
      // 5 by 5 plane has depth 3 at its centre, and limit 1 leaves the inner 3 by 3 as core.
      const std::int32_t above = r > 0 ? depth[at(r - 1, c)] : 0;
      const std::int32_t left = c > 0 ? depth[at(r, c - 1)] : 0;
      depth[at(r, c)] = std::min(above, left) + 1;
    }
  bool any_core = false;
  for (std::int32_t r = height - 1; r >= 0; --r)
    for (std::int32_t c = width - 1; c >= 0; --c) {
      if (!opaque(r, c)) continue;
      const std::int32_t below = r + 1 < height ? depth[at(r + 1, c)] : 0;
      const std::int32_t right = c + 1 < width ? depth[at(r, c + 1)] : 0;
      std::int32_t& d = depth[at(r, c)];
      d = std::min(d, std::min(below, right) + 1);
      any_core |= d > limit;
    }
  if (!any_core) return false;
  auto core = [&](std::int32_t r, std::int32_t c) { return depth[at(r, c)] > limit; };
  // Bands are columns here. After the walk down and the walk up, nearest_row holds the closest
  // core row in the pixel's own column, or -1 if that column has none.
  parallel_bands({0, 0, width, 1}, 0, [&](const IRect& band) {
    for (std::int32_t c = band.top; c < band.bottom; ++c) {
      std::int32_t seen = -1;
      for (std::int32_t r = 0; r < height; ++r) {
        if (core(r, c)) seen = r;
        nearest_row[at(r, c)] = seen;
      }
      seen = -1;
      for (std::int32_t r = height - 1; r >= 0; --r) {
        if (core(r, c)) seen = r;
        std::int32_t& n = nearest_row[at(r, c)];
        // Only a strictly nearer row replaces the one above: with core rows 2 and 6, row 4 keeps
        // 2.
        if (seen >= 0 && (n < 0 || seen - r < r - n)) n = seen;
      }
    }
  });
  indices.assign(count, -1);
  parallel_bands({0, 0, height, 1}, 0, [&](const IRect& band) {
    std::vector<std::int32_t> v(static_cast<std::size_t>(width));
    std::vector<double> z(static_cast<std::size_t>(width) + 1);
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      auto cost = [&](std::int32_t c) {
        const double dr = nearest_row[at(i, c)] - i;
        return dr * dr;
      };
      // Each column c with a core offers the parabola (x - c)^2 + cost(c), the squared distance
      // from x to its nearest core. v stacks the columns that win somewhere along the row, and
      // z[k] is the position from which v[k] wins.
      std::int32_t k = -1;
      for (std::int32_t c = 0; c < width; ++c) {
        if (nearest_row[at(i, c)] < 0) continue;
        const double fc = std::fma(static_cast<double>(c), static_cast<double>(c), cost(c));
        double s = -std::numeric_limits<double>::infinity();
        while (k >= 0) {
          const double p = v[static_cast<std::size_t>(k)];
          // Where the parabolas of columns p and c cross. Column 0 with cost 4 and column 3 with
          // cost 1 cross at (10 - 4) / 6 = 1. An entry whose winning range would start at or after
          // the crossing wins nowhere and is dropped.
          s = (fc - std::fma(p, p, cost(v[static_cast<std::size_t>(k)]))) / (2.0 * c - 2.0 * p);
          if (s > z[static_cast<std::size_t>(k)]) break;
          --k;
          s = -std::numeric_limits<double>::infinity();
        }
        ++k;
        v[static_cast<std::size_t>(k)] = c;
        z[static_cast<std::size_t>(k)] = s;
      }
      if (k < 0) continue;
      const std::int32_t last = k;
      k = 0;
      // c only grows, so k only moves forward. The strict comparison gives ties to the left
      // column: in the example above, pixel 1 has squared distance 5 to both and keeps column 0.
      for (std::int32_t c = 0; c < width; ++c) {
        while (k < last && z[static_cast<std::size_t>(k + 1)] < c) ++k;
        const std::uint8_t a = alpha[i * stride + c];
        if (a == 0 || core(i, c)) continue;
        const std::int32_t column = v[static_cast<std::size_t>(k)];
        indices[at(i, c)] = column + width * nearest_row[at(i, column)];
      }
    }
  });
  return true;
}

}  // namespace photodoc::fast

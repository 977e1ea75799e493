/*
 * Removes noise by averaging each pixel with others in a search window, weighted by how alike the
 * patches around them are. The image is cut into fixed bands of rows that run in parallel, each
 * with private sums. Within a band the work goes offset by offset: squared differences to a
 * shifted image are averaged along rows, then summed down columns with a running sum, turned into
 * weights through a table and accumulated. After the last offset the pixel itself joins with its
 * largest neighbour weight and the sums are divided.
 */
#include "raster-engine/filters/nlm_filter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// Running column sums restart at each band, so this size affects rounding in the last digits; the
// thread count does not, because bands never depend on it.
constexpr std::int32_t kBandRows = 48;
constexpr std::int32_t kTableSize = 4097;
// Scaled by 256 this stays below 4096, so the integer part is at most 4095 and the entry after it
// is still inside the table.
constexpr double kBelowSixteen = 15.999999999999998;  // the double just below 16

// exp(-i / 256) for i = 0 .. 4096: exponents 0 to 16 in steps of 1/256;
// two zeros follow, the weight of distances past the table.
constexpr std::int32_t kPastTable = kTableSize;
const float* weight_table() {
  // A static local is initialised once even when several bands arrive together, and is only read
  // afterwards.
  static const std::array<float, kTableSize + 2> table = [] {
    std::array<float, kTableSize + 2> t{};
    for (int i = 0; i < kTableSize - 1; ++i) t[static_cast<std::size_t>(i)] = static_cast<float>(std::exp(-i / 256.0));
    t[kTableSize - 1] = static_cast<float>(std::exp(-16.0));
    return t;
  }();
  return table.data();
}

// The normalised distance d of the weight rule.
struct WeightRule {
  // Twice the noise variance is the squared difference expected between two equal pixels with
  // independent noise, so it is taken off the distance before weighting.
  double two_sigma2;
  double h2;
  // A tiny or negative h gets a small positive square to keep the division defined; the weight is
  // then practically 1 or 0.
  WeightRule(double sigma, double h) : two_sigma2(2 * sigma * sigma), h2(h <= 1e-12 ? 1e-24 : h * h) {}
};

// A weight of 0 means the offset contributes nothing.
inline float weight_of(double distance, const WeightRule& rule, const float* table) {
  const double d = (distance - rule.two_sigma2) / rule.h2;
  if (d <= 0) return 1.0f;
  // Written as a negation so that NaN also yields 0.
  if (!(d < 16)) return 0.0f;
  const double scaled = 256 * d;
  const auto i = static_cast<std::int32_t>(scaled);
  const auto f = static_cast<float>(scaled - i);
  const float w = table[i] + (table[i + 1] - table[i]) * f;
  return w > 0 ? w : 0.0f;
}

// out[x] = row[clamp(x + dx, 0, width - 1)].
void shifted_row(const float* row, std::int32_t width, std::int32_t dx, float* out) {
  // For width 5 and dx 2, lo is 0 and hi is 3: three samples are copied from row[2] and the last
  // two repeat row[4]. Shifts beyond the width leave no middle part and the whole row repeats one
  // edge sample.
  const std::int32_t lo = std::clamp(-dx, 0, width), hi = std::clamp(width - dx, lo, width);
  for (std::int32_t x = 0; x < lo; ++x) out[x] = row[0];
  if (hi > lo) std::memcpy(out + lo, row + lo + dx, sizeof(float) * static_cast<std::size_t>(hi - lo));
  for (std::int32_t x = hi; x < width; ++x) out[x] = row[width - 1];
}

KORVI_VECTOR_CLONES
void squared_difference(const float* a, const float* b, std::int32_t n, float* out) {
  for (std::int32_t x = 0; x < n; ++x) {
    const float d = a[x] - b[x];
    out[x] = d * d;
  }
}

// The mean over the window [x - p, x + p] clipped to the row, by a sliding
// sum in double.
void horizontal_mean(const float* d, std::int32_t width, std::int32_t p, const float* reciprocal, float* out) {
  // Double keeps the rounding left by repeated adding and subtracting small across a long row.
  double sum = 0;
  for (std::int32_t x = 0; x <= std::min(p, width - 1); ++x) sum += d[x];
  for (std::int32_t x = 0; x < width; ++x) {
    // The mean is written before the window slides. reciprocal[x] must match the clipped window:
    // with p 1, x 0 has two samples, not three.
    out[x] = static_cast<float>(sum * reciprocal[x]);
    if (x - p >= 0) sum -= d[x - p];
    if (x + p + 1 < width) sum += d[x + p + 1];
  }
}

KORVI_VECTOR_CLONES
void add_to(float* sum, const float* row, std::int32_t n) {
  for (std::int32_t x = 0; x < n; ++x) sum[x] += row[x];
}
KORVI_VECTOR_CLONES
void subtract_from(float* sum, const float* row, std::int32_t n) {
  for (std::int32_t x = 0; x < n; ++x) sum[x] -= row[x];
}

// weight_of in two steps, so that the arithmetic vectorises: the table
// position of every pixel (d <= 0 reads T[0] = 1 with no fraction; d >= 16
// and NaN read the zeros past the table), then the lookups.
KORVI_VECTOR_CLONES
void table_positions(const float* __restrict colsum, float inv_rows, std::int32_t n, double two_sigma2, double h2,
                     std::int32_t* __restrict index, float* __restrict fraction) {
  for (std::int32_t x = 0; x < n; ++x) {
    const float distance = colsum[x] * inv_rows;
    const double d = (static_cast<double>(distance) - two_sigma2) / h2;
    // Limiting to 0..just under 16 comes before the integer conversion, which is undefined for NaN
    // or values too large. NaN fails the comparison and becomes 0.
    const double low = d > 0.0 ? d : 0.0;
    const double scaled = 256 * (low < kBelowSixteen ? low : kBelowSixteen);
    const auto i = static_cast<std::int32_t>(scaled);
    const float f = static_cast<float>(scaled - static_cast<double>(i));
    // All bits set when d is below 16, else zero, so the next line picks i or kPastTable without a
    // branch.
    const std::int32_t inside = -static_cast<std::int32_t>(d < 16);
    index[x] = (i & inside) | (kPastTable & ~inside);
    fraction[x] = d < 16 ? f : 0.0f;
  }
}

void weight_row(const std::int32_t* index, const float* fraction, std::int32_t n, const float* table, float* weight) {
  for (std::int32_t x = 0; x < n; ++x) {
    const float t0 = table[index[x]], t1 = table[index[x] + 1];
    weight[x] = std::max(t0 + (t1 - t0) * fraction[x], 0.0f);
  }
}

// Adds one offset's contribution to the three running results. The largest weight is kept for the
// centre pixel, which is added at the end.
KORVI_VECTOR_CLONES
void accumulate_row(const float* __restrict weight, const float* __restrict neighbour, std::int32_t n,
                    float* __restrict acc, float* __restrict wsum, float* __restrict wmax) {
  for (std::int32_t x = 0; x < n; ++x) {
    const float w = weight[x];
    acc[x] += w * neighbour[x];
    wsum[x] += w;
    wmax[x] = std::max(wmax[x], w);
  }
}

// hmean covers the band plus its patch margin, and acc, wsum and wmax cover the band's rows; the
// rest hold one row. Reuse between bands saves allocations, so filter_band has to reset whatever
// accumulates.
struct BandScratch {
  std::vector<float> hmean, acc, wsum, wmax, colsum, diff, shifted, reciprocal, fraction;
  std::vector<std::int32_t> index;
};

void filter_band(const ConstPlaneF& src, const PlaneF& dst, std::int32_t r0, std::int32_t r1, std::int32_t p,
                 std::int32_t s, const WeightRule& rule, BandScratch& b) {
  const std::int32_t w = src.width, h = src.height;
  // Patches reach p rows beyond the band, so rows 48..95 with p 3 need means of rows 45..98. These
  // margins are recomputed by the neighbouring band, which keeps bands independent.
  const std::int32_t wr0 = std::max(0, r0 - p), wr1 = std::min(h, r1 + p);
  const std::int32_t rows = r1 - r0, working = wr1 - wr0;
  const auto W = static_cast<std::size_t>(w);
  b.hmean.assign(W * static_cast<std::size_t>(working), 0.0f);
  b.acc.assign(W * static_cast<std::size_t>(rows), 0.0f);
  b.wsum.assign(W * static_cast<std::size_t>(rows), 0.0f);
  b.wmax.assign(W * static_cast<std::size_t>(rows), 0.0f);
  b.colsum.assign(W, 0.0f);
  b.diff.assign(W, 0.0f);
  b.shifted.assign(W, 0.0f);
  b.reciprocal.resize(W);
  b.fraction.resize(W);
  b.index.resize(W);
  for (std::int32_t x = 0; x < w; ++x)
    b.reciprocal[static_cast<std::size_t>(x)] =
        1.0f / static_cast<float>(std::min(w - 1, x + p) - std::max(0, x - p) + 1);
  const float* table = weight_table();

  for (std::int32_t dy = -s; dy <= s; ++dy) {
    for (std::int32_t dx = -s; dx <= s; ++dx) {
      // The pixel compared with itself has distance 0 and would always get weight 1, outweighing
      // its neighbours; it is added after the loops instead.
      if (dy == 0 && dx == 0) continue;
      for (std::int32_t y = wr0; y < wr1; ++y) {
        // Coordinates outside the image repeat the nearest edge sample, vertically by this clamp
        // and horizontally inside shifted_row.
        shifted_row(src.row(std::clamp(y + dy, 0, h - 1)), w, dx, b.shifted.data());
        squared_difference(src.row(y), b.shifted.data(), w, b.diff.data());
        horizontal_mean(b.diff.data(), w, p, b.reciprocal.data(), b.hmean.data() + W * static_cast<std::size_t>(y - wr0));
      }
      auto hrow = [&](std::int32_t y) { return b.hmean.data() + W * static_cast<std::size_t>(y - wr0); };
      std::fill(b.colsum.begin(), b.colsum.end(), 0.0f);
      // Starts the sum with the rows of the band's first patch; later rows only swap one row out
      // and one in.
      for (std::int32_t y = std::max(0, r0 - p); y <= std::min(h - 1, r0 + p); ++y) add_to(b.colsum.data(), hrow(y), w);
      for (std::int32_t r = r0; r < r1; ++r) {
        if (r > r0) {
          // Both bounds tests mirror the clipping in the count below, so colsum always holds
          // exactly the rows it is divided by.
          if (r - 1 - p >= 0) subtract_from(b.colsum.data(), hrow(r - 1 - p), w);
          if (r + p <= h - 1) add_to(b.colsum.data(), hrow(r + p), w);
        }
        // Near the top or bottom fewer rows take part: with height 100 and p 3, row 1 has rows
        // 0..4, which is 5.
        const std::int32_t count = std::min(h - 1, r + p) - std::max(0, r - p) + 1;
        const float inv_rows = 1.0f / static_cast<float>(count);
        shifted_row(src.row(std::clamp(r + dy, 0, h - 1)), w, dx, b.shifted.data());
        const std::size_t at = W * static_cast<std::size_t>(r - r0);
        table_positions(b.colsum.data(), inv_rows, w, rule.two_sigma2, rule.h2, b.index.data(), b.fraction.data());
        // diff is finished as a difference buffer at this point and now carries the weights of the
        // row.
        weight_row(b.index.data(), b.fraction.data(), w, table, b.diff.data());
        accumulate_row(b.diff.data(), b.shifted.data(), w, b.acc.data() + at, b.wsum.data() + at, b.wmax.data() + at);
      }
    }
  }
  for (std::int32_t r = r0; r < r1; ++r) {
    const float* in = src.row(r);
    float* out = dst.row(r);
    const std::size_t at = W * static_cast<std::size_t>(r - r0);
    for (std::int32_t x = 0; x < w; ++x) {
      const float m = b.wmax[at + static_cast<std::size_t>(x)], sum = b.wsum[at + static_cast<std::size_t>(x)];
      // Example: input 10 with one neighbour of 20 at weight 0.5 gives (0.5 * 10 + 10) / 1 = 15.
      // If every weight is 0 the division is undefined and the input passes through.
      out[x] = m + sum > 0 ? (m * in[x] + b.acc[at + static_cast<std::size_t>(x)]) / (m + sum) : in[x];
    }
  }
}

}  // namespace

float nlm_weight(double distance, double sigma, double h) {
  return weight_of(distance, WeightRule(sigma, h), weight_table());
}

bool nlm_f32(const ConstPlaneF& src, const NLMOptions& options, const PlaneF& dst, std::string* error) {
  if (!src.valid()) return refuse(error, "nlm_f32: invalid source");
  if (!dst.valid() || dst.width != src.width || dst.height != src.height)
    return refuse(error, "nlm_f32: the destination must have the source's size");
  // Bands read source rows that other bands are responsible for, so writing into the same buffer
  // would mix filtered pixels into the comparison.
  if (dst.data == src.data) return refuse(error, "nlm_f32: the destination may not alias the source");
  const std::int32_t p = std::clamp(options.patch_radius, 0, 8);
  const std::int32_t s = std::min(options.search_radius, 32);
  // A search radius below 1 leaves no neighbour to average with, so the result is a plain copy.
  if (s < 1) {
    for (std::int32_t y = 0; y < src.height; ++y)
      std::memcpy(dst.row(y), src.row(y), sizeof(float) * static_cast<std::size_t>(src.width));
    return true;
  }
  const WeightRule rule(options.sigma, options.h);
  // Rounds up so the last band may be short: height 100 gives three bands, the last with rows
  // 96..99.
  const std::int32_t bands = (src.height + kBandRows - 1) / kBandRows;
  std::atomic<bool> ok{true};
  platform::parallel_bands(bands, 1, options.threads, [&](int first, int last) {
    try {
      BandScratch scratch;
      for (int band = first; band < last; ++band)
        filter_band(src, dst, band * kBandRows, std::min(src.height, (band + 1) * kBandRows), p, s, rule, scratch);
    } catch (const std::bad_alloc&) {
      // The failure leaves the task as a flag, not an exception. It ends the rest of this task's
      // bands and fails the whole call, though other rows may already be written.
      ok.store(false, std::memory_order_relaxed);
    }
  });
  return ok ? true : refuse(error, "nlm_f32: out of memory");
}

}  // namespace photodoc::fast

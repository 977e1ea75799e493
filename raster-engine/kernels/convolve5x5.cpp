/*
 * Correlates a plane with a 5×5 integer kernel, then scales, offsets and clamps the sums.
 * plan_conv5x5 turns the kernel into a plan that the bands share, and its flags choose between
 * separable_row, small_row and general_row. The first two serve 8-bit samples and read results
 * from a table that fill_table computed with value_of; the last calls value_of per sample, so the
 * paths round alike. A band slides five padded rows down the source and, on the separable path,
 * their row sums beside them.
 */
#include "raster-engine/kernels/convolve5x5.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// Shifts a signed sum to a table index: -32768…32767 becomes 0…65535. The plan must keep the sums
// of both table paths in that range, as the row loops do not check it.
constexpr std::int32_t kTableCentre = 32768;

// offset + floor((sign * sum + divisor / 2) / divisor), limited to 0…top.
std::int64_t value_of(const Conv5x5Plan& plan, std::int64_t sum, std::int64_t offset, std::int64_t top) {
  std::int64_t v = 0;
  if (plan.divisor == 1) {
    v = plan.sign * sum + offset;
  } else {
    // Unsigned division truncates, which equals floor once the lift has made the dividend
    // non-negative; subtracting bias takes the lift out again. With divisor 4, bias 16384 and
    // rounder 65538, a sum of -6 gives 65532 / 4 - 16384 = -1, so -1.5 rounds upward.
    const std::uint64_t lifted = plan.rounder + static_cast<std::uint64_t>(plan.sign * sum);
    v = static_cast<std::int64_t>(lifted / static_cast<std::uint64_t>(plan.divisor)) + offset -
        static_cast<std::int64_t>(plan.bias);
  }
  return std::clamp<std::int64_t>(v, 0, top);
}

// Sums -range…range divided (truncating) by `divisor` map to their 8-bit
// values; sums beyond either end take that end's value.
void fill_table(Conv5x5Plan& plan, std::int32_t range, std::int32_t divisor) {
  plan.table.resize(65536);
  for (std::int32_t i = 0; i < 65536; ++i) {
    // Separable sums carry the pivot as an extra factor, so the sums that occur divide exactly;
    // truncation affects just the entries that no sum reaches.
    const std::int32_t s = std::clamp(i - kTableCentre, -range, range);
    plan.table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value_of(plan, s / divisor, plan.offset, 255));
  }
}

template <typename Sample>
struct Band5 {
  const PlaneView<Sample>& source;
  const PlaneView<Sample>& destination;
  const IRect& rect;
  const Conv5x5Plan& plan;
};

// Padded row for source row `row` (clamped): index k holds column
// clamp(rect.left - 2 + k), for k in 0 .. width + 3.
template <typename Sample>
void load_row(const PlaneView<Sample>& source, const IRect& rect, std::int32_t row, Sample* into) {
  const Sample* in = source.row(std::clamp(row, 0, source.rows - 1));
  const std::int32_t last = source.cols - 1;
  into[0] = in[std::clamp(rect.left - 2, 0, last)];
  into[1] = in[std::clamp(rect.left - 1, 0, last)];
  std::copy_n(in + rect.left, rect.width(), into + 2);
  into[rect.width() + 2] = in[std::min(rect.right, last)];
  into[rect.width() + 3] = in[std::min(rect.right + 1, last)];
}

KORVI_VECTOR_CLONES
void row_sums(const std::uint8_t* padded, const std::int32_t* factors, std::int32_t w, std::int32_t* out) {
  for (std::int32_t x = 0; x < w; ++x) out[x] = 0;
  for (std::int32_t j = 0; j < 5; ++j) {
    const std::int32_t f = factors[j];
    if (f == 0) continue;
    // padded[x + j] lies j - 2 columns from x, so factor 2 falls on the sample itself.
    for (std::int32_t x = 0; x < w; ++x) out[x] += f * padded[x + j];
  }
}

KORVI_VECTOR_CLONES
void separable_row(std::int32_t* const* sums, const std::int32_t* col_factors, const std::uint8_t* table,
                   std::int32_t w, std::int32_t* acc, std::uint8_t* out) {
  for (std::int32_t x = 0; x < w; ++x) acc[x] = 0;
  for (std::int32_t i = 0; i < 5; ++i) {
    const std::int32_t f = col_factors[i];
    if (f == 0) continue;
    for (std::int32_t x = 0; x < w; ++x) acc[x] += f * sums[i][x];
  }
  // acc holds the kernel sum times the pivot here, and the table has that division built in.
  for (std::int32_t x = 0; x < w; ++x) out[x] = table[acc[x] + kTableCentre];
}

KORVI_VECTOR_CLONES
void small_row(std::uint8_t* const* rows, const Conv5x5Plan& plan, std::int32_t w, std::int32_t* acc,
               std::uint8_t* out) {
  for (std::int32_t x = 0; x < w; ++x) acc[x] = 0;
  for (const Conv5x5Tap& t : plan.taps) {
    const std::uint8_t* in = rows[t.row] + t.col;
    const std::int32_t wt = t.weight;
    for (std::int32_t x = 0; x < w; ++x) acc[x] += wt * in[x];
  }
  const std::uint8_t* table = plan.table.data();
  for (std::int32_t x = 0; x < w; ++x) out[x] = table[acc[x] + kTableCentre];
}

// Takes every 16-bit kernel and the 8-bit ones that fit neither table path. offset and top are
// passed in because they depend on the sample width.
template <typename Sample>
void general_row(Sample* const* rows, const Conv5x5Plan& plan, std::int32_t w, std::int64_t* acc, Sample* out,
                 std::int64_t offset, std::int64_t top) {
  for (std::int32_t x = 0; x < w; ++x) acc[x] = 0;
  for (const Conv5x5Tap& t : plan.taps) {
    const Sample* in = rows[t.row] + t.col;
    const std::int64_t wt = t.weight;
    for (std::int32_t x = 0; x < w; ++x) acc[x] += wt * in[x];
  }
  for (std::int32_t x = 0; x < w; ++x) out[x] = static_cast<Sample>(value_of(plan, acc[x], offset, top));
}

template <typename Sample>
bool convolve(const PlaneView<Sample>& source, const PlaneView<Sample>& destination, const IRect& rect,
              const Conv5x5& kernel, std::string* error) {
  constexpr bool kDeep = sizeof(Sample) == 2;
  if (!check_views(source, destination, rect, error)) return false;
  if (kernel.scale == 0) {
    set_error(error, "the Custom scale cannot be 0");
    return false;
  }
  Conv5x5Plan plan;
  try {
    plan = plan_conv5x5(kernel, !kDeep);
  } catch (const std::bad_alloc&) {
    set_error(error, "could not allocate the Custom filter table");
    return false;
  }
  // 255 * 257 is 65535, so the offset shifts 16-bit samples by the same share of full scale: 10
  // becomes 2570.
  const std::int64_t offset = kDeep ? 257 * static_cast<std::int64_t>(plan.offset) : plan.offset;
  const std::int64_t top = kDeep ? 65535 : 255;
  const std::int32_t w = rect.width();
  const std::size_t padded = static_cast<std::size_t>(w) + 4;
  std::atomic<bool> ok{true};
  parallel_bands({0, 0, rect.height(), w}, 2, [&](const IRect& band) {
    std::vector<Sample> ring;
    std::vector<std::int32_t> sums, acc32;
    std::vector<std::int64_t> acc64;
    try {
      ring.resize(5 * padded);
      if (plan.separable) sums.resize(5 * static_cast<std::size_t>(w));
      if (plan.separable || plan.small) {
        acc32.resize(static_cast<std::size_t>(w));
      } else {
        acc64.resize(static_cast<std::size_t>(w));
      }
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    Sample* rows[5];
    std::int32_t* row_sum[5] = {};
    for (int k = 0; k < 5; ++k) {
      rows[k] = ring.data() + static_cast<std::size_t>(k) * padded;
      if (plan.separable) row_sum[k] = sums.data() + static_cast<std::size_t>(k) * w;
    }
    // Runs the horizontal pass as the row arrives, so a row that serves five output rows is
    // filtered across once per band.
    auto load = [&](std::int32_t slot, std::int32_t row) {
      load_row(source, rect, row, rows[slot]);
      if constexpr (!kDeep) {
        if (plan.separable) row_sums(rows[slot], plan.row_factors, w, row_sum[slot]);
      }
    };
    for (std::int32_t k = 0; k < 5; ++k) load(k, rect.top + band.top + k - 2);
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      if (y > band.top) {
        // Both rings must turn in step, so that load(4, …) overwrites the oldest row and the
        // oldest sums.
        std::rotate(rows, rows + 1, rows + 5);
        std::rotate(row_sum, row_sum + 1, row_sum + 5);
        load(4, rect.top + y + 2);
      }
      Sample* out = destination.row(y);
      if constexpr (!kDeep) {
        if (plan.separable) {
          separable_row(row_sum, plan.col_factors, plan.table.data(), w, acc32.data(), out);
          continue;
        }
        if (plan.small) {
          small_row(rows, plan, w, acc32.data(), out);
          continue;
        }
      }
      general_row(rows, plan, w, acc64.data(), out, offset, top);
    }
  });
  if (!ok) {
    set_error(error, "could not allocate the Custom filter rows");
    return false;
  }
  return true;
}

}  // namespace

Conv5x5Plan plan_conv5x5(const Conv5x5& kernel, bool table_paths) {
  Conv5x5Plan plan;
  std::int32_t w[25];
  std::int64_t sum_abs = 0;
  for (int i = 0; i < 25; ++i) {
    w[i] = std::clamp(kernel.weights[i], -999, 999);
    sum_abs += std::abs(w[i]);
    if (w[i] != 0) plan.taps.push_back({i / 5, i % 5, w[i]});
  }
  // An all-zero kernel still gets one tap, so the row loops run as usual with a sum of 0 and yield
  // the clamped offset.
  if (plan.taps.empty()) plan.taps.push_back({2, 2, 0});
  plan.sign = kernel.scale < 0 ? -1 : 1;
  // Widening before abs matters for the smallest 32-bit scale, whose magnitude does not fit 32
  // bits.
  plan.divisor = std::max<std::int64_t>(std::abs(static_cast<std::int64_t>(kernel.scale)), 1);
  plan.offset = kernel.offset;
  // sum_abs * 65535 bounds the magnitude of a sum at both depths, so divisor * bias exceeds it and
  // the dividend in value_of stays positive. Nine weights of 1 with scale 9 give bias 65536 and
  // rounder 589828.
  plan.bias = static_cast<std::uint64_t>(sum_abs * 65535 / plan.divisor + 1);
  plan.rounder = static_cast<std::uint64_t>(plan.divisor) * plan.bias + static_cast<std::uint64_t>(plan.divisor / 2);
  if (!table_paths) return plan;

  std::int32_t pivot = -1;
  for (int i = 0; i < 25; ++i) {
    if (w[i] != 0 && (pivot < 0 || std::abs(w[i]) > std::abs(w[pivot]))) pivot = i;
  }
  if (pivot >= 0) {
    const std::int32_t g = pivot / 5, f = pivot % 5;
    bool rank_one = true;
    // Rank one means that a weight times the pivot equals its row factor times its column factor;
    // in this form the test needs no division. In the outer product of 1 2 1 with itself, a corner
    // passes with 1 * 4 == 2 * 2.
    for (int i = 0; i < 5 && rank_one; ++i) {
      for (int j = 0; j < 5 && rank_one; ++j)
        rank_one = std::int64_t{w[i * 5 + j]} * w[pivot] == std::int64_t{w[g * 5 + j]} * w[i * 5 + f];
    }
    std::int64_t row_abs = 0, col_abs = 0;
    for (int k = 0; k < 5; ++k) {
      plan.row_factors[k] = w[g * 5 + k];
      plan.col_factors[k] = w[k * 5 + f];
      row_abs += std::abs(plan.row_factors[k]);
      col_abs += std::abs(plan.col_factors[k]);
    }
    const std::int64_t reach = row_abs * col_abs * 255;
    // Two passes cost at most ten products a sample, so kernels of up to nine taps are left to the
    // other paths. A box of 25 ones has reach 5 * 5 * 255 = 6375 and is separable. The outer
    // product of 1 2 2 2 1 with itself reaches 16 * 16 * 255 = 65280, too far for the table, but
    // its sum_abs of 64 makes it small.
    if (rank_one && plan.taps.size() > 9 && reach < kTableCentre) {
      plan.separable = true;
      plan.pivot = w[pivot];
      fill_table(plan, static_cast<std::int32_t>(reach), plan.pivot);
      return plan;
    }
  }
  // 128 * 255 = 32640 still fits the table; 129 would reach 32895.
  if (sum_abs <= 128) {
    plan.small = true;
    fill_table(plan, static_cast<std::int32_t>(sum_abs * 255), 1);
  }
  return plan;
}

bool convolve5x5_u8(const View8& source, const View8& destination, const IRect& rect, const Conv5x5& kernel,
                    std::string* error) {
  return convolve(source, destination, rect, kernel, error);
}

bool convolve5x5_u16(const View16& source, const View16& destination, const IRect& rect, const Conv5x5& kernel,
                     std::string* error) {
  return convolve(source, destination, rect, kernel, error);
}

}  // namespace photodoc::fast

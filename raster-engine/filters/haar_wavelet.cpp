/*
 * Transforms a float plane in place into averages and differences of neighbouring pairs, undoes
 * that, and removes noise by shrinking the differences in between. A list of level sizes drives
 * everything: the forward pass walks it from large to small, rows then columns, and the inverse
 * walks it back with the columns first. Forward, shrink and inverse must get the same level count
 * to address the same coefficients. Lines and column blocks go through scratch buffers owned by
 * one band each.
 */
#include "raster-engine/filters/haar_wavelet.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// Twice its square is 1, so the same factor serves both directions: 3 and 1 become 2.828 and
// 1.414, and (2.828 + 1.414) * 0.7071 gives 3 back, up to float rounding.
constexpr float kScale = 0.70710677f;
constexpr std::int32_t kColumnBlock = 64;

struct Level {
  std::int32_t w, h;
};

// Lists sizes before each level. A 5 x 3 plane gives 5 x 3 and 3 x 2, then stops at 2 x 1, however
// many levels are asked for.
std::vector<Level> levels_of(const PlaneF& plane, std::int32_t levels) {
  std::vector<Level> out;
  std::int32_t w = plane.width, h = plane.height;
  while (static_cast<std::int32_t>(out.size()) < levels && w > 1 && h > 1) {
    out.push_back({w, h});
    w = (w + 1) / 2;
    h = (h + 1) / 2;
  }
  return out;
}

// One line of n samples at `step` floats apart, through the scratch line.
void forward_line(float* x, std::int64_t step, std::int32_t n, float* scratch) {
  // The low half takes the extra sample of an odd line: for n = 5 the sums go to 0 and 1, the
  // unpaired sample to 2 and the differences to 3 and 4.
  const std::int32_t half = (n + 1) / 2;
  for (std::int32_t k = 0; k < n / 2; ++k) {
    const float a = x[2 * k * step], b = x[(2 * k + 1) * step];
    scratch[k] = (a + b) * kScale;
    scratch[half + k] = (a - b) * kScale;
  }
  if (n % 2 != 0) scratch[half - 1] = x[(n - 1) * step];
  // Results wait in scratch until now because writing them straight into x would overwrite samples
  // that later pairs still need.
  for (std::int32_t i = 0; i < n; ++i) x[i * step] = scratch[i];
}

void inverse_line(float* x, std::int64_t step, std::int32_t n, float* scratch) {
  if (n < 2) return;
  const std::int32_t half = (n + 1) / 2;
  for (std::int32_t k = 0; k < n / 2; ++k) {
    const float low = x[k * step], high = x[(half + k) * step];
    scratch[2 * k] = (low + high) * kScale;
    scratch[2 * k + 1] = (low - high) * kScale;
  }
  // The unpaired sample was stored without scaling, so it returns as it is.
  if (n % 2 != 0) scratch[n - 1] = x[(half - 1) * step];
  for (std::int32_t i = 0; i < n; ++i) x[i * step] = scratch[i];
}

// The columns of a level, a block of columns at a time: the block's rows
// are transformed side by side, so every column sees the arithmetic of
// forward_line / inverse_line.
KORVI_VECTOR_CLONES
void forward_columns(const PlaneF& p, std::int32_t x0, std::int32_t n, std::int32_t h, float* block) {
  // Block row k holds the sums of plane rows 2k and 2k + 1, and row half + k their differences, n
  // floats per row. Walking along rows reads memory in order, unlike taking one column at a time.
  const std::int32_t half = (h + 1) / 2;
  for (std::int32_t k = 0; k < h / 2; ++k) {
    const float* a = p.row(2 * k) + x0;
    const float* b = p.row(2 * k + 1) + x0;
    float* lo = block + static_cast<std::size_t>(k) * n;
    float* hi = block + static_cast<std::size_t>(half + k) * n;
    for (std::int32_t i = 0; i < n; ++i) {
      lo[i] = (a[i] + b[i]) * kScale;
      hi[i] = (a[i] - b[i]) * kScale;
    }
  }
  if (h % 2 != 0) std::copy_n(p.row(h - 1) + x0, n, block + static_cast<std::size_t>(half - 1) * n);
  for (std::int32_t y = 0; y < h; ++y) std::copy_n(block + static_cast<std::size_t>(y) * n, n, p.row(y) + x0);
}

KORVI_VECTOR_CLONES
void inverse_columns(const PlaneF& p, std::int32_t x0, std::int32_t n, std::int32_t h, float* block) {
  const std::int32_t half = (h + 1) / 2;
  for (std::int32_t k = 0; k < h / 2; ++k) {
    const float* lo = p.row(k) + x0;
    const float* hi = p.row(half + k) + x0;
    float* a = block + static_cast<std::size_t>(2 * k) * n;
    float* b = block + static_cast<std::size_t>(2 * k + 1) * n;
    for (std::int32_t i = 0; i < n; ++i) {
      a[i] = (lo[i] + hi[i]) * kScale;
      b[i] = (lo[i] - hi[i]) * kScale;
    }
  }
  if (h % 2 != 0) std::copy_n(p.row(half - 1) + x0, n, block + static_cast<std::size_t>(h - 1) * n);
  for (std::int32_t y = 0; y < h; ++y) std::copy_n(block + static_cast<std::size_t>(y) * n, n, p.row(y) + x0);
}

// Runs body(first, last, scratch) over [0, count) in bands, each band with a
// scratch buffer of `scratch_floats` made before any band starts.
template <typename Body>
void in_bands(std::int32_t count, std::int32_t min_band, std::size_t scratch_floats, const Body& body) {
  // The plan is made first so that the number of scratch buffers matches the bands that will run.
  const platform::BandPlan plan = platform::plan_bands(count, min_band, platform::band_budget());
  if (plan.bands < 1) return;
  std::vector<std::vector<float>> scratch(static_cast<std::size_t>(plan.bands), std::vector<float>(scratch_floats));
  platform::parallel_bands(count, plan, [&](int first, int last) {
    // Bands start at multiples of the band length, so the division gives each band its own buffer
    // and no two share one.
    body(first, last, scratch[static_cast<std::size_t>(first / std::max(plan.band_length, 1))].data());
  });
}

void rows_pass(const PlaneF& p, const Level& l, bool forward) {
  in_bands(l.h, 16, static_cast<std::size_t>(l.w), [&](int first, int last, float* line) {
    for (int y = first; y < last; ++y) (forward ? forward_line : inverse_line)(p.row(y), 1, l.w, line);
  });
}

void columns_pass(const PlaneF& p, const Level& l, bool forward) {
  const std::int32_t blocks = (l.w + kColumnBlock - 1) / kColumnBlock;
  in_bands(blocks, 1, static_cast<std::size_t>(l.h) * kColumnBlock, [&](int first, int last, float* block) {
    for (int b = first; b < last; ++b) {
      // The last block takes what is left: 150 columns make blocks of 64, 64 and 22.
      const std::int32_t x0 = b * kColumnBlock, n = std::min(kColumnBlock, l.w - x0);
      (forward ? forward_columns : inverse_columns)(p, x0, n, l.h, block);
    }
  });
}

KORVI_VECTOR_CLONES
void soft_threshold(float* v, std::int32_t n, float t) {
  // Moves each value towards 0 by t and stops there: with t = 0.1, 0.3 becomes 0.2, -0.3 becomes
  // -0.2 and 0.05 becomes 0.
  for (std::int32_t i = 0; i < n; ++i) {
    const float d = std::fabs(v[i]) - t;
    v[i] = d > 0 ? (v[i] > 0 ? d : -d) : 0.0f;
  }
}

}  // namespace

bool haar_forward(const PlaneF& plane, std::int32_t levels, std::string* error) {
  if (!plane.valid()) return refuse(error, "haar_forward: invalid plane");
  if (levels < 0) return refuse(error, "haar_forward: negative level count");
  for (const Level& l : levels_of(plane, levels)) {
    rows_pass(plane, l, true);
    columns_pass(plane, l, true);
  }
  return true;
}

bool haar_inverse(const PlaneF& plane, std::int32_t levels, std::string* error) {
  if (!plane.valid()) return refuse(error, "haar_inverse: invalid plane");
  if (levels < 0) return refuse(error, "haar_inverse: negative level count");
  const std::vector<Level> all = levels_of(plane, levels);
  // Levels are undone from the smallest up, since each one rebuilds the low corner that the next
  // larger level needs as input.
  for (auto l = all.rbegin(); l != all.rend(); ++l) {
    columns_pass(plane, *l, false);
    rows_pass(plane, *l, false);
  }
  return true;
}

void haar_shrink(const PlaneF& plane, std::int32_t levels, float threshold) {
  // Written as a negated comparison so that a NaN threshold also returns here.
  if (!(threshold > 0) || !plane.valid() || levels < 1) return;
  for (const Level& l : levels_of(plane, levels)) {
    const std::int32_t low_rows = (l.h + 1) / 2, low_cols = (l.w + 1) / 2;
    platform::parallel_bands(l.h, 16, 0, [&](int first, int last) {
      for (int y = first; y < last; ++y) {
        // Upper rows skip their low columns: that corner holds the next level's data, or the final
        // averages, which must keep their value. Each detail coefficient is therefore shrunk once,
        // at its own level.
        if (y < low_rows) soft_threshold(plane.row(y) + low_cols, l.w - low_cols, threshold);
        else soft_threshold(plane.row(y), l.w, threshold);
      }
    });
  }
}

// A 20 x 20 plane goes 20, 10, 5 and gives 2 levels.
std::int32_t haar_level_count(std::int32_t width, std::int32_t height, std::int32_t max_levels) {
  std::int32_t count = 0;
  while (count < max_levels && width >= 8 && height >= 8) {
    ++count;
    width = (width + 1) / 2;
    height = (height + 1) / 2;
  }
  return count;
}

float estimate_noise_sigma(const ConstPlaneF& plane) {
  if (!plane.valid() || plane.width < 2 || plane.height < 2) return kNoiseFloor;
  const std::int64_t cw = plane.width / 2, ch = plane.height / 2;
  // f is the block step on both axes. A 6000 x 4000 plane has 3000 x 2000 blocks; f = 2 leaves 1.5
  // million and f = 3 about 667 thousand, so 3 is used.
  std::int64_t f = 1;
  while ((cw * ch) / (f * f) > 1000000) ++f;
  std::vector<float> values;
  values.reserve(static_cast<std::size_t>(((ch + f - 1) / f) * ((cw + f - 1) / f)));
  for (std::int64_t by = 0; by < ch; by += f) {
    const float* top = plane.row(static_cast<std::int32_t>(2 * by));
    const float* bottom = plane.row(static_cast<std::int32_t>(2 * by + 1));
    for (std::int64_t bx = 0; bx < cw; bx += f) {
      const float a = top[2 * bx], b = top[2 * bx + 1], c = bottom[2 * bx], d = bottom[2 * bx + 1];
      // Flat areas and even slopes cancel out in this difference, leaving mostly noise and fine
      // texture.
      values.push_back(std::fabs((a - b - c + d) * 0.5f));
    }
  }
  if (values.empty()) return kNoiseFloor;
  // For an even count this is the upper of the two middle values. nth_element puts it in place
  // without a full sort.
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return std::max(*middle / 0.6745f, kNoiseFloor);
}

bool haar_denoise(const PlaneF& plane, std::int32_t levels, std::string* error, float threshold) {
  if (!haar_forward(plane, levels, error)) return false;
  haar_shrink(plane, levels, threshold);
  return haar_inverse(plane, levels, error);
}

}  // namespace photodoc::fast

/*
 * Builds Gaussian and Laplacian image pyramids and collapses them back into one plane. Both
 * directions are separable: a row pass fills a small scratch window in each band, and a column
 * pass combines those rows into output rows. A Laplacian level is a Gaussian level minus the
 * expansion of the next coarser one, and the collapse adds the same expansions back from coarse to
 * fine, which restores the finest level up to rounding. Scratch memory is allocated inside the
 * bands, so a failure travels back through a shared flag and becomes an error message.
 */
#include "raster-engine/filters/pyramid.h"

#include <algorithm>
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

// The five taps kW0, kW1, kW2, kW1, kW0 add up to exactly 1, so a constant plane keeps its value
// when reduced.
constexpr float kW0 = 0.0625f, kW1 = 0.25f, kW2 = 0.375f;

// Rounds up, so an odd side keeps its last sample and a side of 1 stays 1: 5 gives 3, 4 gives 2.
std::int32_t reduced(std::int32_t n) { return (n + 1) / 2; }

// Five taps around 2x, clamped to 0..n-1, as a chain of fused multiply-adds
// in tap order; `step` is the distance between samples.
[[gnu::always_inline]] inline float down_tap(const float* f, std::ptrdiff_t step, std::int32_t x, std::int32_t n) {
  // Clamping repeats the edge sample. For x = 0 the taps -2, -1, 0, 1, 2 read samples 0, 0, 0, 1,
  // 2, which gives sample 0 a total weight of 0.6875.
  auto at = [&](std::int32_t i) { return f[std::clamp(i, 0, n - 1) * step]; };
  const std::int32_t c = 2 * x;
  float t = std::fma(kW0, at(c - 2), 0.0f);
  t = std::fma(kW1, at(c - 1), t);
  t = std::fma(kW2, at(c), t);
  t = std::fma(kW1, at(c + 1), t);
  return std::fma(kW0, at(c + 2), t);
}

// The expansion's taps for output j from a line of n samples (clamped).
[[gnu::always_inline]] inline float up_tap(const float* f, std::ptrdiff_t step, std::int32_t j, std::int32_t n) {
  auto at = [&](std::int32_t i) { return f[std::clamp(i, 0, n - 1) * step]; };
  float t;
  // An even output lies on a source sample and takes three taps, an odd one lies between two and
  // takes both equally. Output 4 reads samples 3, 2, 1 and output 5 reads 3 and 2.
  if (j % 2 == 0) {
    t = at((j + 2) / 2) * kW0;
    t = std::fma(at(j / 2), kW2, t);
    t = std::fma(at((j - 2) / 2), kW0, t);
  } else {
    t = at((j + 1) / 2) * kW1;
    t = std::fma(at((j - 1) / 2), kW1, t);
  }
  // Either branch uses only half of the kernel's weight (0.0625 + 0.375 + 0.0625, or 0.25 + 0.25),
  // so doubling brings the sum back to 1.
  return t + t;
}

// The same taps as down_tap; samples whose five taps lie inside the line
// skip the clamping, so that the loop vectorises.
KORVI_VECTOR_CLONES
void down_row(const float* in, std::int32_t n, std::int32_t count, float* out) {
  // Output x reads up to sample 2x + 2, which is inside the line only while x < (n - 1) / 2. With
  // n = 9 and count = 5, outputs 1 to 3 take the direct loop, and 0 and 4 are clamped. The outer
  // max keeps the ranges from overlapping on very short lines.
  const std::int32_t first = std::min<std::int32_t>(1, count), last = std::max(first, std::min(count, (n - 1) / 2));
  for (std::int32_t x = 0; x < first; ++x) out[x] = down_tap(in, 1, x, n);
  for (std::int32_t x = first; x < last; ++x) {
    const float* f = in + 2 * x;
    // The operations keep down_tap's order, so that an output rounds the same way whichever loop
    // computes it.
    float t = std::fma(kW0, f[-2], 0.0f);
    t = std::fma(kW1, f[-1], t);
    t = std::fma(kW2, f[0], t);
    t = std::fma(kW1, f[1], t);
    out[x] = std::fma(kW0, f[2], t);
  }
  for (std::int32_t x = last; x < count; ++x) out[x] = down_tap(in, 1, x, n);
}

// Column pass over five rows of the row pass, centre r[2].
KORVI_VECTOR_CLONES
void down_column(const float* const* r, std::int32_t width, float* out) {
  for (std::int32_t x = 0; x < width; ++x) {
    float t = std::fma(kW0, r[0][x], 0.0f);
    t = std::fma(kW1, r[1][x], t);
    t = std::fma(kW2, r[2][x], t);
    t = std::fma(kW1, r[3][x], t);
    out[x] = std::fma(kW0, r[4][x], t);
  }
}

// The same taps as up_tap; the pairs of outputs (2i, 2i + 1) whose taps lie
// inside the line skip the clamping and the parity test.
KORVI_VECTOR_CLONES
void up_row(const float* in, std::int32_t n, std::int32_t count, float* out) {
  // Pair i reads sample i + 1 and writes output 2i + 1, hence the two limits. With n = 5 and count
  // = 9 there are 4 pairs: outputs 0 and 1 are clamped, 2 to 7 come from the direct loop and 8
  // from the tail. The floor of 1 starts the tail after the two outputs already written.
  const std::int32_t pairs = std::max<std::int32_t>(1, std::min(count / 2, n - 1));
  for (std::int32_t j = 0; j < std::min<std::int32_t>(2, count); ++j) out[j] = up_tap(in, 1, j, n);
  for (std::int32_t i = 1; i < pairs; ++i) {
    float e = in[i + 1] * kW0;
    e = std::fma(in[i], kW2, e);
    e = std::fma(in[i - 1], kW0, e);
    float o = in[i + 1] * kW1;
    o = std::fma(in[i], kW1, o);
    out[2 * i] = e + e;
    out[2 * i + 1] = o + o;
  }
  for (std::int32_t j = 2 * pairs; j < count; ++j) out[j] = up_tap(in, 1, j, n);
}

// What the expansion does with the row it makes: store it, or add it to or
// subtract it from a base row (the collapse and the Laplacian level).
enum class UpMode { Store, Add, Subtract };

// Output row j of the column pass from the rows of the row pass; `a`, `b`,
// `c` as in up_tap (c unused for odd rows).
template <UpMode mode>
[[gnu::always_inline]] inline void up_column_body(bool even, const float* a, const float* b, const float* c,
                                                  const float* base, std::int32_t width, float* out) {
  if (even) {
    for (std::int32_t x = 0; x < width; ++x) {
      float t = a[x] * kW0;
      t = std::fma(b[x], kW2, t);
      t = std::fma(c[x], kW0, t);
      const float e = t + t;
      if constexpr (mode == UpMode::Store) out[x] = e;
      if constexpr (mode == UpMode::Add) out[x] = base[x] + e;
      if constexpr (mode == UpMode::Subtract) out[x] = base[x] - e;
    }
  } else {
    for (std::int32_t x = 0; x < width; ++x) {
      float t = a[x] * kW1;
      t = std::fma(b[x], kW1, t);
      const float e = t + t;
      if constexpr (mode == UpMode::Store) out[x] = e;
      if constexpr (mode == UpMode::Add) out[x] = base[x] + e;
      if constexpr (mode == UpMode::Subtract) out[x] = base[x] - e;
    }
  }
}

// Picks the mode and parity once per row, which leaves the per-sample loops free of branches. In
// Store mode base is not read and may be null.
KORVI_VECTOR_CLONES
void up_column(UpMode mode, bool even, const float* a, const float* b, const float* c, const float* base,
               std::int32_t width, float* out) {
  switch (mode) {
    case UpMode::Store: up_column_body<UpMode::Store>(even, a, b, c, base, width, out); break;
    case UpMode::Add: up_column_body<UpMode::Add>(even, a, b, c, base, width, out); break;
    case UpMode::Subtract: up_column_body<UpMode::Subtract>(even, a, b, c, base, width, out); break;
  }
}

// Output rows per chunk of a band: the row pass of a chunk stays in cache
// until its column pass reads it.
constexpr std::int32_t kChunkRows = 16;

// Halves a plane in both directions. The destination must not share samples with the source, since
// bands write output rows while others still read input rows. When one band runs out of memory the
// others still write theirs, so the destination is incomplete after a false result.
bool reduce_into(const ConstPlaneF& source, const PlaneF& destination, int threads) {
  const std::int32_t n = source.height, dw = destination.width;
  std::atomic<bool> ok{true};
  platform::parallel_bands(destination.height, 8, threads, [&](int begin, int end) {
    std::vector<float> across;
    try {
      // A chunk of 16 output rows needs source rows 2 * y0 - 2 to 2 * y1, which is 2 * 16 + 3 = 35
      // rows. For y0 = 16 and y1 = 32 these are rows 30 to 64.
      across.resize(static_cast<std::size_t>(2 * kChunkRows + 3) * static_cast<std::size_t>(dw));
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (std::int32_t y0 = begin; y0 < end; y0 += kChunkRows) {
      const std::int32_t y1 = std::min<std::int32_t>(end, y0 + kChunkRows);
      const std::int32_t lo = std::clamp(2 * y0 - 2, 0, n - 1), hi = std::clamp(2 * (y1 - 1) + 2, 0, n - 1);
      for (std::int32_t r = lo; r <= hi; ++r)
        down_row(source.row(r), source.width, dw, across.data() + static_cast<std::size_t>(r - lo) * dw);
      for (std::int32_t y = y0; y < y1; ++y) {
        const float* rows[5];
        // Rows are clamped to the plane first and then made relative to lo. As lo and hi went
        // through the same clamp, the index stays inside the window; output row 0 uses rows 0, 0,
        // 0, 1, 2.
        for (int k = 0; k < 5; ++k)
          rows[k] = across.data() + static_cast<std::size_t>(std::clamp(2 * y - 2 + k, 0, n - 1) - lo) * dw;
        down_column(rows, dw, destination.row(y));
      }
    }
  });
  return ok.load();
}

// destination = expansion of `source` (Store), or base plus / minus it; base
// may be the destination itself.
bool expand_into(const ConstPlaneF& source, UpMode mode, const ConstPlaneF& base, const PlaneF& destination,
                 int threads) {
  const std::int32_t n = source.height, dw = destination.width;
  std::atomic<bool> ok{true};
  platform::parallel_bands(destination.height, 8, threads, [&](int begin, int end) {
    std::vector<float> across;
    try {
      // Eleven rows cover a chunk whether it starts on an even or an odd row. Outputs 16 to 31
      // span source rows 7 to 16, which is 10 rows, while 17 to 32 span 7 to 17, which is 11.
      across.resize(static_cast<std::size_t>(kChunkRows / 2 + 3) * static_cast<std::size_t>(dw));
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (std::int32_t j0 = begin; j0 < end; j0 += kChunkRows) {
      const std::int32_t j1 = std::min<std::int32_t>(end, j0 + kChunkRows);
      const std::int32_t lo = std::clamp(j0 >= 2 ? (j0 - 2) / 2 : 0, 0, n - 1);
      const std::int32_t hi = std::clamp((j1 + 1) / 2, 0, n - 1);
      for (std::int32_t r = lo; r <= hi; ++r)
        up_row(source.row(r), source.width, dw, across.data() + static_cast<std::size_t>(r - lo) * dw);
      auto row = [&](std::int32_t i) { return across.data() + static_cast<std::size_t>(std::clamp(i, 0, n - 1) - lo) * dw; };
      for (std::int32_t j = j0; j < j1; ++j) {
        const bool even = j % 2 == 0;
        const float* a = even ? row((j + 2) / 2) : row((j + 1) / 2);
        const float* b = even ? row(j / 2) : row((j - 1) / 2);
        const float* c = even ? row((j - 2) / 2) : b;
        // An output sample depends on base only at its own position, which is read before the
        // write, so updating in place works. The source is read across rows and has to be a
        // separate plane.
        up_column(mode, even, a, b, c, mode == UpMode::Store ? nullptr : base.row(j), dw, destination.row(j));
      }
    }
  });
  return ok.load();
}

// A tightly packed view that owns nothing; it dangles once the vector is resized or replaced.
PlaneF view_of(std::vector<float>& level, std::int32_t w, std::int32_t h) { return {level.data(), w, h, w}; }

// Keeps the buffers when the pyramid already has this shape; their contents
// are then left as they were.
bool levels_fit(const Pyramid& p, int count, std::int32_t w, std::int32_t h) {
  // The list lengths are compared first, and a mismatch stops the loop before it indexes any of
  // them.
  bool same = static_cast<int>(p.levels.size()) == count && p.widths.size() == p.levels.size() &&
              p.heights.size() == p.levels.size();
  for (int k = 0, lw = w, lh = h; same && k < count; ++k, lw = reduced(lw), lh = reduced(lh)) {
    const auto i = static_cast<std::size_t>(k);
    same = p.widths[i] == lw && p.heights[i] == lh &&
           p.levels[i].size() == static_cast<std::size_t>(lw) * static_cast<std::size_t>(lh);
  }
  return same;
}

bool shape_levels(Pyramid& p, int count, std::int32_t w, std::int32_t h) {
  if (levels_fit(p, count, w, h)) return true;
  // The old levels must go first, because the loop appends; this also frees their memory before
  // the new buffers are requested.
  p = {};
  try {
    for (int k = 0; k < count; ++k) {
      p.levels.emplace_back(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0.0f);
      p.widths.push_back(w);
      p.heights.push_back(h);
      w = reduced(w);
      h = reduced(h);
    }
  } catch (const std::bad_alloc&) {
    // A partly built pyramid is thrown away, so callers get either all the levels or none.
    p = {};
    return false;
  }
  return true;
}

}  // namespace

bool pyramid_down(const ConstPlaneF& source, const PlaneF& destination, int threads, std::string* error) {
  if (!source.valid()) return refuse(error, "pyramid_down: invalid source plane");
  if (!destination.valid() || destination.width != reduced(source.width) || destination.height != reduced(source.height))
    return refuse(error, "pyramid_down: destination must be ((w+1)/2) x ((h+1)/2)");
  if (!reduce_into(source, destination, threads))
    return refuse(error, "pyramid_down: could not allocate the scratch plane");
  return true;
}

bool pyramid_up(const ConstPlaneF& source, const PlaneF& destination, int threads, std::string* error) {
  if (!source.valid()) return refuse(error, "pyramid_up: invalid source plane");
  if (!destination.valid()) return refuse(error, "pyramid_up: invalid destination plane");
  // Two destination sizes fit each source side, and the caller's choice decides: a source width of
  // 3 expands to 5 or 6.
  if (reduced(destination.width) != source.width || reduced(destination.height) != source.height)
    return refuse(error, "pyramid_up: the destination size must reduce to the source size");
  if (!expand_into(source, UpMode::Store, {}, destination, threads))
    return refuse(error, "pyramid_up: could not allocate the scratch plane");
  return true;
}

bool shape_pyramid(Pyramid& out, int levels, int width, int height) {
  // Uses the same minimum of 4 as gaussian_pyramid, so a pyramid shaped here can have its level 0
  // filled directly and then be passed as that function's source without reallocation.
  const int count = std::min(levels, pyramid_level_count(width, height, 4));
  if (count < 1) return false;
  return shape_levels(out, count, width, height);
}

bool gaussian_pyramid(const ConstPlaneF& source, int levels, Pyramid& out, int threads, std::string* error) {
  if (!source.valid()) return refuse(error, "gaussian_pyramid: invalid source plane");
  if (levels < 1) return refuse(error, "gaussian_pyramid: levels must be >= 1");
  const int count = std::min(levels, pyramid_level_count(source.width, source.height, 4));
  const bool inPlace = !out.levels.empty() && source.data == out.levels[0].data();
  // Reshaping would free the very buffer the source points at, so an in-place call is accepted
  // only if shape_levels will find nothing to change.
  if (inPlace && (source.stride != source.width || !levels_fit(out, count, source.width, source.height)))
    return refuse(error, "gaussian_pyramid: a source on the pyramid's own level 0 needs the pyramid shaped for it");
  if (!shape_levels(out, count, source.width, source.height))
    return refuse(error, "gaussian_pyramid: could not allocate the levels");
  if (!inPlace) {
    float* level0 = out.levels[0].data();
    platform::parallel_bands(source.height, 8, threads, [&](int begin, int end) {
      // Copies row by row because the source may have padding after each row, while the levels
      // have none.
      for (int y = begin; y < end; ++y)
        std::memcpy(level0 + static_cast<std::size_t>(y) * source.width, source.row(y), sizeof(float) * source.width);
    });
  }
  // Levels must be built in ascending order, as each one is reduced from the level just finished.
  for (int k = 1; k < count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!pyramid_down(view_of(out.levels[i - 1], out.widths[i - 1], out.heights[i - 1]),
                      view_of(out.levels[i], out.widths[i], out.heights[i]), threads, error))
      return false;
  }
  return true;
}

bool laplacian_pyramid(const ConstPlaneF& source, int levels, Pyramid& out, int threads, std::string* error) {
  if (!gaussian_pyramid(source, levels, out, threads, error)) return false;
  // Runs from fine to coarse so that level k + 1 still holds Gaussian values when level k
  // subtracts its expansion. The coarsest level is left as it is and carries the remaining low
  // frequencies. If a step fails, the pyramid is left with finer levels already converted and the
  // rest not.
  for (std::size_t k = 0; k + 1 < out.levels.size(); ++k) {
    const PlaneF level = view_of(out.levels[k], out.widths[k], out.heights[k]);
    if (!expand_into(view_of(out.levels[k + 1], out.widths[k + 1], out.heights[k + 1]), UpMode::Subtract, level, level,
                     threads))
      return refuse(error, "laplacian_pyramid: could not allocate the expansion plane");
  }
  return true;
}

bool collapse_pyramid(const Pyramid& pyramid, const PlaneF& destination, int threads, std::string* error) {
  const std::size_t n = pyramid.levels.size();
  if (n == 0) return refuse(error, "collapse_pyramid: empty pyramid");
  // Checked ahead of the size comparison, which reads element 0 of both lists.
  const bool sized = pyramid.widths.size() == n && pyramid.heights.size() == n;
  if (!sized || !destination.valid() || destination.width != pyramid.widths[0] ||
      destination.height != pyramid.heights[0]) {
    if (sized) return refuse(error, "collapse_pyramid: destination must have level 0's size");
    return refuse(error, "collapse_pyramid: a level's buffer does not match its size");
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (pyramid.widths[k] < 1 || pyramid.heights[k] < 1 ||
        pyramid.levels[k].size() != static_cast<std::size_t>(pyramid.widths[k]) * static_cast<std::size_t>(pyramid.heights[k]))
      return refuse(error, "collapse_pyramid: a level's buffer does not match its size");
  }
  auto level_view = [&](std::size_t k) {
    return ConstPlaneF(pyramid.levels[k].data(), pyramid.widths[k], pyramid.heights[k], pyramid.widths[k]);
  };
  if (n == 1) {
    for (std::int32_t y = 0; y < destination.height; ++y)
      std::memcpy(destination.row(y), level_view(0).row(y), sizeof(float) * destination.width);
    return true;
  }
  // Two running planes of level 1's size take turns; the finest expansion
  // goes straight into the destination.
  OwnedPlaneF turns[2];
  if (!turns[0].allocate(pyramid.widths[1], pyramid.heights[1]) || (n > 2 && !turns[1].allocate(pyramid.widths[1], pyramid.heights[1])))
    return refuse(error, "collapse_pyramid: could not allocate the running plane");
  // Starts as a view of the coarsest level itself; it is only read, so the pyramid stays
  // unchanged.
  ConstPlaneF running = level_view(n - 1);
  int next = 0;
  // Visits levels n - 2 down to 0. With four levels, level 3 expanded plus level 2 goes into
  // turns[0], that expanded plus level 1 into turns[1], and that expanded plus level 0 into the
  // destination.
  for (std::size_t k = n - 1; k-- > 0;) {
    const PlaneF target = k == 0 ? destination
                                 : PlaneF{turns[next].samples.get(), pyramid.widths[k], pyramid.heights[k],
                                          pyramid.widths[k]};
    if (!expand_into(running, UpMode::Add, level_view(k), target, threads))
      return refuse(error, "collapse_pyramid: could not allocate the running plane");
    running = target;
    // The plane just written is the next step's source, so the next result has to go into the
    // other one.
    next = 1 - next;
  }
  return true;
}

int pyramid_level_count(int width, int height, int minimum) {
  if (width < 1 || height < 1) return 0;
  // A side of 1 reduces to 1 again, so with a minimum below 1 the size test would never end the
  // loop.
  minimum = std::max(minimum, 1);
  int count = 1;
  // Stops once either side is at or below the minimum, so the last level may be smaller than it.
  // For 64 x 48 and a minimum of 4 the sizes are 64 x 48, 32 x 24, 16 x 12, 8 x 6 and 4 x 3,
  // giving 5.
  while (width > minimum && height > minimum && count < 33) {
    width = reduced(width);
    height = reduced(height);
    ++count;
  }
  return count;
}

}  // namespace photodoc::fast

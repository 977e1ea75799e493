/*
 * Replaces each pixel of a rect by the largest or smallest sample in a square or octagonal
 * neighbourhood, with work per sample that hardly grows with the radius. Lines are cut into blocks
 * as long as the window, with running results from both ends of each block, so a window is one
 * backward and one forward value combined. min_or_max_vhgw_impl checks the request and allocates
 * two padded planes. run_passes then fills the first and runs the horizontal, vertical and, for
 * the octagon, two diagonal passes, each relying on the area the pass before completed.
 */
#include "raster-engine/kernels/min_max_filter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/sample_traits.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// The refusal text in min_or_max_vhgw_impl spells this limit out, so the two must change together.
constexpr int kMaxRadius = 500;
// Vertical and diagonal passes work on strips of this many columns.
constexpr std::int32_t kStrip = 64;

template <typename T, bool kMax>
struct Op {
  // Samples are unsigned, so 0 can never win a maximum and the largest value can never win a
  // minimum; filling with it leaves results alone.
  static constexpr T kIdentity = kMax ? T{0} : std::numeric_limits<T>::max();
  static T apply(T a, T b) { return kMax ? (a > b ? a : b) : (a < b ? a : b); }
};

// A padded plane: `cols` samples per row, rows back to back.
template <typename T>
struct Padded {
  // Borrowed: the buffers belong to min_or_max_vhgw_impl and must outlive the passes.
  T* data;
  std::int32_t cols;
  std::int32_t rows;
  T* row(std::int32_t r) const { return data + static_cast<std::ptrdiff_t>(r) * cols; }
};

// One line pass over a row, in place: columns first..end-1 become the
// operation over first-g..end-1+g. `forward` and `backward` hold at least
// ((end - first) + 4g) / (2g + 1) * (2g + 1) samples.
template <typename T, bool kMax>
[[gnu::always_inline]] inline void line_pass(T* line, std::int32_t length, std::int32_t g, std::int32_t first,
                                             std::int32_t end, T* forward, T* backward) {
  using O = Op<T, kMax>;
  const std::int32_t span = 2 * g + 1;
  const std::int32_t count = end - first;
  // Rounds the count + 2g samples read up to whole blocks: 4 outputs with g = 1 read 6 samples and
  // take 8 / 3 = 2 blocks.
  const std::int32_t blocks = (count + 4 * g) / span;
  // Reading starts g samples before `first`, so `first` must be at least g. Only the right end is
  // guarded, through `available`.
  const T* in = line + first - g;
  const std::int32_t available = length - (first - g);
  for (std::int32_t b = 0; b < blocks; ++b) {
    const std::int32_t base = b * span;
    const std::int32_t real = std::clamp(available - base, 0, span);
    T acc = O::kIdentity;
    // Past the end of the line, forward repeats its last result and backward starts from the
    // identity, so missing samples have no effect.
    for (std::int32_t j = 0; j < real; ++j) forward[base + j] = acc = O::apply(acc, in[base + j]);
    for (std::int32_t j = real; j < span; ++j) forward[base + j] = acc;
    acc = O::kIdentity;
    for (std::int32_t j = span - 1; j >= real; --j) backward[base + j] = O::kIdentity;
    for (std::int32_t j = real - 1; j >= 0; --j) backward[base + j] = acc = O::apply(acc, in[base + j]);
  }
  // A window is exactly one block long, so it crosses at most one block boundary: backward[k]
  // covers the part up to the boundary and forward[k + 2g] the rest. For the maximum of 3 1 4 1 5
  // 9 with g = 1, forward is 3 3 4 1 5 9, backward is 4 4 4 9 9 9, and the outputs are 4 4 5 9.
  // The line is overwritten only once both arrays are complete, which is what allows working in
  // place.
  for (std::int32_t k = 0; k < count; ++k) line[first + k] = O::apply(backward[k], forward[k + 2 * g]);
}

// The per-band arrays of the strip step, grown as needed and reused.
template <typename T>
struct StripScratch {
  std::vector<T> gather, forward, backward;
  bool reserve(std::size_t samples) {
    try {
      // The three arrays are resized together, so the size of gather speaks for all of them. They
      // never shrink, so a shorter strip reuses the memory of a taller one.
      if (gather.size() < samples) {
        gather.resize(samples);
        forward.resize(samples);
        backward.resize(samples);
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

// Element-wise prefix and suffix runs of one block of kStrip-wide rows.
template <typename T, bool kMax>
[[gnu::always_inline]] inline void block_runs(const T* g, T* f, T* b, std::int32_t span) {
  using O = Op<T, kMax>;
  // The runs of line_pass turned on their side, with a row of kStrip samples in place of one
  // sample. Row j of f ends up covering rows 0..j and row j of b rows j..span-1. The columns do
  // not depend on each other, so the inner loops suit vector instructions.
  std::copy_n(g, kStrip, f);
  for (std::int32_t j = 1; j < span; ++j) {
    const T* in = g + static_cast<std::ptrdiff_t>(j) * kStrip;
    const T* prev = f + static_cast<std::ptrdiff_t>(j - 1) * kStrip;
    T* out = f + static_cast<std::ptrdiff_t>(j) * kStrip;
    for (std::int32_t i = 0; i < kStrip; ++i) out[i] = O::apply(prev[i], in[i]);
  }
  std::copy_n(g + static_cast<std::ptrdiff_t>(span - 1) * kStrip, kStrip,
              b + static_cast<std::ptrdiff_t>(span - 1) * kStrip);
  for (std::int32_t j = span - 2; j >= 0; --j) {
    const T* in = g + static_cast<std::ptrdiff_t>(j) * kStrip;
    const T* next = b + static_cast<std::ptrdiff_t>(j + 1) * kStrip;
    T* out = b + static_cast<std::ptrdiff_t>(j) * kStrip;
    for (std::int32_t i = 0; i < kStrip; ++i) out[i] = O::apply(next[i], in[i]);
  }
}

template <typename T, bool kMax>
[[gnu::always_inline]] inline void combine_rows(const T* b, const T* f, T* out) {
  for (std::int32_t i = 0; i < kStrip; ++i) out[i] = Op<T, kMax>::apply(b[i], f[i]);
}

// The hot loops, built for each sample type and operation.
#define KORVI_MIN_MAX_LOOPS(T, kMax, suffix)                                                                    \
  KORVI_VECTOR_CLONES void line_pass_##suffix(T* line, std::int32_t length, std::int32_t g, std::int32_t first, \
                                              std::int32_t end, T* f, T* b) {                                   \
    line_pass<T, kMax>(line, length, g, first, end, f, b);                                                      \
  }                                                                                                             \
  KORVI_VECTOR_CLONES void block_runs_##suffix(const T* g, T* f, T* b, std::int32_t span) {                     \
    block_runs<T, kMax>(g, f, b, span);                                                                         \
  }                                                                                                             \
  KORVI_VECTOR_CLONES void combine_rows_##suffix(const T* b, const T* f, T* out) { combine_rows<T, kMax>(b, f, out); }
// The always_inline templates place their loops directly inside these named functions, which are
// the ones marked KORVI_VECTOR_CLONES. The run_line_pass, run_blocks and combine templates below
// lead back from a type and an operation to the right name.
KORVI_MIN_MAX_LOOPS(std::uint8_t, true, max8)
KORVI_MIN_MAX_LOOPS(std::uint8_t, false, min8)
KORVI_MIN_MAX_LOOPS(std::uint16_t, true, max16)
KORVI_MIN_MAX_LOOPS(std::uint16_t, false, min16)
#undef KORVI_MIN_MAX_LOOPS

template <typename T, bool kMax>
void run_line_pass(T* line, std::int32_t length, std::int32_t g, std::int32_t first, std::int32_t end, T* f, T* b) {
  // Chosen at compile time. Any size other than one byte goes to the 16-bit functions, whose
  // pointer types accept only std::uint16_t.
  if constexpr (sizeof(T) == 1) {
    if constexpr (kMax)
      line_pass_max8(line, length, g, first, end, f, b);
    else
      line_pass_min8(line, length, g, first, end, f, b);
  } else {
    if constexpr (kMax)
      line_pass_max16(line, length, g, first, end, f, b);
    else
      line_pass_min16(line, length, g, first, end, f, b);
  }
}

template <typename T, bool kMax>
void run_blocks(const T* g, T* f, T* b, std::int32_t span) {
  if constexpr (sizeof(T) == 1) {
    if constexpr (kMax)
      block_runs_max8(g, f, b, span);
    else
      block_runs_min8(g, f, b, span);
  } else {
    if constexpr (kMax)
      block_runs_max16(g, f, b, span);
    else
      block_runs_min16(g, f, b, span);
  }
}

template <typename T, bool kMax>
void combine(const T* b, const T* f, T* out) {
  if constexpr (sizeof(T) == 1) {
    if constexpr (kMax)
      combine_rows_max8(b, f, out);
    else
      combine_rows_min8(b, f, out);
  } else {
    if constexpr (kMax)
      combine_rows_max16(b, f, out);
    else
      combine_rows_min16(b, f, out);
  }
}

// The strip step shared by the vertical and diagonal passes: for output rows
// y0..y1-1, column i of the strip follows the line through (t, x0 + sigma t
// + i) and gets the operation over the 2d + 1 samples of that line centred
// on its row, for the first `width` columns. Samples beyond the plane count
// as the identity; outputs beyond it are not written.
template <typename T, bool kMax>
bool vhgw_strip(const Padded<T>& from, const Padded<T>& to, std::int32_t d, std::int32_t x0, std::int32_t sigma,
                std::int32_t width, std::int32_t y0, std::int32_t y1, StripScratch<T>& s) {
  constexpr T kIdentity = Op<T, kMax>::kIdentity;
  const std::int32_t span = 2 * d + 1;
  const std::int32_t n = y1 - y0;
  const std::int32_t gathered = n + 2 * d;
  // Rounded up to whole blocks: n = 10 and d = 2 need 14 rows and take 18 / 5 * 5 = 15, the last
  // one filled with the identity.
  const std::int32_t total = (n + 4 * d) / span * span;
  if (!s.reserve(static_cast<std::size_t>(total) * kStrip)) return false;
  T* g = s.gather.data();
  for (std::int32_t k = 0; k < total; ++k) {
    T* row = g + static_cast<std::ptrdiff_t>(k) * kStrip;
    const std::int32_t t = y0 - d + k;
    if (k >= gathered || t < 0 || t >= from.rows) {
      std::fill_n(row, kStrip, kIdentity);
      continue;
    }
    // Shifting the start by sigma per row turns a slanted line into a straight column of gather,
    // so one block routine serves all directions. With sigma = 1 and x0 = -2, row 0 starts at
    // column -2 and its first lo = 2 samples are the identity, while row 5 starts at column 3.
    const std::int32_t start = x0 + sigma * t;
    const std::int32_t lo = std::clamp(-start, 0, kStrip);
    const std::int32_t hi = std::clamp(from.cols - start, lo, kStrip);
    std::fill_n(row, lo, kIdentity);
    std::copy(from.row(t) + start + lo, from.row(t) + start + hi, row + lo);
    std::fill(row + hi, row + kStrip, kIdentity);
  }
  for (std::int32_t base = 0; base < total; base += span) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(base) * kStrip;
    run_blocks<T, kMax>(g + at, s.forward.data() + at, s.backward.data() + at, span);
  }
  T out[kStrip];
  for (std::int32_t k = 0; k < n; ++k) {
    // Rows k..k + 2d of gather are the window of output row y0 + k, joined from two runs as in
    // line_pass. All kStrip columns are computed, even in a narrower strip.
    combine<T, kMax>(s.backward.data() + static_cast<std::ptrdiff_t>(k) * kStrip,
                     s.forward.data() + static_cast<std::ptrdiff_t>(k + 2 * d) * kStrip, out);
    const std::int32_t y = y0 + k;
    const std::int32_t start = x0 + sigma * y;
    const std::int32_t lo = std::clamp(-start, 0, kStrip);
    // Capping at `width` keeps a narrow strip from writing columns that belong to the next band;
    // lo and to.cols cut off what lies outside the plane.
    const std::int32_t hi = std::min(width, to.cols - start);
    if (hi > lo) std::copy(out + lo, out + hi, to.row(y) + start + lo);
  }
  return true;
}

template <typename T, bool kMax>
struct Passes {
  const Padded<T>& a;
  const Padded<T>& b;
  // Shared by all bands and only ever changed from true to false. It carries no other data, so
  // relaxed stores are enough; run_passes reads it between passes.
  std::atomic<bool>& ok;

  // In place on every row of the band: columns g..cols-g-1.
  void vhgw_pass_h(const IRect& band, std::int32_t g) const {
    const std::int32_t span = 2 * g + 1;
    const std::int32_t count = a.cols - 2 * g;
    // The size line_pass asks for, allocated once per band and reused for each of its rows.
    const std::size_t size = static_cast<std::size_t>((count + 4 * g) / span) * static_cast<std::size_t>(span);
    std::vector<T> forward, backward;
    try {
      forward.resize(size);
      backward.resize(size);
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      // The outer g columns on either side keep their unfiltered samples, and the vertical pass
      // skips them.
      run_line_pass<T, kMax>(a.row(r), a.cols, g, g, a.cols - g, forward.data(), backward.data());
    }
  }

  // Rows g..rows-g-1 from `from` into `to`, for the columns of `band`
  // (its rows stand for columns; the strips are independent).
  void vhgw_pass_v(const Padded<T>& from, const Padded<T>& to, const IRect& band, std::int32_t g) const {
    StripScratch<T> scratch;
    for (std::int32_t x0 = band.top; x0 < band.bottom; x0 += kStrip) {
      if (!vhgw_strip<T, kMax>(from, to, g, x0, 0, std::min(kStrip, band.bottom - x0), g, from.rows - g, scratch)) {
        ok.store(false, std::memory_order_relaxed);
        return;
      }
    }
  }

  // Rows y0..y1-1 along the diagonal of `direction` (+1 down-right, -1
  // down-left), for the diagonals of `band`: its rows stand for the
  // diagonals, numbered from the one through the plane's first corner.
  void vhgw_pass_diag(const Padded<T>& from, const Padded<T>& to, const IRect& band, std::int32_t m,
                      std::int32_t direction, std::int32_t y0, std::int32_t y1) const {
    StripScratch<T> scratch;
    const std::int32_t w = from.cols;
    // Down-right lines are x = i + t and start at i = 1 - rows, the one through the bottom-left
    // corner; down-left lines are x = i - t and start at i = 0. Both directions have cols + rows -
    // 1 lines.
    const std::int32_t first = direction > 0 ? 1 - from.rows : 0;
    for (std::int32_t i = first + band.top; i < first + band.bottom; i += kStrip) {
      const std::int32_t width = std::min(kStrip, first + band.bottom - i);
      // The rows where the strip's diagonals cross the plane.
      const std::int32_t top = std::max(y0, direction > 0 ? -i - (width - 1) : i - w + 1);
      // With 10 columns, direction +1, i = -70 and width 64, the last line (-7) enters column 0 at
      // row 7 and the first leaves column 9 after row 79, so only rows 7..79 are worked on.
      const std::int32_t bottom = std::min(y1, direction > 0 ? w - i : i + width);
      if (top >= bottom) continue;
      if (!vhgw_strip<T, kMax>(from, to, m, i, direction, width, top, bottom, scratch)) {
        ok.store(false, std::memory_order_relaxed);
        return;
      }
    }
  }
};

template <typename View, bool kMax>
bool run_passes(const View& source, const View& destination, const IRect& rect, std::int32_t r, MinMaxShape shape,
                const Padded<typename SampleTraits<View>::Sample>& a,
                const Padded<typename SampleTraits<View>::Sample>& b) {
  using T = typename SampleTraits<View>::Sample;
  const std::int32_t wp = a.cols, hp = a.rows;
  // Padding: the real neighbourhood up to r beyond the rect, the plane's
  // edge samples repeated past its border.
  parallel_bands({0, 0, hp, wp}, 0, [&](const IRect& band) {
    // The source column under padded column 0. With rect.left = 2 and r = 5 it is -3, so `left` is
    // 3: three copies of s[0], then real samples from column 0 on.
    const std::int32_t c0 = rect.left - r;
    const std::int32_t left = std::clamp(-c0, 0, wp);
    const std::int32_t right = std::clamp(source.cols - c0, left, wp);
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const T* s = source.row(std::clamp(rect.top + i - r, 0, source.rows - 1));
      T* out = a.row(i);
      std::fill_n(out, left, s[0]);
      std::copy(s + c0 + left, s + c0 + right, out + left);
      std::fill(out + right, out + wp, s[source.cols - 1]);
    }
  });
  const MinMaxSplit split = min_max_split(r, shape);
  // Each pass shrinks the area with complete results: o off every side after the square, o + m
  // after the first diagonal, o + 2m = r after the second, which leaves exactly the rect. Values
  // in the outer margins may be incomplete, but no window that reaches the rect reads them.
  const std::int32_t o = split.square, m = split.diagonal;
  std::atomic<bool> ok{true};
  const Passes<T, kMax> passes{a, b, ok};
  parallel_bands({0, 0, hp, wp}, 0, [&](const IRect& band) { passes.vhgw_pass_h(band, o); });
  // A band that failed left rows unfiltered, so stop before the next pass builds on them.
  if (!ok) return false;
  // The vertical and diagonal passes split their strips of columns (or
  // diagonals) among the bands: every strip reads all its rows once, so
  // row bands would read the context rows again for every band.
  parallel_bands({0, 0, wp - 2 * o, hp}, 0, [&](const IRect& band) {
    // Bands count from 0; adding o skips the left columns the horizontal pass did not filter, and
    // the shortened range skips the right ones.
    passes.vhgw_pass_v(a, b, {band.top + o, band.left, band.bottom + o, band.right}, o);
  });
  if (!ok) return false;
  // The diagonal passes go from b to a and back to b, so the result is in b whether or not they
  // run.
  if (m > 0) {
    const std::int32_t diagonals = wp + hp - 1;
    parallel_bands({0, 0, diagonals, hp}, 0,
                   [&](const IRect& band) { passes.vhgw_pass_diag(b, a, band, m, +1, o + m, hp - o - m); });
    if (!ok) return false;
    parallel_bands({0, 0, diagonals, hp}, 0,
                   [&](const IRect& band) { passes.vhgw_pass_diag(a, b, band, m, -1, o + 2 * m, hp - o - 2 * m); });
    if (!ok) return false;
  }
  // The destination is first written here, after every pass has succeeded, so running out of
  // memory in a pass leaves it as it was.
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i)
      std::copy_n(b.row(i + r) + r, rect.width(), destination.row(i));
  });
  return true;
}

// The buffers come from calloc and must go back through free; the default deleter of unique_ptr
// would call delete.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

}  // namespace

MinMaxSplit min_max_split(std::int32_t radius, MinMaxShape shape) {
  if (shape != MinMaxShape::round) return {radius, 0};
  // The round shape is an octagon: a square of radius o widened by m along both diagonals,
  // reaching o + 2m = radius. Radius 10 gives o = 4 and m = 3.
  std::int32_t o = static_cast<std::int32_t>(std::lround(radius * 0.41421356237309515));
  // o must be at least 1 because diagonal steps alone reach only every other pixel, like one
  // colour of a chessboard; the square fills the gaps.
  o = std::min(std::max(o, 1), radius);
  // Makes radius - o even so that it halves exactly. Radius 5 starts with o = 2, moves to 3 and
  // gives {3, 1}; radius 2 ends as {2, 0}, a plain square.
  o = std::min(o + (radius - o) % 2, radius);
  return {o, (radius - o) / 2};
}

template <typename View>
bool min_or_max_vhgw_impl(const View& source, const View& destination, const IRect& rect, int radius, bool maximum,
                          MinMaxShape shape, std::string* error) {
  using T = typename SampleTraits<View>::Sample;
  if (!check_views(source, destination, rect, error)) return false;
  // As unsigned, a negative radius becomes a huge number, so one comparison rejects both ends.
  if (static_cast<unsigned>(radius) > static_cast<unsigned>(kMaxRadius))
    return refuse(error, "the Maximum / Minimum radius must be 0…500");
  if (radius == 0) {
    // The window is the pixel itself, so the rect is copied through a view that starts at its
    // top-left corner.
    const View from{source.row(rect.top) + rect.left, rect.width(), rect.height(), source.stride};
    copy_rows(from, destination, rect.height(), rect.width());
    return true;
  }
  constexpr const char* kNoMemory = "could not allocate the Maximum / Minimum working buffers";
  // Added in 64 bits so that the limits below are tested before anything is narrowed to the 32-bit
  // sizes of Padded.
  const std::int64_t wp = static_cast<std::int64_t>(rect.width()) + 2 * radius;
  const std::int64_t hp = static_cast<std::int64_t>(rect.height()) + 2 * radius;
  // The factor 2 leaves room for both planes, so their combined byte count fits in size_t. A size
  // beyond these limits is reported as a failed allocation.
  if (wp > std::numeric_limits<std::int32_t>::max() || hp > std::numeric_limits<std::int32_t>::max() ||
      static_cast<std::uint64_t>(wp) * static_cast<std::uint64_t>(hp) >
          std::numeric_limits<std::size_t>::max() / (2 * sizeof(T)))
    return refuse(error, kNoMemory);
  // Zeroed pages come from the system untouched until the passes write them.
  const std::size_t samples = static_cast<std::size_t>(wp) * static_cast<std::size_t>(hp);
  std::unique_ptr<T, FreeDeleter> a(static_cast<T*>(std::calloc(samples, sizeof(T))));
  std::unique_ptr<T, FreeDeleter> b(static_cast<T*>(std::calloc(samples, sizeof(T))));
  if (!a || !b) return refuse(error, kNoMemory);
  const Padded<T> pa{a.get(), static_cast<std::int32_t>(wp), static_cast<std::int32_t>(hp)};
  const Padded<T> pb{b.get(), static_cast<std::int32_t>(wp), static_cast<std::int32_t>(hp)};
  // Turns the run-time flag into a template argument, so the inner loops do not test it for each
  // sample.
  const bool ok = maximum ? run_passes<View, true>(source, destination, rect, radius, shape, pa, pb)
                          : run_passes<View, false>(source, destination, rect, radius, shape, pa, pb);
  if (!ok) return refuse(error, kNoMemory);
  return true;
}

// The template body is visible only in this source file, so these two instantiations are what
// callers elsewhere can link to.
template bool min_or_max_vhgw_impl<View8>(const View8&, const View8&, const IRect&, int, bool, MinMaxShape,
                                          std::string*);
template bool min_or_max_vhgw_impl<View16>(const View16&, const View16&, const IRect&, int, bool, MinMaxShape,
                                           std::string*);

// Gives other code the 8-bit row pass by itself. The needs of line_pass pass on to the caller:
// `first` at least g, and forward and backward large enough for whole blocks, as nothing is
// checked or allocated here.
void min_max_line_pass(std::uint8_t* line, std::int32_t length, std::int32_t g, std::int32_t first, std::int32_t end,
                       bool maximum, std::uint8_t* forward, std::uint8_t* backward) {
  if (maximum)
    run_line_pass<std::uint8_t, true>(line, length, g, first, end, forward, backward);
  else
    run_line_pass<std::uint8_t, false>(line, length, g, first, end, forward, backward);
}

}  // namespace photodoc::fast

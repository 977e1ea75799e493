#include "raster-engine/kernels/rank_filter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/sample_traits.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

constexpr int kMaxRadius = 500;

// Window histogram of kBits-bit samples for the sliding method, with a
// pointer p and the count of samples below it, kept true by every add and
// remove. A k-th smallest query walks p from its last answer; neighbouring
// windows have close order statistics, so the walk is short. Where the walk
// may be long (16-bit samples), coarse bins of 256 values let it jump.
// Every bin is split into copies that window rows use in turn: a smooth
// picture sends runs of equal samples to one bin, and counting them into
// one counter would make each update wait for the one before.
template <int kBits, typename Count, bool kMoments>
struct TrackedHistogram {
  static constexpr std::int32_t kFine = 1 << kBits;
  static constexpr bool kCoarse = kBits > 8;
  static constexpr int kShift = 8;
  static constexpr std::int32_t kCoarseWidth = 1 << kShift;
  static constexpr std::int32_t kMask = kCoarseWidth - 1;
  static constexpr std::int32_t kFineCopies = kCoarse ? 1 : 4;
  static constexpr std::int32_t kCoarseCopies = 4;
  static constexpr std::size_t kSize =
      static_cast<std::size_t>(kFine) * kFineCopies + (kCoarse ? (kFine >> kShift) * kCoarseCopies : 0);

  Count* fine;    // kFine x kFineCopies, the copies of a bin side by side
  Count* coarse;  // (kFine >> kShift) x kCoarseCopies, when kCoarse
  std::int32_t n = 0;
  std::int32_t p = 0;
  std::int32_t below = 0;
  std::uint64_t sum = 0, squares = 0;

  // `copy` is the window row's index (any integer); rows keep to one copy.
  void add(std::uint32_t v, std::int32_t copy) {
    ++fine[v * kFineCopies + (copy & (kFineCopies - 1))];
    if constexpr (kCoarse) ++coarse[(v >> kShift) * kCoarseCopies + (copy & (kCoarseCopies - 1))];
    ++n;
    below += static_cast<std::int32_t>(v) < p;
    if constexpr (kMoments) {
      sum += v;
      squares += static_cast<std::uint64_t>(v) * v;
    }
  }
  void remove(std::uint32_t v, std::int32_t copy) {
    --fine[v * kFineCopies + (copy & (kFineCopies - 1))];
    if constexpr (kCoarse) --coarse[(v >> kShift) * kCoarseCopies + (copy & (kCoarseCopies - 1))];
    --n;
    below -= static_cast<std::int32_t>(v) < p;
    if constexpr (kMoments) {
      sum -= v;
      squares -= static_cast<std::uint64_t>(v) * v;
    }
  }

  // One step of the window to the right, centred on column c: every window
  // row i drops the sample at c - 1 - widths[i] and takes the one at
  // c + widths[i]; kChecked skips columns outside 0..cols-1. The counts
  // stay in registers for the step.
  template <bool kChecked, typename Sample>
  void slide(const Sample* const* leaving_base, const Sample* const* entering_base, std::int32_t count,
             std::int32_t c, std::int32_t cols, const std::int32_t* widths) {
    Count* const f = fine;
    [[maybe_unused]] Count* const g = coarse;
    const std::int32_t at = p;
    std::int32_t b = below, size = n;
    std::uint64_t s = sum, q = squares;
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t fine_copy = i & (kFineCopies - 1), coarse_copy = i & (kCoarseCopies - 1);
      const bool leaves = !kChecked || c - 1 - widths[i] >= 0;
      const bool enters = !kChecked || c + widths[i] < cols;
      const std::uint32_t out = leaves ? leaving_base[i][c] : 0, in = enters ? entering_base[i][c] : 0;
      if (leaves) {
        --f[out * kFineCopies + fine_copy];
        if constexpr (kCoarse) --g[(out >> kShift) * kCoarseCopies + coarse_copy];
        b -= static_cast<std::int32_t>(out) < at;
        if constexpr (kChecked) --size;
        if constexpr (kMoments) s -= out, q -= static_cast<std::uint64_t>(out) * out;
      }
      if (enters) {
        ++f[in * kFineCopies + fine_copy];
        if constexpr (kCoarse) ++g[(in >> kShift) * kCoarseCopies + coarse_copy];
        b += static_cast<std::int32_t>(in) < at;
        if constexpr (kChecked) ++size;
        if constexpr (kMoments) s += in, q += static_cast<std::uint64_t>(in) * in;
      }
    }
    below = b;
    n = size;
    sum = s;
    squares = q;
  }

  std::int32_t fine_at(std::int32_t v) const {
    const Count* c = fine + static_cast<std::ptrdiff_t>(v) * kFineCopies;
    std::int32_t total = 0;
    for (std::int32_t i = 0; i < kFineCopies; ++i) total += c[i];
    return total;
  }
  std::int32_t coarse_at(std::int32_t bin) const {
    const Count* c = coarse + static_cast<std::ptrdiff_t>(bin) * kCoarseCopies;
    std::int32_t total = 0;
    for (std::int32_t i = 0; i < kCoarseCopies; ++i) total += c[i];
    return total;
  }

  // The k-th smallest sample, 1 <= k <= n.
  std::int32_t kth(std::int32_t k) {
    if (below >= k) {
      while (below >= k) {
        if constexpr (kCoarse) {
          if ((p & kMask) == 0) {
            while (below - coarse_at((p >> kShift) - 1) >= k) {
              below -= coarse_at((p >> kShift) - 1);
              p -= kCoarseWidth;
            }
          }
        }
        --p;
        below -= fine_at(p);
      }
      return p;
    }
    std::int32_t here = fine_at(p);
    while (below + here < k) {
      if constexpr (kCoarse) {
        if ((p & kMask) == 0) {
          while (below + coarse_at(p >> kShift) < k) {
            below += coarse_at(p >> kShift);
            p += kCoarseWidth;
          }
          here = fine_at(p);
          if (below + here >= k) break;
        }
      }
      below += here;
      here = fine_at(++p);
    }
    return p;
  }
};

// The standard deviation of n samples from their sum and sum of squares,
// rounded, at most `full`.
std::int64_t std_dev_of(std::int64_t n, std::uint64_t sum, std::uint64_t squares, std::int64_t full) {
  const double count = static_cast<double>(n);
  const double mean = static_cast<double>(sum) / count;
  const double variance = std::fma(-mean, mean, static_cast<double>(squares) / count);
  return std::min<std::int64_t>(std::llround(std::sqrt(std::max(variance, 0.0))), full);
}

// The statistic of a histogram that answers kth(k) queries.
template <typename Histogram>
std::int64_t statistic(Histogram& h, RankStat stat, std::int64_t full) {
  const std::int32_t n = h.n;
  if (n <= 0) return 0;
  switch (stat) {
    case RankStat::median:
      if (n & 1) return h.kth((n + 1) / 2);
      {
        const std::int32_t low = h.kth(n / 2);
        return (low + h.kth(n / 2 + 1) + 1) >> 1;
      }
    case RankStat::minimum:
      return h.kth(1);
    case RankStat::maximum:
      return h.kth(n);
    case RankStat::std_dev:
      return std_dev_of(n, h.sum, h.squares, full);
  }
  return 0;
}

// The shape's half widths hw(dy) for dy = -r..r.
std::vector<std::int32_t> half_widths(int radius, RankShape shape) {
  std::vector<std::int32_t> hw(static_cast<std::size_t>(2 * radius + 1), radius);
  if (shape == RankShape::round) {
    for (int dy = -radius; dy <= radius; ++dy)
      hw[static_cast<std::size_t>(dy + radius)] = static_cast<std::int32_t>(
          std::floor(std::sqrt(std::max(0.0, static_cast<double>(radius) * radius - static_cast<double>(dy) * dy))));
  }
  return hw;
}

// The sliding method: every output row builds its first window from the
// shape's rows and then moves it one column at a time, taking one sample
// out and one in per window row. Serves the round shape and every 16-bit
// window.
template <typename View, typename Histogram>
struct SlidingRank {
  using Sample = typename SampleTraits<View>::Sample;

  const View& source;
  const View& destination;
  const IRect& rect;
  int radius;
  const std::vector<std::int32_t>& hw;
  RankStat stat;

  void band(const IRect& rows, Histogram& h) const {
    const std::int32_t w = rect.width();
    const std::int32_t cols = source.cols;
    std::vector<const Sample*> lines, leaving, entering;
    std::vector<std::int32_t> widths;
    lines.reserve(hw.size());
    leaving.reserve(hw.size());
    entering.reserve(hw.size());
    widths.reserve(hw.size());
    for (std::int32_t y = rows.top; y < rows.bottom; ++y) {
      const std::int32_t centre = rect.top + y;
      lines.clear();
      widths.clear();
      for (int dy = -radius; dy <= radius; ++dy) {
        const std::int32_t r = centre + dy;
        if (r < 0 || r >= source.rows) continue;
        lines.push_back(source.row(r));
        widths.push_back(hw[static_cast<std::size_t>(dy + radius)]);
      }
      const std::size_t count = lines.size();
      for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t first = std::max(rect.left - widths[i], 0);
        const std::int32_t last = std::min(rect.left + widths[i], cols - 1);
        for (std::int32_t c = first; c <= last; ++c) h.add(lines[i][c], static_cast<std::int32_t>(i));
      }
      Sample* out = destination.row(y);
      out[0] = static_cast<Sample>(statistic(h, stat, SampleTraits<View>::kFull));
      // Columns whose every window row has both its leaving and its entering
      // sample inside the plane need no checks.
      const std::int32_t safe_begin = std::clamp(radius + 1 - rect.left, 1, std::max(w, 1));
      const std::int32_t safe_end = std::clamp(cols - radius - rect.left, safe_begin, std::max(w, safe_begin));
      // Row i's leaving sample for centre column c is leaving[i][c], its
      // entering one entering[i][c] (pointers may point before the row; they
      // are read only at columns inside it).
      leaving.clear();
      entering.clear();
      for (std::size_t i = 0; i < count; ++i) {
        leaving.push_back(lines[i] - 1 - widths[i]);
        entering.push_back(lines[i] + widths[i]);
      }
      auto step = [&]<bool kChecked>(std::int32_t x) {
        h.template slide<kChecked>(leaving.data(), entering.data(), static_cast<std::int32_t>(count), rect.left + x,
                                   cols, widths.data());
        out[x] = static_cast<Sample>(statistic(h, stat, SampleTraits<View>::kFull));
      };
      std::int32_t x = 1;
      for (; x < safe_begin; ++x) step.template operator()<true>(x);
      for (; x < safe_end; ++x) step.template operator()<false>(x);
      for (; x < w; ++x) step.template operator()<true>(x);
      // Empty the histogram again for the next row.
      const std::int32_t last_centre = rect.left + w - 1;
      for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t first = std::max(last_centre - widths[i], 0);
        const std::int32_t last = std::min(last_centre + widths[i], cols - 1);
        for (std::int32_t c = first; c <= last; ++c) h.remove(lines[i][c], static_cast<std::int32_t>(i));
      }
    }
  }
};

// Histogram storage of one band of the sliding method.
template <int kBits, typename Count, bool kMoments>
struct HistogramStore {
  std::vector<Count> bins;
  TrackedHistogram<kBits, Count, kMoments> h{};

  bool allocate() {
    using H = TrackedHistogram<kBits, Count, kMoments>;
    try {
      bins.assign(H::kSize, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    h.fine = bins.data();
    h.coarse = bins.data() + static_cast<std::size_t>(H::kFine) * H::kFineCopies;
    return true;
  }
};

template <typename View, typename Count, bool kMoments>
bool run_sliding(const View& source, const View& destination, const IRect& rect, int radius, RankShape shape,
                 RankStat stat) {
  constexpr int kBits = SampleTraits<View>::kFull == 255 ? 8 : 16;
  const std::vector<std::int32_t> hw = half_widths(radius, shape);
  using H = TrackedHistogram<kBits, Count, kMoments>;
  const SlidingRank<View, H> body{source, destination, rect, radius, hw, stat};
  std::atomic<bool> ok{true};
  // Every output row builds its window afresh, so bands need no rows of
  // context to amortise: all workers share the rows whatever the radius.
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    HistogramStore<kBits, Count, kMoments> store;
    if (!store.allocate()) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    body.band(band, store.h);
  });
  return ok;
}

// The column method of 8-bit square windows: one histogram per source column
// over the window's rows, moved down one row at a time, and a window
// histogram that slides by adding and subtracting whole column histograms.
constexpr std::int32_t kColumnBins = 256 + 16;
// Destination columns per tile of the column method: their histograms
// (with the window's reach either side) fit in a core's cache.
constexpr std::int32_t kTileColumns = 512;
// Destination rows per band of the column method on the worker pool.
constexpr std::int32_t kColumnBandRows = 64;

KORVI_VECTOR_CLONES
void slide_window(std::uint16_t* window, const std::uint16_t* entering, const std::uint16_t* leaving) {
  for (std::int32_t i = 0; i < kColumnBins; ++i)
    window[i] = static_cast<std::uint16_t>(window[i] + entering[i] - leaving[i]);
}
KORVI_VECTOR_CLONES
void slide_window(std::uint32_t* window, const std::uint16_t* entering, const std::uint16_t* leaving) {
  for (std::int32_t i = 0; i < kColumnBins; ++i) window[i] = window[i] + entering[i] - leaving[i];
}
KORVI_VECTOR_CLONES
void add_column(std::uint16_t* window, const std::uint16_t* column) {
  for (std::int32_t i = 0; i < kColumnBins; ++i) window[i] = static_cast<std::uint16_t>(window[i] + column[i]);
}
KORVI_VECTOR_CLONES
void add_column(std::uint32_t* window, const std::uint16_t* column) {
  for (std::int32_t i = 0; i < kColumnBins; ++i) window[i] += column[i];
}

// A window histogram of the column method: fine bins 0..255, coarse bins
// at 256..271. Queries scan from the end nearer the last answer.
template <typename Count, bool kMoments>
struct ColumnWindow {
  Count bins[kColumnBins] = {};
  std::int32_t n = 0;
  std::int32_t hint = 0;
  std::uint64_t sum = 0, squares = 0;

  std::int32_t kth(std::int32_t k) {
    const Count* coarse = bins + 256;
    std::int32_t v;
    if (hint < 128) {
      std::int32_t acc = 0, c = 0;
      while (acc + static_cast<std::int32_t>(coarse[c]) < k) acc += coarse[c++];
      v = c * 16;
      while (acc + static_cast<std::int32_t>(bins[v]) < k) acc += bins[v++];
    } else {
      // The k-th smallest is the (n - k + 1)-th largest.
      const std::int32_t j = n - k + 1;
      std::int32_t acc = 0, c = 15;
      while (acc + static_cast<std::int32_t>(coarse[c]) < j) acc += coarse[c--];
      v = c * 16 + 15;
      while (acc + static_cast<std::int32_t>(bins[v]) < j) acc += bins[v--];
    }
    hint = v;
    return v;
  }
};

template <typename Count, bool kMoments>
struct ColumnRank {
  const View8& source;
  const View8& destination;
  const IRect& rect;
  int radius;
  RankStat stat;
  std::atomic<bool>& ok;

  // Rows `rows` of the destination, a tile of kTileColumns destination
  // columns at a time, so the column histograms of a tile stay in the
  // cache while its rows go by.
  void band(const IRect& rows) const {
    for (std::int32_t x0 = 0; x0 < rect.width(); x0 += kTileColumns)
      tile(rows, x0, std::min(rect.width(), x0 + kTileColumns));
  }

  // Destination columns [x_from, x_to) of rows `rows`.
  void tile(const IRect& rows, std::int32_t x_from, std::int32_t x_to) const {
    const std::int32_t left = rect.left + x_from;  // source column of destination column x_from
    const std::int32_t first_col = std::max(left - radius, 0);
    const std::int32_t end_col = std::min(rect.left + x_to + radius, source.cols);
    const std::int32_t ncols = end_col - first_col;
    std::vector<std::uint16_t> columns;
    std::vector<std::uint32_t> col_sum;
    std::vector<std::uint64_t> col_squares;
    try {
      columns.assign(static_cast<std::size_t>(ncols) * kColumnBins, 0);
      if constexpr (kMoments) {
        col_sum.assign(static_cast<std::size_t>(ncols), 0);
        col_squares.assign(static_cast<std::size_t>(ncols), 0);
      }
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    auto column = [&](std::int32_t c) {
      return columns.data() + static_cast<std::size_t>(c - first_col) * kColumnBins;
    };
    auto add_row = [&](std::int32_t r, int delta) {
      const std::uint8_t* line = source.row(r);
      for (std::int32_t c = first_col; c < end_col; ++c) {
        const std::uint8_t v = line[c];
        std::uint16_t* h = column(c);
        h[v] = static_cast<std::uint16_t>(h[v] + delta);
        h[256 + (v >> 4)] = static_cast<std::uint16_t>(h[256 + (v >> 4)] + delta);
        if constexpr (kMoments) {
          col_sum[static_cast<std::size_t>(c - first_col)] += static_cast<std::uint32_t>(delta * v);
          col_squares[static_cast<std::size_t>(c - first_col)] += static_cast<std::uint64_t>(delta * v * v);
        }
      }
    };
    const std::int32_t y0 = rows.top;
    for (std::int32_t r = std::max(rect.top + y0 - radius, 0); r <= std::min(rect.top + y0 + radius, source.rows - 1);
         ++r)
      add_row(r, 1);
    ColumnWindow<Count, kMoments> window;
    for (std::int32_t y = y0; y < rows.bottom; ++y) {
      const std::int32_t centre = rect.top + y;
      if (y > y0) {
        if (centre - radius - 1 >= 0) add_row(centre - radius - 1, -1);
        if (centre + radius < source.rows) add_row(centre + radius, 1);
      }
      const std::int32_t height = std::min(centre + radius, source.rows - 1) - std::max(centre - radius, 0) + 1;
      std::fill(std::begin(window.bins), std::end(window.bins), Count{0});
      window.sum = window.squares = 0;
      const std::int32_t c0 = std::max(left - radius, 0), c1 = std::min(left + radius, source.cols - 1);
      for (std::int32_t c = c0; c <= c1; ++c) {
        add_column(window.bins, column(c));
        if constexpr (kMoments) {
          window.sum += col_sum[static_cast<std::size_t>(c - first_col)];
          window.squares += col_squares[static_cast<std::size_t>(c - first_col)];
        }
      }
      std::int32_t width = c1 - c0 + 1;
      std::uint8_t* out = destination.row(y);
      window.n = height * width;
      out[x_from] = static_cast<std::uint8_t>(statistic(window, stat, 255));
      for (std::int32_t x = x_from + 1; x < x_to; ++x) {
        const std::int32_t leaving = rect.left + x - radius - 1, entering = rect.left + x + radius;
        const bool leaves = leaving >= 0, enters = entering < source.cols;
        if (leaves && enters) {
          slide_window(window.bins, column(entering), column(leaving));
        } else if (enters) {
          add_column(window.bins, column(entering));
          ++width;
        } else if (leaves) {
          // Subtracting is adding the two's complement, which 16-bit and
          // 32-bit counts both wrap back to the true count.
          static const std::uint16_t kZero[kColumnBins] = {};
          slide_window(window.bins, kZero, column(leaving));
          --width;
        }
        if constexpr (kMoments) {
          if (enters) {
            window.sum += col_sum[static_cast<std::size_t>(entering - first_col)];
            window.squares += col_squares[static_cast<std::size_t>(entering - first_col)];
          }
          if (leaves) {
            window.sum -= col_sum[static_cast<std::size_t>(leaving - first_col)];
            window.squares -= col_squares[static_cast<std::size_t>(leaving - first_col)];
          }
        }
        window.n = height * width;
        out[x] = static_cast<std::uint8_t>(statistic(window, stat, 255));
      }
    }
  }
};

template <typename Count, bool kMoments>
bool run_columns(const View8& source, const View8& destination, const IRect& rect, int radius, RankStat stat) {
  std::atomic<bool> ok{true};
  const ColumnRank<Count, kMoments> body{source, destination, rect, radius, stat, ok};
  // Bands tall enough that filling each tile's column histograms costs
  // little beside the rows it then serves, claimed by whichever thread is free.
  const int band_rows = std::max(kColumnBandRows, 8 * radius);
  platform::parallel_for(0, rect.height(), [&](int first, int last) {
    for (int y = first; y < last; y += band_rows)
      body.band({y, 0, std::min(last, y + band_rows), rect.width()});
  }, band_rows);
  return ok;
}

template <typename View, bool kMoments>
bool run_rank(const View& source, const View& destination, const IRect& rect, int radius, RankShape shape,
              RankStat stat) {
  // The largest window the shape can hold decides the counter width.
  const std::int64_t side = 2 * static_cast<std::int64_t>(radius) + 1;
  const bool narrow = side * side <= 65535;
  if constexpr (std::is_same_v<View, View8>) {
    if (shape != RankShape::round)
      return narrow ? run_columns<std::uint16_t, kMoments>(source, destination, rect, radius, stat)
                    : run_columns<std::uint32_t, kMoments>(source, destination, rect, radius, stat);
  }
  return narrow ? run_sliding<View, std::uint16_t, kMoments>(source, destination, rect, radius, shape, stat)
                : run_sliding<View, std::uint32_t, kMoments>(source, destination, rect, radius, shape, stat);
}

template <typename View>
bool rank_filter(const View& source, const View& destination, const IRect& rect, int radius, RankShape shape,
                 RankStat stat, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (static_cast<unsigned>(radius) > static_cast<unsigned>(kMaxRadius))
    return refuse(error, "the rank filter radius must be 0…500");
  if (radius == 0) {
    const View from{source.row(rect.top) + rect.left, rect.width(), rect.height(), source.stride};
    copy_rows(from, destination, rect.height(), rect.width());
    return true;
  }
  const bool ok = stat == RankStat::std_dev ? run_rank<View, true>(source, destination, rect, radius, shape, stat)
                                            : run_rank<View, false>(source, destination, rect, radius, shape, stat);
  if (!ok) return refuse(error, "could not allocate the rank filter histograms");
  return true;
}

// Keeps the median only where it differs from the source sample by more
// than the threshold.
template <typename View>
void restore_close_samples(const View& source, const View& destination, const IRect& rect, std::int32_t threshold) {
  using Sample = typename SampleTraits<View>::Sample;
  const std::int32_t w = rect.width();
  parallel_bands({0, 0, rect.height(), w}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const Sample* s = source.row(rect.top + y) + rect.left;
      Sample* d = destination.row(y);
      for (std::int32_t x = 0; x < w; ++x) {
        if (std::abs(static_cast<std::int32_t>(d[x]) - static_cast<std::int32_t>(s[x])) <= threshold) d[x] = s[x];
      }
    }
  });
}

template <typename View>
bool dust_and_scratches(const View& source, const View& destination, const IRect& rect, int radius, int threshold,
                        RankShape shape, std::string* error) {
  if (radius < 1 || radius > 16) return refuse(error, "the Dust & Scratches radius must be 1…16");
  if (static_cast<unsigned>(threshold) > static_cast<unsigned>(SampleTraits<View>::kFull))
    return refuse(error, SampleTraits<View>::kFull == 255 ? "the Dust & Scratches threshold must be 0…255"
                                                          : "the Dust & Scratches threshold must be 0…65535");
  if (!rank_filter(source, destination, rect, radius, shape, RankStat::median, error)) return false;
  restore_close_samples(source, destination, rect, threshold);
  return true;
}

}  // namespace

bool rank_filter_u8(const View8& source, const View8& destination, const IRect& rect, int radius, RankShape shape,
                    RankStat stat, std::string* error) {
  return rank_filter(source, destination, rect, radius, shape, stat, error);
}

bool rank_filter_u16(const View16& source, const View16& destination, const IRect& rect, int radius, RankShape shape,
                     RankStat stat, std::string* error) {
  return rank_filter(source, destination, rect, radius, shape, stat, error);
}

bool dust_and_scratches_u8(const View8& source, const View8& destination, const IRect& rect, int radius, int threshold,
                           RankShape shape, std::string* error) {
  return dust_and_scratches(source, destination, rect, radius, threshold, shape, error);
}

bool dust_and_scratches_u16(const View16& source, const View16& destination, const IRect& rect, int radius,
                            int threshold, RankShape shape, std::string* error) {
  return dust_and_scratches(source, destination, rect, radius, threshold, shape, error);
}

}  // namespace photodoc::fast

/*
 * Grows or shrinks the values of an 8-bit plane over a rect by running a small three-row minimum
 * or maximum as many times as the radius says. The entry point picks input and output for each
 * pass, mm_pass splits a pass into bands of rows, and each band works with its own row buffer.
 * Passes run strictly one after another, because each reads the complete output of the one before.
 * Only the first pass reads the source plane; later ones read a rect-sized result.
 */
#include "raster-engine/kernels/iterated_min_max.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// The choice is a template argument, so the loops below carry no per-sample branch.
template <bool kMax>
[[gnu::always_inline]] inline std::uint8_t op(std::uint8_t a, std::uint8_t b) {
  return kMax ? std::max(a, b) : std::min(a, b);
}

// Three neighbours of a line of n + 2 samples (one repeated or real sample
// each side): out[x] = op(line[x], line[x + 1], line[x + 2]).
template <bool kMax>
[[gnu::always_inline]] inline void across(const std::uint8_t* line, std::int32_t n, std::uint8_t* out) {
  for (std::int32_t x = 0; x < n; ++x) out[x] = op<kMax>(op<kMax>(line[x], line[x + 1]), line[x + 2]);
}

template <bool kMax>
[[gnu::always_inline]] inline void down(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                                        std::int32_t n, std::uint8_t* out) {
  for (std::int32_t x = 0; x < n; ++x) out[x] = op<kMax>(op<kMax>(a[x], b[x]), c[x]);
}

// Plain functions around the forced-inline templates, so each holds its own loop with minimum or
// maximum already fixed.
KORVI_VECTOR_CLONES void across_max(const std::uint8_t* l, std::int32_t n, std::uint8_t* o) { across<true>(l, n, o); }
KORVI_VECTOR_CLONES void across_min(const std::uint8_t* l, std::int32_t n, std::uint8_t* o) { across<false>(l, n, o); }
KORVI_VECTOR_CLONES void down_max(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c, std::int32_t n,
                                  std::uint8_t* o) {
  down<true>(a, b, c, n, o);
}
KORVI_VECTOR_CLONES void down_min(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c, std::int32_t n,
                                  std::uint8_t* o) {
  down<false>(a, b, c, n, o);
}

// One pass over area, shared read-only by the bands. It holds references, so the views and the
// rect must outlive it. Source rows are offset by area, target rows count from 0.
struct Pass {
  const View8& source;
  const IRect& area;
  const View8& target;
  bool maximum;
  bool square;

  // Source row r, columns area.left - 1 .. area.right, edge samples
  // repeated past the plane.
  void load(std::int32_t r, std::uint8_t* line) const {
    const std::uint8_t* s = source.row(r);
    const std::int32_t w = area.width();
    // With area.left 0 this repeats column 0; otherwise it is the real sample left of the area.
    // The row number is not clamped here, so callers pass a valid one.
    line[0] = s[std::max(area.left - 1, 0)];
    std::copy_n(s + area.left, w, line + 1);
    line[w + 1] = s[std::min(area.right, source.cols - 1)];
  }

  // The three-across result of source row r.
  void horizontal(std::int32_t r, std::uint8_t* line, std::uint8_t* out) const {
    load(r, line);
    if (maximum)
      across_max(line, area.width(), out);
    else
      across_min(line, area.width(), out);
  }

  bool band(const IRect& rows) const {
    const std::int32_t w = area.width();
    // Three across-rows in turn, and the row being loaded.
    std::uint8_t* ring[3];
    // Three rows of w plus a line of w + 2: for w = 5 that is 22 bytes, with the line starting at
    // 15. Failure returns before any row of the band is written.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(w) * 4 + 2]);
    if (!buffer) return false;
    for (int i = 0; i < 3; ++i) ring[i] = buffer.get() + static_cast<std::size_t>(w) * i;
    std::uint8_t* line = buffer.get() + static_cast<std::size_t>(w) * 3;
    auto clamped = [&](std::int32_t r) { return std::clamp(r, 0, source.rows - 1); };
    for (std::int32_t y = rows.top; y < rows.bottom; ++y) {
      const std::int32_t r = area.top + y;
      std::uint8_t* out = target.row(y);
      if (square) {
        // A band's first row computes its own upper two across-rows, so bands need nothing from
        // each other.
        if (y == rows.top) {
          horizontal(clamped(r - 1), line, ring[0]);
          horizontal(r, line, ring[1]);
        } else {
          // Moves pointers, not samples: the rows for r - 1 and r are reused, and the oldest slot
          // is overwritten with r + 1.
          std::rotate(ring, ring + 1, ring + 3);
        }
        horizontal(clamped(r + 1), line, ring[2]);
        if (maximum)
          down_max(ring[0], ring[1], ring[2], w, out);
        else
          down_min(ring[0], ring[1], ring[2], w, out);
      } else {
        // The cross shape takes three samples across in row r but only the one directly above and
        // below, five in all.
        horizontal(r, line, ring[1]);
        const std::uint8_t* above = source.row(clamped(r - 1)) + area.left;
        const std::uint8_t* below = source.row(clamped(r + 1)) + area.left;
        if (maximum)
          down_max(above, ring[1], below, w, out);
        else
          down_min(above, ring[1], below, w, out);
      }
    }
    return true;
  }
};

}  // namespace

bool mm_pass(const View8& source, const IRect& area, const View8& target, bool maximum, bool square) {
  const Pass pass{source, area, target, maximum, square};
  // Bands may finish in any order; the flag only ever goes from true to false, so relaxed stores
  // suffice.
  std::atomic<bool> ok{true};
  parallel_bands({0, 0, area.height(), area.width()}, 1, [&](const IRect& rows) {
    if (!pass.band(rows)) ok.store(false, std::memory_order_relaxed);
  });
  return ok;
}

bool iterated_min_max(const View8& source, const View8& destination, const IRect& rect, int radius, bool maximum,
                      bool alternate, std::string* error) {
  if (radius < 0) return refuse(error, "negative radius");
  if (!check_views(source, destination, rect, error)) return false;
  const std::int32_t w = rect.width(), h = rect.height();
  if (radius == 0) {
    const View8 from{source.row(rect.top) + rect.left, w, h, source.stride};
    copy_rows(from, destination, h, w);
    return true;
  }
  std::unique_ptr<std::uint8_t[]> scratch;
  if (radius > 1) {
    scratch.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(w) * static_cast<std::size_t>(h)]());
    if (!scratch) return refuse(error, "iterated_min_max: could not allocate the pass plane");
  }
  const View8 spare{scratch.get(), w, h, w};
  const View8 result{destination.data, w, h, destination.stride};
  const IRect whole{0, 0, h, w};
  // Outputs alternate so that the last pass lands in the destination.
  View8 from = source;
  IRect area = rect;
  for (int pass = 1; pass <= radius; ++pass) {
    // Radius 3 writes destination, spare, destination; radius 2 writes spare, destination. Radius
    // 1 never picks the spare, whose data is null then.
    const View8& to = (radius - pass) % 2 == 0 ? result : spare;
    // Odd passes are square, even ones a cross when alternate is set. Away from edges, radius 2
    // then covers 5 x 5 less its four corners, 21 samples; without alternate it covers all 25.
    if (!mm_pass(from, area, to, maximum, !(alternate && pass % 2 == 0)))
      return refuse(error, "iterated_min_max: could not allocate the pass rows");
    from = to;
    // Intermediate planes start at the rect's corner, so from pass 2 on the neighbours past the
    // rect are its own repeated edge samples.
    area = whole;
  }
  return true;
}

}  // namespace photodoc::fast

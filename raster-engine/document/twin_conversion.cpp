/*
 * Converts samples between 8-bit and 16-bit planes, and checks that two such planes agree. The
 * rectangle and whole-plane functions split their work into row bands and leave the arithmetic to
 * the row kernels, which run 64-sample blocks and then a scalar tail. Widening and then narrowing
 * returns the same byte: 200 x 257 = 51400, and 51400 >> 8 = 200. The opposite trip loses the low
 * byte, which is why changed samples have a kernel of their own.
 */
#include "raster-engine/document/twin_conversion.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "raster-engine/document/plane_ops.h"

namespace photodoc {

namespace {

// Runs `convert_row` over `rect` clipped to both planes, in row bands.
template <class From, class To, class RowFn>
void convert_rect(const From& from, To& to, const IRect& rect, RowFn convert_row) {
  if (!from.has_data() || !to.has_data()) return;
  // One set of coordinates addresses both planes, so the rectangle must lie inside the smaller
  // extent of each; otherwise the row pointers below would run past a plane.
  const IRect r = clip_to(clip_to(rect, from.rows, from.cols), to.rows, to.cols);
  if (r.empty()) return;
  const auto n = static_cast<std::size_t>(r.width());
  plane_ops::for_row_bands(r.height(), n * 3, [&](int y0, int y1) {
    for (int y = r.top + y0; y < r.top + y1; ++y) convert_row(from.row(y) + r.left, to.row(y) + r.left, n);
  });
}

// Rows go in blocks of a fixed length with non-overlapping pointers, so that
// the compiler turns each block into whole-vector widening multiplies and
// narrowing shuffles even at its cheapest vectorising level.
constexpr std::size_t kBlock = 64;

void widen_block(const std::uint8_t* __restrict src, std::uint16_t* __restrict dst) {
  for (std::size_t i = 0; i < kBlock; ++i) dst[i] = static_cast<std::uint16_t>(src[i] * 257u);
}

void narrow_block(const std::uint16_t* __restrict src, std::uint8_t* __restrict dst) {
  for (std::size_t i = 0; i < kBlock; ++i) dst[i] = static_cast<std::uint8_t>(src[i] >> 8);
}

// Handing back the old twin for an unchanged byte lets the block loop store every element without
// a branch. A twin of 51300 under an unchanged byte 200 stays 51300, where plain widening would
// make it 51400.
std::uint16_t widen_if_changed(std::uint8_t now, std::uint8_t before, std::uint16_t twin) {
  return now != before ? static_cast<std::uint16_t>(now * 257u) : twin;
}

void widen_changed_block(const std::uint8_t* __restrict now, const std::uint8_t* __restrict before,
                         std::uint16_t* __restrict twin) {
  for (std::size_t i = 0; i < kBlock; ++i) twin[i] = widen_if_changed(now[i], before[i], twin[i]);
}

}  // namespace

void widen_row(const std::uint8_t* src, std::uint16_t* dst, std::size_t n) {
  std::size_t i = 0;
  // With n = 150, two blocks cover samples 0 to 127 and the loop below finishes 128 to 149.
  for (; i + kBlock <= n; i += kBlock) widen_block(src + i, dst + i);
  for (; i < n; ++i) dst[i] = static_cast<std::uint16_t>(src[i] * 257u);
}

void narrow_row(const std::uint16_t* src, std::uint8_t* dst, std::size_t n) {
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) narrow_block(src + i, dst + i);
  for (; i < n; ++i) dst[i] = static_cast<std::uint8_t>(src[i] >> 8);
}

void widen_changed_row(const std::uint8_t* now, const std::uint8_t* before, std::uint16_t* twin, std::size_t n) {
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) widen_changed_block(now + i, before + i, twin + i);
  for (; i < n; ++i) twin[i] = widen_if_changed(now[i], before[i], twin[i]);
}

void widen_rect(const Plane8& proxy, Plane16& twin, const IRect& rect) { convert_rect(proxy, twin, rect, widen_row); }

void narrow_rect(const Plane16& twin, Plane8& proxy, const IRect& rect) { convert_rect(twin, proxy, rect, narrow_row); }

bool proxy_from_twin(const Plane16& twin, Plane8& plane) {
  if (!twin.has_data()) return false;
  // Every byte is written once, by the narrowing, in row bands.
  Plane8 proxy = Plane8::allocate_unwritten(twin.rows, twin.cols, plane.channels);
  if (!proxy.has_data()) return false;
  const auto cols = static_cast<std::size_t>(twin.cols);
  plane_ops::for_row_bands(twin.rows, cols * 3, [&](int first, int last) {
    for (int r = first; r < last; ++r) narrow_row(twin.row(r), proxy.row_to_write(r), cols);
  });
  // The swap comes last, so a failed allocation leaves the plane as it was; its channel count has
  // already been read for the new one.
  plane = std::move(proxy);
  return true;
}

bool proxy_matches_twin(const Plane8& proxy, const Plane16& twin) {
  if (!proxy.has_data() || !twin.has_data() || proxy.rows != twin.rows || proxy.cols != twin.cols) return false;
  const auto cols = static_cast<std::size_t>(twin.cols);
  // Bands share this flag only to stop early. It guards no other data, so relaxed access is enough
  // inside the loops.
  std::atomic<bool> differs{false};
  plane_ops::for_row_bands(twin.rows, cols * 3, [&](int first, int last) {
    std::uint8_t narrowed[kBlock];
    for (int r = first; r < last && !differs.load(std::memory_order_relaxed); ++r) {
      const std::uint16_t* t = twin.row(r);
      const std::uint8_t* p = proxy.row(r);
      for (std::size_t i = 0; i < cols; i += kBlock) {
        // The last piece of a row may be shorter: 100 columns are compared as 64 and then 36.
        const std::size_t n = std::min(kBlock, cols - i);
        narrow_row(t + i, narrowed, n);
        if (std::memcmp(narrowed, p + i, n) != 0) {
          differs.store(true, std::memory_order_relaxed);
          return;
        }
      }
    }
  });
  return !differs.load();
}

}  // namespace photodoc

#include "raster-engine/document/twin_conversion.h"

#include "raster-engine/document/plane_ops.h"

namespace photodoc {

namespace {

// Runs `convert_row` over `rect` clipped to both planes, in row bands.
template <class From, class To, class RowFn>
void convert_rect(const From& from, To& to, const IRect& rect, RowFn convert_row) {
  if (!from.has_data() || !to.has_data()) return;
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

}  // namespace photodoc

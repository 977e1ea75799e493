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

}  // namespace

// Plain loops: the compiler turns both into widening multiplies and narrowing
// shuffles over whole vectors.
void widen_row(const std::uint8_t* src, std::uint16_t* dst, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) dst[i] = static_cast<std::uint16_t>(src[i] * 257u);
}

void narrow_row(const std::uint16_t* src, std::uint8_t* dst, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) dst[i] = static_cast<std::uint8_t>(src[i] >> 8);
}

void widen_rect(const Plane8& proxy, Plane16& twin, const IRect& rect) { convert_rect(proxy, twin, rect, widen_row); }

void narrow_rect(const Plane16& twin, Plane8& proxy, const IRect& rect) { convert_rect(twin, proxy, rect, narrow_row); }

}  // namespace photodoc

#pragma once

// Row bands of the CPU kernels. A kernel writes its pass as a body over one
// band of full-width rows; the band runner hands the bands to the process
// worker pool (platform::parallel_bands), the calling thread taking its share,
// and returns when all are done. A band loop started from inside a band runs
// inline. Bodies may run concurrently and in any order: each writes only its
// own rows and never throws.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// Full-width bands over `area`, top to bottom without gaps: count =
// min(rows*cols / 98304, 1048576, rows / max(32, 8*halo),
// platform::band_budget()), at least 1, cut by platform::plan_bands (bands of
// ceil(rows / count) rows, the last possibly shorter). An empty area gives
// none. `halo` is how many rows a body reads above and below.
std::vector<IRect> split_bands(const IRect& area, int halo);

// Calls body once for every band of split_bands(area, halo), through
// platform::parallel_bands.
void parallel_bands(const IRect& area, int halo, const std::function<void(const IRect& band)>& body);

// Copies the first cols samples of the first rows rows, row by row in bands.
void copy_rows(const View8& source, const View8& destination, int rows, int cols);
void copy_rows(const View16& source, const View16& destination, int rows, int cols);
// Copies the source's rect into the rect-sized destination (a kernel whose
// options do nothing).
void copy_rect(const View8& source, const View8& destination, const IRect& rect);

// Writes every sample of the rect-sized destination as `value(x, y)`, the
// sample's source column and row, in bands.
template <typename Value>
void fill_rect(const View8& destination, const IRect& rect, const Value& value) {
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::int32_t y = rect.top + i;
      std::uint8_t* out = destination.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j) out[j] = value(rect.left + j, y);
    }
  });
}

// Writes every sample of the source's rect as `value(in, x, y)` (the source
// sample and its source column and row), clamped to 0..255 and rounded, in
// bands.
template <typename Value>
void map_rect(const View8& source, const View8& destination, const IRect& rect, const Value& value) {
  fill_rect(destination, rect, [&](std::int32_t x, std::int32_t y) {
    const float v = value(source.row(y)[x], x, y);
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
  });
}

}  // namespace photodoc::fast

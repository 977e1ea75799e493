/*
 * Cuts a rect into horizontal bands and runs a body over them, with row copies built on top. Both
 * public band functions take their cut from the same plan, so the list from split_bands matches
 * what parallel_bands hands out. The plan weighs pixel count, rows per band and the pool's budget,
 * which keeps small areas in one piece. Bands are counted from row 0 and then shifted to the
 * area's own coordinates.
 */
#include "raster-engine/kernels/kernel_bands.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/worker_pool.h"

namespace photodoc::fast {

namespace {

// The rows of `area` and how they are cut; no bands for an empty area. An
// area taller than an int can count stays one band: `*rows_out` is then 0.
platform::BandPlan plan_of(const IRect& area, int halo, int* rows_out) {
  const std::int64_t rows = static_cast<std::int64_t>(area.bottom) - area.top;
  const std::int64_t cols = static_cast<std::int64_t>(area.right) - area.left;
  *rows_out = 0;
  if (rows <= 0 || cols <= 0) return {};
  // One band with a row count of 0 marks the oversized area; both callers test for that pair and
  // use the area whole.
  if (rows > std::numeric_limits<int>::max()) return {1, 0};
  const std::int64_t by_size = std::min<std::int64_t>(rows * cols / 98304, 1048576);
  const std::int64_t by_rows = rows / std::max<std::int64_t>(32, 8 * static_cast<std::int64_t>(std::max(halo, 0)));
  // The smallest limit wins: 1000 x 1000 with halo 5 gives 10 by size and 1000 / 40 = 25 by rows,
  // so at most 10 bands.
  const std::int64_t count = std::min({by_size, by_rows, static_cast<std::int64_t>(platform::band_budget())});
  *rows_out = static_cast<int>(rows);
  return platform::plan_bands(*rows_out, 1, static_cast<int>(std::max<std::int64_t>(count, 1)));
}

IRect band_of(const IRect& area, int first, int last) {
  return {area.top + first, area.left, area.top + last, area.right};
}

}  // namespace

std::vector<IRect> split_bands(const IRect& area, int halo) {
  int rows = 0;
  const platform::BandPlan plan = plan_of(area, halo, &rows);
  if (plan.bands == 1 && rows == 0) return {area};
  std::vector<IRect> bands;
  bands.reserve(static_cast<std::size_t>(plan.bands));
  for (int i = 0; i < plan.bands; ++i)
    bands.push_back(band_of(area, i * plan.band_length, std::min(rows, (i + 1) * plan.band_length)));
  return bands;
}

void parallel_bands(const IRect& area, int halo, const std::function<void(const IRect&)>& body) {
  int rows = 0;
  const platform::BandPlan plan = plan_of(area, halo, &rows);
  if (plan.bands == 1 && rows == 0) {
    body(area);
    return;
  }
  platform::parallel_bands(rows, plan, [&](int first, int last) { body(band_of(area, first, last)); });
}

namespace {

template <typename View>
void copy_rows_of(const View& source, const View& destination, int rows, int cols) {
  if (rows <= 0 || cols <= 0) return;
  parallel_bands({0, 0, rows, cols}, 0, [&](const IRect& band) {
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      // The byte count scales with the sample type, so 16-bit rows copy two bytes per sample.
      // Source and destination rows must not overlap.
      std::memcpy(destination.row(r), source.row(r), static_cast<std::size_t>(cols) * sizeof(*source.data));
    }
  });
}

}  // namespace

void copy_rows(const View8& source, const View8& destination, int rows, int cols) {
  copy_rows_of(source, destination, rows, cols);
}
void copy_rows(const View16& source, const View16& destination, int rows, int cols) {
  copy_rows_of(source, destination, rows, cols);
}

void copy_rect(const View8& s, const View8& d, const IRect& rect) {
  // The shifted view keeps the source stride, so its row 1 is the source row below rect.top.
  copy_rows(View8{s.row(rect.top) + rect.left, rect.width(), rect.height(), s.stride}, d, rect.height(), rect.width());
}

}  // namespace photodoc::fast

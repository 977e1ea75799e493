#include "raster-engine/kernels/box_blur.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

bool average_value_u8(const View8& source, const IRect& rect, std::uint8_t* out, std::string* error) {
  if (!source.valid()) return refuse(error, "invalid plane view");
  if (rect.empty() || rect.top < 0 || rect.left < 0 || rect.bottom > source.rows || rect.right > source.cols)
    return refuse(error, "the filter rect is not inside the source plane");
  std::vector<std::uint64_t> sums;
  try {
    sums.resize(static_cast<std::size_t>(rect.height()));
  } catch (const std::bad_alloc&) {
    return refuse(error, "could not allocate the Average row sums");
  }
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::uint8_t* in = source.row(rect.top + i) + rect.left;
      std::uint64_t s = 0;
      for (std::int32_t j = 0; j < rect.width(); ++j) s += in[j];
      sums[static_cast<std::size_t>(i)] = s;
    }
  });
  std::uint64_t total = 0;
  for (std::uint64_t s : sums) total += s;
  const std::uint64_t n = static_cast<std::uint64_t>(rect.height()) * static_cast<std::uint64_t>(rect.width());
  if (out != nullptr) *out = static_cast<std::uint8_t>((total + n / 2) / n);
  return true;
}

bool average_u8(const View8& source, const View8& destination, const IRect& rect, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  std::uint8_t value = 0;
  if (!average_value_u8(source, rect, &value, error)) return false;
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) std::memset(destination.row(i), value, static_cast<std::size_t>(rect.width()));
  });
  return true;
}

namespace {

constexpr std::int32_t kStrip = 64;

// One row of horizontal sums: line holds width + 2r clamped samples.
KORVI_VECTOR_CLONES
void sums_across(const std::uint8_t* line, std::int32_t width, std::int32_t r, std::uint32_t* out) {
  std::uint32_t s = 0;
  for (std::int32_t k = 0; k <= 2 * r; ++k) s += line[k];
  out[0] = s;
  for (std::int32_t x = 1; x < width; ++x) {
    s += line[x + 2 * r] - line[x - 1];
    out[x] = s;
  }
}

// (sum + n / 2) / n for a strip of column sums, through a double reciprocal
// corrected to the exact quotient.
KORVI_VECTOR_CLONES
void rounded_means(const std::uint32_t* sums, std::int32_t count, std::uint32_t n, double inverse, std::uint8_t* out) {
  for (std::int32_t c = 0; c < count; ++c) {
    const std::uint32_t x = sums[c] + n / 2;
    std::uint32_t q = static_cast<std::uint32_t>(x * inverse);
    if (q * n > x) --q;
    else if ((q + 1) * n <= x) ++q;
    out[c] = static_cast<std::uint8_t>(q);
  }
}

KORVI_VECTOR_CLONES
void slide(std::uint32_t* sums, const std::uint32_t* entering, const std::uint32_t* leaving, std::int32_t count) {
  for (std::int32_t c = 0; c < count; ++c) sums[c] += entering[c] - leaving[c];
}

}  // namespace

bool box_blur_u8(const View8& source, const View8& destination, const IRect& rect, int radius, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (static_cast<unsigned>(radius) >= 1000) return refuse(error, "the Box Blur radius must be 1…999 px");
  if (radius == 0) {
    const View8 from{source.row(rect.top) + rect.left, rect.width(), rect.height(), source.stride};
    copy_rows(from, destination, rect.height(), rect.width());
    return true;
  }
  const std::int32_t r = radius, w = rect.width();
  const std::int32_t g0 = std::max(0, rect.top - r), g1 = std::min(source.rows, rect.bottom + r);
  const std::int32_t rows = std::max(1, g1 - g0);
  std::unique_ptr<std::uint32_t[]> across(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(rows) * w]);
  if (!across) return refuse(error, "could not allocate the Box Blur scratch buffer");
  auto across_row = [&](std::int32_t i) { return across.get() + static_cast<std::size_t>(i) * w; };
  std::atomic<bool> ok{true};
  parallel_bands({0, 0, rows, w}, 0, [&](const IRect& band) {
    std::vector<std::uint8_t> line;
    try {
      line.resize(static_cast<std::size_t>(w) + 2 * static_cast<std::size_t>(r));
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    const std::int32_t start = rect.left - r, length = w + 2 * r;
    const std::int32_t lead = std::min(std::max(0, -start), length);
    const std::int32_t body = std::max(lead, std::min(length, source.cols - start));
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::uint8_t* in = source.row(g0 + i);
      std::fill_n(line.data(), lead, in[0]);
      std::memcpy(line.data() + lead, in + start + lead, static_cast<std::size_t>(body - lead));
      std::fill(line.data() + body, line.data() + length, in[source.cols - 1]);
      sums_across(line.data(), w, r, across_row(i));
    }
  });
  if (!ok) return refuse(error, "could not allocate the Box Blur band scratch");
  const std::uint32_t n = static_cast<std::uint32_t>(2 * r + 1) * static_cast<std::uint32_t>(2 * r + 1);
  const double inverse = 1.0 / n;
  parallel_bands({0, 0, w, rect.height()}, 0, [&](const IRect& columns) {
    std::uint32_t sums[kStrip];
    for (std::int32_t c0 = columns.top; c0 < columns.bottom; c0 += kStrip) {
      const std::int32_t count = std::min(kStrip, columns.bottom - c0);
      auto row_at = [&](std::int32_t y) { return across_row(std::clamp(y, g0, g1 - 1) - g0) + c0; };
      std::fill_n(sums, count, 0u);
      for (std::int32_t d = -r; d <= r; ++d) {
        const std::uint32_t* in = row_at(rect.top + d);
        for (std::int32_t c = 0; c < count; ++c) sums[c] += in[c];
      }
      for (std::int32_t i = 0; i < rect.height(); ++i) {
        rounded_means(sums, count, n, inverse, destination.row(i) + c0);
        slide(sums, row_at(rect.top + i + r + 1), row_at(rect.top + i - r), count);
      }
    }
  });
  return true;
}

}  // namespace photodoc::fast

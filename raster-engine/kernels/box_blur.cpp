/*
 * Computes the rounded mean of a rectangle, fills a destination with it, or blurs the rectangle
 * with a square box mean. The averages go through 64-bit row sums. The blur works in bands, each
 * with its own scratch: source rows are loaded as edge-extended lines, turned into window sums
 * across, and accumulated into one box sum per column, from which a destination row is rounded.
 * Memory failures inside a band are recorded in a shared flag and reported once all bands are
 * done.
 */
#include "raster-engine/kernels/box_blur.h"

#include <algorithm>
#include <atomic>
#include <cstring>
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
  // One slot per row lets the bands write without locking, and adding the slots up afterwards
  // gives the same total however the rows were divided.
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
  // Adding n / 2 rounds halves up: a sum of 5 over 2 samples gives (5 + 1) / 2 = 3. The rectangle
  // was found not to be empty, so n is not 0.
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

// Sums stay below 1999² * 255 + 1999² / 2 < 2^31, so they fit signed lanes.
using Sum = std::int32_t;

// (sum + n / 2) / n through a double reciprocal corrected to the exact
// quotient.
KORVI_VECTOR_CLONES
void rounded_means(const Sum* sums, std::int32_t count, Sum n, double inverse, std::uint8_t* out) {
  // The product with the reciprocal can land just beside a whole number and truncate to the wrong
  // side. The two corrections compare in integers: with n = 9 and x = 18, a q of 1 is raised to 2
  // because 2 * 9 <= 18.
  for (std::int32_t c = 0; c < count; ++c) {
    const Sum x = sums[c] + n / 2;
    Sum q = static_cast<Sum>(x * inverse);
    q -= q * n > x ? 1 : 0;
    q += (q + 1) * n <= x ? 1 : 0;
    out[c] = static_cast<std::uint8_t>(q);
  }
}

KORVI_VECTOR_CLONES
void add_line(Sum* to, const std::uint8_t* line, std::int32_t count) {
  for (std::int32_t k = 0; k < count; ++k) to[k] += line[k];
}

KORVI_VECTOR_CLONES
void difference(const std::uint8_t* entering, const std::uint8_t* leaving, std::int32_t count, Sum* out) {
  for (std::int32_t k = 0; k < count; ++k) out[k] = entering[k] - leaving[k];
}

// sums[x] += the sum of line[x .. x + 2r], for x = 0 .. width - 1.
KORVI_VECTOR_CLONES
void add_windows(const Sum* line, std::int32_t width, std::int32_t r, Sum* sums) {
  // `line` must hold width + 2r samples. Each step adds the sample that enters on the right and
  // drops the one that leaves on the left. Because results are added to `sums`, the same routine
  // serves both for the first full sums and for the later row differences.
  Sum t = 0;
  for (std::int32_t k = 0; k <= 2 * r; ++k) t += line[k];
  sums[0] += t;
  for (std::int32_t x = 1; x < width; ++x) {
    t += line[x + 2 * r] - line[x - 1];
    sums[x] += t;
  }
}

// The band's source rows as lines of width + 2r samples over the columns
// rect.left - r .. rect.right + r - 1, the plane's edge samples repeated.
struct Lines {
  // Keeps a reference, so the source view must outlive this object.
  const View8& source;
  std::int32_t start, length, lead, body;

  Lines(const View8& s, const IRect& rect, std::int32_t r)
      : source(s), start(rect.left - r), length(rect.width() + 2 * r) {
    // Positions before `lead` repeat the left edge, those from `body` on repeat the right edge,
    // and those between are real samples. For a rect at column 2 of width 10, r = 5 and a plane of
    // 12 columns, start is -3, length 20, lead 3 and body 15, which leaves 5 repeats on the right.
    lead = std::min(std::max(0, -start), length);
    body = std::max(lead, std::min(length, source.cols - start));
  }

  void load(std::int32_t y, std::uint8_t* line) const {
    const std::uint8_t* in = source.row(std::clamp(y, 0, source.rows - 1));
    std::fill_n(line, lead, in[0]);
    std::memcpy(line + lead, in + start + lead, static_cast<std::size_t>(body - lead));
    std::fill(line + body, line + length, in[source.cols - 1]);
  }
};

}  // namespace

// Each band keeps the box sums of its current row, one per column: they
// start as the window sums of the 2r + 1 rows' column sums and then slide
// down by the window sums of the entering row minus the leaving one. The
// integers are those of a horizontal pass followed by a vertical one, with
// no plane-sized intermediate.
bool box_blur_u8(const View8& source, const View8& destination, const IRect& rect, int radius, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  // The cast turns a negative radius into a huge number, so one comparison rejects both ends.
  if (static_cast<unsigned>(radius) >= 1000) return refuse(error, "the Box Blur radius must be 1…999 px");
  if (radius == 0) {
    const View8 from{source.row(rect.top) + rect.left, rect.width(), rect.height(), source.stride};
    copy_rows(from, destination, rect.height(), rect.width());
    return true;
  }
  const std::int32_t r = radius, w = rect.width();
  const Lines lines(source, rect, r);
  const Sum n = (2 * r + 1) * (2 * r + 1);
  const double inverse = 1.0 / n;
  // Bands report a failed allocation here instead of letting the exception leave the band
  // function. Other bands may already have written their rows by then, so the destination is not
  // usable after a failure.
  std::atomic<bool> ok{true};
  parallel_bands({0, 0, rect.height(), w}, 0, [&](const IRect& band) {
    std::vector<std::uint8_t> entering, leaving;
    std::vector<Sum> line_sums, sums;
    try {
      entering.resize(static_cast<std::size_t>(lines.length));
      leaving.resize(entering.size());
      // resize() zeroes the new elements, which the accumulation into both sum buffers relies on.
      line_sums.resize(entering.size());
      sums.resize(static_cast<std::size_t>(w));
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    const std::int32_t top = rect.top + band.top;
    // Each band sums its first box from scratch, so it needs nothing from the band above it.
    for (std::int32_t d = -r; d <= r; ++d) {
      lines.load(top + d, entering.data());
      add_line(line_sums.data(), entering.data(), lines.length);
    }
    add_windows(line_sums.data(), w, r, sums.data());
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      rounded_means(sums.data(), w, n, inverse, destination.row(i));
      if (i + 1 == band.bottom) break;
      // The box of row i spans i - r to i + r, so moving down one row brings in i + r + 1 and
      // drops i - r. Both are clamped to the plane, as load() did for the first box. The leaving
      // row is read from the source again, so the destination must not overlap it.
      const std::int32_t in_row = std::clamp(rect.top + i + r + 1, 0, source.rows - 1);
      const std::int32_t out_row = std::clamp(rect.top + i - r, 0, source.rows - 1);
      if (in_row == out_row) continue;
      lines.load(in_row, entering.data());
      lines.load(out_row, leaving.data());
      // The column sums are no longer needed after the first box, so their buffer now holds the
      // row difference.
      difference(entering.data(), leaving.data(), lines.length, line_sums.data());
      add_windows(line_sums.data(), w, r, sums.data());
    }
  });
  if (!ok) return refuse(error, "could not allocate the Box Blur band scratch");
  return true;
}

}  // namespace photodoc::fast

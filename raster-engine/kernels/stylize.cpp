/*
 * Computes three effects on one 8-bit plane, each validating its arguments and then filling the
 * destination in parallel row bands. Emboss and solarize go straight from source to destination.
 * Glowing edges works in stages over a rect enlarged by the smoothing radius: gradient magnitudes
 * go into g, a row box pass writes scratch, a column box pass writes back into g, and the last
 * stage scales g into the destination. Each stage needs the previous one finished over the whole
 * work area, because the column pass reads rows that belong to neighbouring bands.
 */
#include "raster-engine/kernels/stylize.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

bool emboss_u8(const View8& source, const View8& destination, const IRect& rect, double angle, int height,
               double amount, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (height < 1 || height > 100) return refuse(error, "the Emboss height must be 1…100 px");
  if (!std::isfinite(angle) || std::abs(angle) > 360) return refuse(error, "the Emboss angle must be −360…360°");
  if (!std::isfinite(amount) || amount < 1 || amount > 500) return refuse(error, "the Emboss amount must be 1…500 %");
  const double theta = angle * kPi / 180;
  // The offset is rounded to whole pixels once, so all pixels share it. Height 3 at 135 degrees
  // gives dy -2 and dx -2, which places `back` two rows below and `ahead` two rows above.
  const auto dy = static_cast<std::int32_t>(std::round(-height * std::sin(theta)));
  const auto dx = static_cast<std::int32_t>(std::round(height * std::cos(theta)));
  const double k = amount / 100;
  parallel_bands({0, 0, rect.height(), rect.width()}, height, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::int32_t y = rect.top + i;
      const std::uint8_t* back = source.row(std::clamp(y - dy, 0, source.rows - 1));
      const std::uint8_t* ahead = source.row(std::clamp(y + dy, 0, source.rows - 1));
      std::uint8_t* out = destination.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j) {
        const std::int32_t x = rect.left + j;
        const int a = back[std::clamp(x - dx, 0, source.cols - 1)], b = ahead[std::clamp(x + dx, 0, source.cols - 1)];
        // Equal samples give 128. With amount 200, a 100 and b 140 the result is 128 - 80 = 48.
        out[j] = static_cast<std::uint8_t>(std::clamp(std::floor(128 + k * (a - b) + 0.5), 0.0, 255.0));
      }
    }
  });
  return true;
}

bool solarize_u8(const View8& source, const View8& destination, const IRect& rect, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  std::array<std::uint8_t, 256> table;
  // The two branches meet without a jump, as 127 and 128 both give 1, and both ends, 0 and 255,
  // give 255. The result is odd for every v, so 0 never occurs.
  for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v < 128 ? 255 - 2 * v : 2 * v - 255);
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::uint8_t* in = source.row(rect.top + i) + rect.left;
      std::uint8_t* out = destination.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j) out[j] = table[in[j]];
    }
  });
  return true;
}

namespace {

// Box means of side 2r + 1 with positions clamped to the line or plane:
// (sum + d / 2) / d, d = 2r + 1.
void box_row(const std::uint16_t* in, std::int32_t n, std::int32_t r, std::uint16_t* out) {
  const std::int32_t d = 2 * r + 1;
  std::int32_t sum = 0;
  // Seeds the window around position 0, counting the first sample once for each position left of
  // the line. For 10, 20, 60 with r 1 the sums are 40, 90, 140 and the means 13, 30, 47.
  for (std::int32_t k = -r; k <= r; ++k) sum += in[std::clamp(k, 0, n - 1)];
  for (std::int32_t p = 0; p < n; ++p) {
    out[p] = static_cast<std::uint16_t>((sum + d / 2) / d);
    // Slides the window by one sample whatever the radius. The leaving sample is read after
    // earlier outputs were written, so `in` and `out` must be different buffers.
    sum += in[std::min(p + r + 1, n - 1)] - in[std::max(p - r, 0)];
  }
}

// Rows band.top .. band.bottom - 1 of the column pass over a w x h plane,
// with running column sums.
void box_columns(const std::uint16_t* in, std::int32_t w, std::int32_t h, std::int32_t r, const IRect& band,
                 std::int32_t* sum, std::uint16_t* out) {
  const std::int32_t d = 2 * r + 1;
  auto row = [&](std::int32_t y) { return in + static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * w; };
  // Each band builds its sums afresh from the rows around its own top, so bands do not depend on
  // each other. `sum` must hold w entries and belong to one band alone.
  std::fill_n(sum, w, 0);
  for (std::int32_t k = band.top - r; k <= band.top + r; ++k) {
    const std::uint16_t* src = row(k);
    for (std::int32_t x = 0; x < w; ++x) sum[x] += src[x];
  }
  for (std::int32_t y = band.top; y < band.bottom; ++y) {
    std::uint16_t* o = out + static_cast<std::size_t>(y) * w;
    for (std::int32_t x = 0; x < w; ++x) o[x] = static_cast<std::uint16_t>((sum[x] + d / 2) / d);
    // Both rows go through the same clamp as the seeding loop; otherwise the sums would drift from
    // the true window near the top and bottom of the plane.
    const std::uint16_t* entering = row(y + r + 1);
    const std::uint16_t* leaving = row(y - r);
    for (std::int32_t x = 0; x < w; ++x) sum[x] += entering[x] - leaving[x];
  }
}

}  // namespace

bool glowing_edges_u8(const View8& source, const View8& destination, const IRect& rect, int edge_width,
                      double brightness, int smoothness, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (edge_width < 1 || edge_width > 14) return refuse(error, "the Glowing Edges edge width must be 1…14 px");
  if (smoothness < 1 || smoothness > 15) return refuse(error, "the Glowing Edges smoothness must be 1…15");
  if (!std::isfinite(brightness) || brightness < 0 || brightness > 20)
    return refuse(error, "the Glowing Edges brightness must be 0…20");
  const std::int32_t r = smoothness - 1, w = edge_width;
  // The margin of r gives every box around a rect pixel real gradients to average, so the result
  // does not depend on how the rect was chosen. Only at the plane's border is it cut, and there
  // the box passes repeat the outermost gradient.
  const IRect work = clip_to({rect.top - r, rect.left - r, rect.bottom + r, rect.right + r}, source.rows, source.cols);
  if (work.empty()) return refuse(error, "the Glowing Edges work rect is empty");
  const std::int32_t ww = work.width(), wh = work.height();
  // 16 bits are needed because a magnitude can reach 361, the rounded square root of 2 * 255 *
  // 255.
  std::vector<std::uint16_t> g, scratch;
  try {
    g.assign(static_cast<std::size_t>(ww) * static_cast<std::size_t>(wh), 0);
    if (r > 0) scratch.assign(g.size(), 0);
  } catch (const std::bad_alloc&) {
    return refuse(error, "Glowing Edges: could not allocate the edge planes");
  }
  auto at = [&](std::int32_t y, std::int32_t x) -> int {
    return source.row(std::clamp(y, 0, source.rows - 1))[std::clamp(x, 0, source.cols - 1)];
  };
  parallel_bands({0, 0, wh, ww}, w, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::int32_t y = work.top + i;
      std::uint16_t* out = g.data() + static_cast<std::size_t>(i) * ww;
      for (std::int32_t j = 0; j < ww; ++j) {
        const std::int32_t x = work.left + j;
        // Central differences between samples 2w apart, so a larger edge width responds over a
        // wider strip on both sides of an edge.
        const int gx = at(y, x + w) - at(y, x - w), gy = at(y + w, x) - at(y - w, x);
        out[j] = static_cast<std::uint16_t>(std::round(std::sqrt(static_cast<double>(gx * gx + gy * gy))));
      }
    }
  });
  // Smoothness 1 means a box of one sample; both passes are skipped and scratch stays empty.
  if (r > 0) {
    parallel_bands({0, 0, wh, ww}, 0, [&](const IRect& band) {
      for (std::int32_t i = band.top; i < band.bottom; ++i)
        box_row(g.data() + static_cast<std::size_t>(i) * ww, ww, r, scratch.data() + static_cast<std::size_t>(i) * ww);
    });
    // A band that cannot allocate its sums records it here and returns, and the flag is read once
    // parallel_bands is done. The destination is still untouched at that point.
    std::atomic<bool> ok{true};
    parallel_bands({0, 0, wh, ww}, r, [&](const IRect& band) {
      std::vector<std::int32_t> sums;
      try {
        sums.resize(static_cast<std::size_t>(ww));
      } catch (const std::bad_alloc&) {
        ok.store(false, std::memory_order_relaxed);
        return;
      }
      box_columns(scratch.data(), ww, wh, r, band, sums.data(), g.data());
    });
    if (!ok) return refuse(error, "Glowing Edges: could not allocate the edge planes");
  }
  const double scale = brightness / 8;
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      // g starts at the work rect's corner, so the rect's own offset inside it has to be added.
      // With scale 0.5 a magnitude of 255 becomes 128, and larger products are limited to 255.
      const std::uint16_t* m = g.data() + static_cast<std::size_t>(rect.top + i - work.top) * ww + (rect.left - work.left);
      std::uint8_t* out = destination.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j)
        out[j] = static_cast<std::uint8_t>(std::clamp(std::floor(m[j] * scale + 0.5), 0.0, 255.0));
    }
  });
  return true;
}

}  // namespace photodoc::fast

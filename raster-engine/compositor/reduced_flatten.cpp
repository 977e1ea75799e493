// The flatten at a reduced size: each result row composites the band of
// document rows under it and averages boxes of it, so a small picture of a
// large document costs its compositing, not a full-size copy.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/argb32.h"
#include "raster-engine/compositor/compositor_records.h"
#include "raster-engine/compositor/raster_compositor.h"

namespace photodoc {

RgbaBitmap RasterCompositor::flatten_reduced(const DivuzDocument& document, std::int32_t width, std::int32_t height,
                                             std::string* error) {
  const std::int64_t cols = document.width, rows = document.height;
  if (rows <= 0 || cols <= 0 || width < 1 || height < 1 || width > cols || height > rows) return {};
  RgbaBitmap out;
  try {
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  } catch (const std::bad_alloc&) {
    return {};
  }
  out.width = width;
  out.height = height;
  std::vector<PlanItem> plan;
  if (!plan_flatten(document, &plan, error)) return {};
  // Every band draws every item, so their style passes are held together,
  // as a shown frame holds them.
  const IRect document_rect{0, 0, document.height, document.width};
  for (PlanItem& item : plan) hold_deferred_styles(item, document_rect, true);
  const std::int64_t band_rows = (rows + height - 1) / height;
  std::atomic<bool> failed{false};
  platform::parallel_for(0, height, [&](int first, int last) {
    std::vector<Argb32> band_pixels;
    try {
      band_pixels.resize(static_cast<std::size_t>(cols) * static_cast<std::size_t>(band_rows));
    } catch (const std::bad_alloc&) {
      failed.store(true);
      return;
    }
    for (int i = first; i < last; ++i) {
      const auto top = static_cast<std::int32_t>(rows * i / height);
      const auto bottom = static_cast<std::int32_t>(rows * (i + 1) / height);
      composite_band(plan, IRect{top, 0, bottom, document.width}, band_pixels.data(), static_cast<std::size_t>(cols));
      std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(width) * 4;
      for (std::int32_t j = 0; j < width; ++j, dst += 4) {
        const std::int64_t left = cols * j / width, right = cols * (j + 1) / width;
        std::uint64_t r = 0, g = 0, b = 0, a = 0;
        for (std::int32_t y = 0; y < bottom - top; ++y) {
          const Argb32* p = band_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cols);
          for (std::int64_t x = left; x < right; ++x) {
            r += argb_red(p[x]);
            g += argb_green(p[x]);
            b += argb_blue(p[x]);
            a += argb_alpha(p[x]);
          }
        }
        const std::uint64_t n = static_cast<std::uint64_t>(bottom - top) * static_cast<std::uint64_t>(right - left);
        dst[0] = static_cast<std::uint8_t>((r + n / 2) / n);
        dst[1] = static_cast<std::uint8_t>((g + n / 2) / n);
        dst[2] = static_cast<std::uint8_t>((b + n / 2) / n);
        dst[3] = static_cast<std::uint8_t>((a + n / 2) / n);
      }
    }
  }, 1);
  for (PlanItem& item : plan) hold_deferred_styles(item, document_rect, false);
  prune_after_frame(document);
  if (failed.load()) return {};
  return out;
}

}  // namespace photodoc

// The flatten at a reduced size: each result row composites the one
// document row its nearest sample reads, so a small picture of a large
// document costs the rows it shows, not a full-size copy.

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
  // Every row draws every item, so their style passes are held together,
  // as a shown frame holds them.
  const IRect document_rect{0, 0, document.height, document.width};
  for (PlanItem& item : plan) hold_deferred_styles(item, document_rect, true);
  // Nearest sampling, as the full-size road samples: only the document rows
  // a result row reads are composited.
  std::vector<std::int64_t> columns(static_cast<std::size_t>(width));
  for (std::int32_t j = 0; j < width; ++j) columns[j] = std::min(cols - 1, (cols / 2 + j * cols) / width);
  std::atomic<bool> failed{false};
  platform::parallel_for(0, height, [&](int first, int last) {
    std::vector<Argb32> row_pixels;
    try {
      row_pixels.resize(static_cast<std::size_t>(cols));
    } catch (const std::bad_alloc&) {
      failed.store(true);
      return;
    }
    for (int i = first; i < last; ++i) {
      const auto row = static_cast<std::int32_t>(std::min(rows - 1, (rows * i + rows / 2) / height));
      composite_band(plan, IRect{row, 0, row + 1, document.width}, row_pixels.data(), static_cast<std::size_t>(cols));
      std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(width) * 4;
      for (std::int32_t j = 0; j < width; ++j, dst += 4) {
        const Argb32 p = row_pixels[static_cast<std::size_t>(columns[j])];
        dst[0] = static_cast<std::uint8_t>(argb_red(p));
        dst[1] = static_cast<std::uint8_t>(argb_green(p));
        dst[2] = static_cast<std::uint8_t>(argb_blue(p));
        dst[3] = static_cast<std::uint8_t>(argb_alpha(p));
      }
    }
  }, 1);
  for (PlanItem& item : plan) hold_deferred_styles(item, document_rect, false);
  prune_after_frame(document);
  if (failed.load()) return {};
  return out;
}

}  // namespace photodoc

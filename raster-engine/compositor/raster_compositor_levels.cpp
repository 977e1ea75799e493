// The shown image: the display stage over the composite, and the halved
// levels zoomed-out frames sample (level 1 made straight from the layers
// while no full-size composite exists).

#include <algorithm>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/compositor_records.h"
#include "raster-engine/compositor/rect_intersect.h"

namespace photodoc {

namespace {

// The rounded mean of four pixels, channel by channel: two channels at a time
// in the 16-bit halves of a word (four bytes sum to at most 1020).
inline Argb32 average4(Argb32 a, Argb32 b, Argb32 c, Argb32 d) {
  constexpr std::uint32_t kPairs = 0x00FF00FFu;
  const std::uint32_t even = (a & kPairs) + (b & kPairs) + (c & kPairs) + (d & kPairs);
  const std::uint32_t odd =
      ((a >> 8) & kPairs) + ((b >> 8) & kPairs) + ((c >> 8) & kPairs) + ((d >> 8) & kPairs);
  return (((even + 0x00020002u) >> 2) & kPairs) | ((((odd + 0x00020002u) >> 2) & kPairs) << 8);
}

// Pixels [x_begin, x_end) of a halved row from the two source rows r0 and r1
// (element 0 is source column `origin`; the source is `width` wide).
void halve_row(const Argb32* r0, const Argb32* r1, std::int32_t origin, std::int32_t width,
               std::int32_t x_begin, std::int32_t x_end, Argb32* out) {
  // Both pixels of a pair exist up to `inner`; past it the last column repeats.
  const std::int32_t inner = std::clamp(width / 2, x_begin, x_end);
  for (std::int32_t x = x_begin; x < inner; ++x) {
    const std::int32_t i = 2 * x - origin;
    out[x] = average4(r0[i], r0[i + 1], r1[i], r1[i + 1]);
  }
  for (std::int32_t x = inner; x < x_end; ++x) {
    const std::int32_t i0 = std::min(2 * x, width - 1) - origin, i1 = std::min(2 * x + 1, width - 1) - origin;
    out[x] = average4(r0[i0], r0[i1], r1[i0], r1[i1]);
  }
}

}  // namespace

bool RasterCompositor::ensure_levels(int level) {
  while (static_cast<int>(levels_.size()) < level) {
    const int k = static_cast<int>(levels_.size()) + 1;
    const std::int32_t w = std::max(1, (composite_width_ + (1 << k) - 1) >> k);
    const std::int32_t h = std::max(1, (composite_height_ + (1 << k) - 1) >> k);
    cairo_surface_t* s = new_image_surface(CAIRO_FORMAT_ARGB32, w, h);
    if (!s) return false;
    levels_.push_back(s);
    level_dirty_.emplace_back();
    if (composite_) {
      level_dirty_.back().add_all(composite_width_, composite_height_);
    } else if (k == 1) {
      // Without a full-size composite, level 1 is made from the layers.
      mark_composite_all_dirty();
    } else {
      level_dirty_.back().add_all(composite_width_, composite_height_);
    }
  }
  return true;
}

void RasterCompositor::composite_into_half(const std::vector<PlanItem>& plan) {
  const std::int32_t width = composite_width_, height = composite_height_;
  // Damage grown to even rows and columns, so each band lands whole pixels of
  // the halved image; tiles have even sides, so grown boxes stay disjoint.
  std::vector<IRect> bands;
  for (const IRect& r : composite_dirty_.rects()) {
    const IRect even{r.top & ~1, r.left & ~1, std::min(height, (r.bottom + 1) & ~1),
                     std::min(width, (r.right + 1) & ~1)};
    for (std::int32_t y = even.top; y < even.bottom; y += kCompositeBandRows) {
      bands.push_back({y, even.left, std::min(even.bottom, y + kCompositeBandRows), even.right});
    }
  }
  cairo_surface_t* half = levels_[0];
  cairo_surface_flush(half);
  auto* hdata = cairo_image_surface_get_data(half);
  const std::size_t hstride = static_cast<std::size_t>(cairo_image_surface_get_stride(half));
  const bool display_stage = display_filter_ || display_transform_;
  platform::parallel_for(0, static_cast<int>(bands.size()), [&](int first, int last) {
    std::vector<Argb32> buffer;
    for (int b = first; b < last; ++b) {
      const IRect& band = bands[static_cast<std::size_t>(b)];
      const std::int32_t w = band.width();
      buffer.resize(static_cast<std::size_t>(w) * band.height());
      composite_band(plan, band, buffer.data(), static_cast<std::size_t>(w));
      if (display_stage) {
        for (std::int32_t y = 0; y < band.height(); ++y) display_row(buffer.data() + static_cast<std::size_t>(y) * w, w);
      }
      const auto row = [&](std::int32_t y) {
        return buffer.data() + static_cast<std::size_t>(std::min(y, height - 1) - band.top) * w;
      };
      for (std::int32_t y = band.top / 2; y < (band.bottom + 1) / 2; ++y) {
        const Argb32* r0 = row(2 * y);
        const Argb32* r1 = row(2 * y + 1);
        auto* out = reinterpret_cast<Argb32*>(hdata + static_cast<std::size_t>(y) * hstride);
        halve_row(r0, r1, band.left, width, band.left / 2, (band.right + 1) / 2, out);
      }
    }
  });
  cairo_surface_mark_dirty(half);
  for (std::size_t k = 1; k < level_dirty_.size(); ++k) level_dirty_[k].add(composite_dirty_);
}

void RasterCompositor::refresh_display() {
  if (!composite_) {
    // Level 1 took the display stage as it was composited.
    display_dirty_.clear();
    return;
  }
  // The display stage converts what was composited since the last frame in
  // place: no second full-size image.
  const std::vector<IRect> tiles = display_dirty_.rects();
  mark_levels_dirty(display_dirty_);
  display_dirty_.clear();
  if (tiles.empty() || (!display_filter_ && !display_transform_)) return;
  cairo_surface_flush(composite_);
  auto* data = reinterpret_cast<Argb32*>(cairo_image_surface_get_data(composite_));
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(composite_)) / 4;
  // Work items are rows of tiles, so wide refreshes spread over the pool.
  std::vector<std::pair<std::size_t, std::int32_t>> rows;
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    for (std::int32_t y = tiles[t].top; y < tiles[t].bottom; ++y) rows.emplace_back(t, y);
  }
  platform::parallel_for(0, static_cast<int>(rows.size()), [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      const IRect& tile = tiles[rows[static_cast<std::size_t>(i)].first];
      const std::int32_t y = rows[static_cast<std::size_t>(i)].second;
      display_row(data + static_cast<std::size_t>(y) * stride + tile.left, tile.width());
    }
  }, 16);
  cairo_surface_mark_dirty(composite_);
}

void RasterCompositor::mark_levels_dirty(const TileDamage& damage) {
  for (TileDamage& pending : level_dirty_) pending.add(damage);
}

cairo_surface_t* RasterCompositor::shown_level(int level) {
  cairo_surface_t* full = composite_;
  if (level == 0) return full;
  if (!ensure_levels(level)) return nullptr;
  for (int k = 1; k <= level; ++k) {
    auto& pending = level_dirty_[static_cast<std::size_t>(k - 1)];
    if (pending.empty()) continue;
    cairo_surface_t* src = k == 1 ? full : levels_[static_cast<std::size_t>(k - 2)];
    if (!src) continue;
    cairo_surface_t* dst = levels_[static_cast<std::size_t>(k - 1)];
    cairo_surface_flush(dst);
    const std::int32_t sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    const std::int32_t dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    const auto* sdata = cairo_image_surface_get_data(src);
    auto* ddata = cairo_image_surface_get_data(dst);
    const int sstride = cairo_image_surface_get_stride(src), dstride = cairo_image_surface_get_stride(dst);
    // Full-size damage to rows of this level.
    std::vector<IRect> areas;
    for (const IRect& full_rect : pending.rects()) {
      const IRect r = intersect({full_rect.top >> k, full_rect.left >> k,
                                       (full_rect.bottom + (1 << k) - 1) >> k,
                                       (full_rect.right + (1 << k) - 1) >> k},
                                      {0, 0, dh, dw});
      if (!r.empty()) areas.push_back(r);
    }
    pending.clear();
    std::vector<std::pair<std::size_t, std::int32_t>> rows;
    for (std::size_t a = 0; a < areas.size(); ++a) {
      for (std::int32_t y = areas[a].top; y < areas[a].bottom; ++y) rows.emplace_back(a, y);
    }
    platform::parallel_for(0, static_cast<int>(rows.size()), [&](int first, int last) {
      for (int i = first; i < last; ++i) {
        const IRect& area = areas[rows[static_cast<std::size_t>(i)].first];
        const std::int32_t y = rows[static_cast<std::size_t>(i)].second;
        const auto* r0 = reinterpret_cast<const Argb32*>(sdata + static_cast<std::size_t>(std::min(2 * y, sh - 1)) * sstride);
        const auto* r1 = reinterpret_cast<const Argb32*>(sdata + static_cast<std::size_t>(std::min(2 * y + 1, sh - 1)) * sstride);
        auto* out = reinterpret_cast<Argb32*>(ddata + static_cast<std::size_t>(y) * dstride);
        halve_row(r0, r1, 0, sw, area.left, area.right, out);
      }
    }, 8);
    cairo_surface_mark_dirty(dst);
  }
  return levels_[static_cast<std::size_t>(level - 1)];
}

}  // namespace photodoc

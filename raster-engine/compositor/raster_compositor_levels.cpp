// The shown image: the display stage over the composite, and the halved
// levels zoomed-out frames sample (the shown level made straight from the
// layers while no full-size composite exists).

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
// (element 0 is source column `origin`; the source is `width` wide), into
// `out` (element 0 is column `out_origin`).
void halve_row(const Argb32* r0, const Argb32* r1, std::int32_t origin, std::int32_t width,
               std::int32_t x_begin, std::int32_t x_end, Argb32* out, std::int32_t out_origin) {
  // Both pixels of a pair exist up to `inner`; past it the last column repeats.
  const std::int32_t inner = std::clamp(width / 2, x_begin, x_end);
  for (std::int32_t x = x_begin; x < inner; ++x) {
    const std::int32_t i = 2 * x - origin;
    out[x - out_origin] = average4(r0[i], r0[i + 1], r1[i], r1[i + 1]);
  }
  for (std::int32_t x = inner; x < x_end; ++x) {
    const std::int32_t i0 = std::min(2 * x, width - 1) - origin, i1 = std::min(2 * x + 1, width - 1) - origin;
    out[x - out_origin] = average4(r0[i0], r0[i1], r1[i0], r1[i1]);
  }
}

// Levels deeper than this follow from it by halving, never from the layers:
// a band of kCompositeBandRows rows halves into whole rows that often.
constexpr int kDeepestComposited = 4;
static_assert(kCompositeBandRows % (1 << kDeepestComposited) == 0);

// Size of an image halved `level` times.
std::int32_t halved(std::int32_t size, int level) { return std::max(1, (size + (1 << level) - 1) >> level); }

}  // namespace

bool RasterCompositor::ensure_levels(int level) {
  if (level < 1) return true;
  if (static_cast<int>(levels_.size()) < level) {
    levels_.resize(static_cast<std::size_t>(level), nullptr);
    level_dirty_.resize(static_cast<std::size_t>(level));
  }
  if (!composite_) {
    // The shown level is made from the layers; only zooming further in moves it.
    const int base = std::min(level, kDeepestComposited);
    if (composited_level_ == 0 || base < composited_level_) {
      cairo_surface_t*& s = levels_[static_cast<std::size_t>(base - 1)];
      if (!s) s = new_image_surface(CAIRO_FORMAT_ARGB32, halved(composite_width_, base), halved(composite_height_, base));
      if (!s) return false;
      composited_level_ = base;
      level_dirty_[static_cast<std::size_t>(base - 1)].clear();
      mark_composite_all_dirty();
    }
  }
  for (int k = composite_ ? 1 : composited_level_ + 1; k <= level; ++k) {
    cairo_surface_t*& s = levels_[static_cast<std::size_t>(k - 1)];
    if (s) continue;
    s = new_image_surface(CAIRO_FORMAT_ARGB32, halved(composite_width_, k), halved(composite_height_, k));
    if (!s) return false;
    level_dirty_[static_cast<std::size_t>(k - 1)].add_all(composite_width_, composite_height_);
  }
  return true;
}

void RasterCompositor::composite_into_level(const std::vector<PlanItem>& plan) {
  const int base = composited_level_;
  const std::int32_t width = composite_width_, height = composite_height_;
  const std::int32_t step = 1 << base;
  // Damage grown to whole pixels of the level, so each band lands whole
  // pixels; tiles' sides are multiples of the step, so grown boxes stay
  // disjoint.
  std::vector<IRect> bands;
  for (const IRect& r : composite_dirty_.rects()) {
    const IRect grown{r.top & -step, r.left & -step, std::min(height, (r.bottom + step - 1) & -step),
                      std::min(width, (r.right + step - 1) & -step)};
    for (std::int32_t y = grown.top; y < grown.bottom; y += kCompositeBandRows) {
      bands.push_back({y, grown.left, std::min(grown.bottom, y + kCompositeBandRows), grown.right});
    }
  }
  cairo_surface_t* shown = levels_[static_cast<std::size_t>(base - 1)];
  cairo_surface_flush(shown);
  auto* ldata = cairo_image_surface_get_data(shown);
  const std::size_t lstride = static_cast<std::size_t>(cairo_image_surface_get_stride(shown));
  const bool display_stage = display_filter_ || display_transform_;
  platform::parallel_for(0, static_cast<int>(bands.size()), [&](int first, int last) {
    // The band at full size, then at each level down to the composited one
    // (the last written straight into its surface).
    std::vector<Argb32> buffer, halves[2];
    for (int b = first; b < last; ++b) {
      const IRect& band = bands[static_cast<std::size_t>(b)];
      const std::int32_t w = band.width();
      buffer.resize(static_cast<std::size_t>(w) * band.height());
      composite_band(plan, band, buffer.data(), static_cast<std::size_t>(w));
      if (display_stage) {
        for (std::int32_t y = 0; y < band.height(); ++y) display_row(buffer.data() + static_cast<std::size_t>(y) * w, w);
      }
      // The source level's rows and columns the band covers, its size, and
      // where its rows lie.
      IRect src = band;
      std::int32_t src_width = width, src_height = height;
      const Argb32* src_pixels = buffer.data();
      for (int k = 1; k <= base; ++k) {
        const IRect dst{src.top / 2, src.left / 2, (src.bottom + 1) / 2, (src.right + 1) / 2};
        const std::size_t sw = static_cast<std::size_t>(src.width()), dw = static_cast<std::size_t>(dst.width());
        std::vector<Argb32>& half = halves[k % 2];
        if (k < base) half.resize(dw * static_cast<std::size_t>(dst.height()));
        const auto row = [&](std::int32_t y) {
          return src_pixels + static_cast<std::size_t>(std::min(y, src_height - 1) - src.top) * sw;
        };
        for (std::int32_t y = dst.top; y < dst.bottom; ++y) {
          Argb32* out = k < base ? half.data() + static_cast<std::size_t>(y - dst.top) * dw
                                 : reinterpret_cast<Argb32*>(ldata + static_cast<std::size_t>(y) * lstride);
          halve_row(row(2 * y), row(2 * y + 1), src.left, src_width, dst.left, dst.right, out,
                    k < base ? dst.left : 0);
        }
        src = dst;
        src_width = halved(width, k);
        src_height = halved(height, k);
        src_pixels = half.data();
      }
    }
  });
  cairo_surface_mark_dirty(shown);
  for (std::size_t k = static_cast<std::size_t>(base); k < level_dirty_.size(); ++k) level_dirty_[k].add(composite_dirty_);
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
        halve_row(r0, r1, 0, sw, area.left, area.right, out, 0);
      }
    }, 8);
    cairo_surface_mark_dirty(dst);
  }
  return levels_[static_cast<std::size_t>(level - 1)];
}

}  // namespace photodoc

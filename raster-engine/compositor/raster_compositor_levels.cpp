// The shown image: the display stage over the composite, and the zoom levels
// zoomed-out frames sample.

#include "platform/worker_pool.h"
#include "raster-engine/compositor/compositor_records.h"
#include "raster-engine/compositor/rect_intersect.h"

namespace photodoc {

static_assert(kCompositeBandRows % (1 << ZoomLevels::kDeepestComposited) == 0,
              "bands composited into a level halve into whole rows");

bool RasterCompositor::ensure_levels(int level) {
  const int composited = levels_.composited();
  const bool made = levels_.ensure(level, composite_is_whole());
  if (levels_.composited() != composited) damage_.add_all();
  return made;
}

void RasterCompositor::refresh_display() {
  TileDamage converted = damage_.take_display();
  // Without a full-size composite the level took the display stage as it
  // was composited.
  if (!composite_) return;
  // The display stage converts what was composited since the last frame in
  // place: no second full-size image.
  std::vector<IRect> tiles;
  for (const IRect& tile : converted.rects()) {
    const IRect shown = intersect(tile, window_);
    if (!shown.empty()) tiles.push_back(shown);
  }
  if (composite_is_whole()) levels_.add_damage(converted);
  if (tiles.empty() || !colour_.has_display_stage()) return;
  cairo_surface_t* composite = composite_.get();
  cairo_surface_flush(composite);
  auto* data = reinterpret_cast<Argb32*>(cairo_image_surface_get_data(composite));
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(composite)) / 4;
  // Work items are rows of tiles, so wide refreshes spread over the pool.
  std::vector<std::pair<std::size_t, std::int32_t>> rows;
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    for (std::int32_t y = tiles[t].top; y < tiles[t].bottom; ++y) rows.emplace_back(t, y);
  }
  platform::parallel_for(0, static_cast<int>(rows.size()), [&](int first, int last) {
    for (int i = first; i < last; ++i) {
      const IRect& tile = tiles[rows[static_cast<std::size_t>(i)].first];
      const std::int32_t y = rows[static_cast<std::size_t>(i)].second;
      colour_.display_row(data + static_cast<std::size_t>(y - window_.top) * stride + (tile.left - window_.left),
                          tile.width());
    }
  }, 16);
  cairo_surface_mark_dirty(composite);
}

cairo_surface_t* RasterCompositor::shown_level(int level) {
  if (level == 0) return composite_.get();
  if (!ensure_levels(level)) return nullptr;
  return levels_.shown(level, composite_is_whole() ? composite_.get() : nullptr);
}

}  // namespace photodoc

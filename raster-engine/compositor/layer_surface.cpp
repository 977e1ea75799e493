/*
 * Keeps a Cairo image surface in step with a set of planes by recording which 256-pixel tiles
 * changed and converting or copying those. Callers size the surface with ensure, report changes
 * through mark_dirty, then call flush for colour or upload_alpha for A8. A successful flush or
 * upload empties the damage and makes snapshot() return the surface. Damage is stored in surface
 * coordinates, so it stays valid when a layer moves without changing size. Freeing the surface
 * hides the snapshot until the next successful flush or upload.
 */
#include "raster-engine/compositor/layer_surface.h"

#include <cstring>
#include <vector>

#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "platform/worker_pool.h"
#include "raster-engine/compositor/planes_to_rgba.h"
#include "raster-engine/compositor/rect_intersect.h"

namespace photodoc {

LayerSurface::~LayerSurface() { release(); }

LayerSurface::LayerSurface(LayerSurface&& other) noexcept { *this = std::move(other); }

LayerSurface& LayerSurface::operator=(LayerSurface&& other) noexcept {
  if (this != &other) {
    release();
    surface = std::move(other.surface);
    rect = other.rect;
    dirty = std::move(other.dirty);
    boxes_ = std::move(other.boxes_);
    flushed_generation = other.flushed_generation;
    alpha_only = other.alpha_only;
    // Both flags are cleared in the source, so the emptied object neither claims a snapshot nor
    // goes on tracking a layer whose damage has moved away.
    has_snapshot_ = std::exchange(other.has_snapshot_, false);
    tracked_ = std::exchange(other.tracked_, false);
  }
  return *this;
}

// Leaves `rect` and the damage as they are. That is harmless because ensure finds no surface next
// time, allocates one and dirties every tile.
void LayerSurface::release() {
  surface.reset();
  has_snapshot_ = false;
}

// Leaves `rect` and the damage to the caller; ensure sets both around this call. Tracking without
// a surface ends here even if the allocation then fails.
bool LayerSurface::allocate(std::int32_t width, std::int32_t height, bool alpha) {
  release();
  tracked_ = false;
  if (width < 1 || height < 1) return false;
  // Cairo hands out image surfaces cleared to transparent.
  surface = svgscene::cairo::image_surface(alpha ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, width, height);
  if (!surface) return false;
  alpha_only = alpha;
  return true;
}

bool LayerSurface::ensure(const IRect& r, bool alpha) {
  // Size is compared with the Cairo surface itself and not with `rect`, which can already have
  // changed while no surface existed.
  if (surface && alpha == alpha_only && cairo_image_surface_get_width(surface.get()) == r.width() &&
      cairo_image_surface_get_height(surface.get()) == r.height()) {
    rect = r;
    return true;
  }
  rect = r;
  const bool ok = allocate(r.width(), r.height(), alpha);
  mark_all_dirty();
  return ok;
}

void LayerSurface::mark_all_dirty() {
  clear_dirty();
  const std::int32_t w = rect.width(), h = rect.height();
  if (w <= 0 || h <= 0) return;
  // Rounds up so a partial tile at the edge counts: a width of 600 gives (600 + 255) / 256 = 3
  // columns, the last one 88 pixels wide.
  for (std::int32_t c = 0; c < (w + kTileSize - 1) / kTileSize; ++c) {
    for (std::int32_t r = 0; r < (h + kTileSize - 1) / kTileSize; ++r) dirty.emplace(c, r);
  }
}

void LayerSurface::mark_dirty(const IRect& r) {
  if (r.empty()) {
    mark_all_dirty();
    return;
  }
  const IRect in = intersect(r, rect);
  if (in.empty()) return;
  const IRect local{in.top - rect.top, in.left - rect.left, in.bottom - rect.top, in.right - rect.left};
  // Bottom and right are exclusive, hence the minus one: a change over columns 0 to 256 touches
  // tile column 0 alone, as 255 / 256 is 0.
  for (std::int32_t row = local.top / kTileSize; row <= (local.bottom - 1) / kTileSize; ++row) {
    for (std::int32_t col = local.left / kTileSize; col <= (local.right - 1) / kTileSize; ++col) {
      // A tile already dirty without a box stays dirty whole.
      const bool whole = dirty.count({col, row}) != 0 && boxes_.box(col, row).empty();
      if (!whole) {
        const IRect tile{row * kTileSize, col * kTileSize, (row + 1) * kTileSize, (col + 1) * kTileSize};
        boxes_.add(intersect(local, tile), rect.width(), rect.height());
      }
      // Must come after the test above. Inserted earlier, a newly touched tile would look dirty
      // without a box and be converted whole.
      dirty.emplace(col, row);
    }
  }
}

// The stride is in bytes, so the offset is added before the cast. The surface must exist and y
// counts from its own top row, not the document's.
const Argb32* LayerSurface::argb_row(std::int32_t y) const {
  auto* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  return reinterpret_cast<const Argb32*>(data + static_cast<std::size_t>(y) * stride);
}

const std::uint8_t* LayerSurface::alpha_row(std::int32_t y) const {
  const auto* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  return data + static_cast<std::size_t>(y) * stride;
}

bool LayerSurface::flush(const PixelLayer& layer, Mode mode, const ColorTable* color_table,
                         std::int32_t channel_mask, const color::CmykProfile* cmyk) {
  SurfaceFlush job{this, &layer};
  flush_together(&job, 1, mode, color_table, channel_mask, cmyk);
  return job.ok;
}

// Works in three passes: check each job and collect its areas, convert all areas in parallel, then
// publish the results. A refused job keeps its damage and does not stop the others.
void LayerSurface::flush_together(SurfaceFlush* jobs, std::size_t count, Mode mode,
                                  const ColorTable* color_table, std::int32_t channel_mask,
                                  const color::CmykProfile* cmyk) {
  struct Tile {
    SurfaceFlush* job;
    std::int32_t x, y, w, h;
  };
  std::vector<Tile> tiles;
  const double start = platform::now_ms();
  for (std::size_t j = 0; j < count; ++j) {
    SurfaceFlush& job = jobs[j];
    LayerSurface& s = *job.surface;
    const PixelLayer& layer = *job.layer;
    job.tiles = 0;
    // Only the sizes have to agree. Tiles are addressed from the top left of both layer and
    // surface, so the position plays no part.
    job.ok = s.surface && !s.alpha_only && !layer.planes.empty() && layer.planes[0].has_data() &&
             layer.bounds.width() == s.rect.width() && layer.bounds.height() == s.rect.height();
    if (!job.ok) continue;
    if (s.dirty.empty()) {
      s.has_snapshot_ = true;
      continue;
    }
    // Cairo requires a flush before its pixels are written directly and a mark_dirty afterwards;
    // the matching call is in the last loop.
    cairo_surface_flush(s.surface.get());
    const std::int32_t width = s.rect.width(), height = s.rect.height();
    for (const auto& [col, row] : s.dirty) {
      IRect area = s.boxes_.box(col, row);
      if (area.empty()) {
        // A tile without a box is taken whole but cut at the surface edge: at width 600, column 2
        // spans 512 to 600.
        area = {row * kTileSize, col * kTileSize, std::min((row + 1) * kTileSize, height),
                std::min((col + 1) * kTileSize, width)};
      }
      if (!area.empty()) tiles.push_back({&job, area.left, area.top, area.width(), area.height()});
    }
    job.tiles = s.dirty.size();
  }
  // Tiles of every surface share the pool, so many layers with a tile or two
  // each convert as fast as one layer with many.
  platform::parallel_for(0, static_cast<int>(tiles.size()), [&](int first, int last) {
    for (int t = first; t < last; ++t) {
      const Tile& tile = tiles[static_cast<std::size_t>(t)];
      LayerSurface& s = *tile.job->surface;
      auto* data = reinterpret_cast<Argb32*>(cairo_image_surface_get_data(s.surface.get()));
      // Cairo gives the stride in bytes; dividing by 4 turns it into ARGB32 pixels for the pointer
      // arithmetic below.
      const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(s.surface.get())) / 4;
      planes_to_argb32(*tile.job->layer, mode, color_table, tile.x, tile.y, tile.w, tile.h,
                       data + static_cast<std::size_t>(tile.y) * stride + tile.x, stride, channel_mask,
                       cmyk);
    }
  });
  for (std::size_t j = 0; j < count; ++j) {
    SurfaceFlush& job = jobs[j];
    LayerSurface& s = *job.surface;
    // Jobs with no damage got their snapshot flag in the first loop. For the rest, damage is
    // cleared only now, once the conversion that was planned from it is done.
    if (!job.ok || s.dirty.empty()) continue;
    cairo_surface_mark_dirty(s.surface.get());
    s.clear_dirty();
    s.has_snapshot_ = true;
    if (platform::perf_log_enabled()) {
      // The time runs from the start of the whole call, so with several jobs each logged figure
      // includes work done for the others.
      platform::perf_log("  LayerSurface::flush " + std::to_string(s.rect.width()) + "x" +
               std::to_string(s.rect.height()) + " CPU  " + std::to_string(job.tiles) + " tile(s)  " +
               platform::format_fixed(platform::now_ms() - start, 1) + " ms");
    }
  }
}

std::size_t LayerSurface::take_changes_without_surface(const IRect& r) {
  release();
  // A moved layer keeps its pixels, as a kept surface would.
  const bool resized = rect.width() != r.width() || rect.height() != r.height();
  rect = r;
  if (!tracked_ || resized) {
    mark_all_dirty();
    tracked_ = true;
  }
  const std::size_t tiles = dirty.size();
  // Forgetting the damage loses nothing: there is no surface now, and a later ensure will dirty
  // every tile of the new one.
  clear_dirty();
  return tiles;
}

bool LayerSurface::upload_alpha(const Plane8& plane, const IRect& plane_rect) {
  // Position counts here as well as size, so ensure must already have been given this same
  // rectangle.
  if (!surface || !alpha_only || !plane.has_data() || plane.cols != rect.width() ||
      plane.rows != rect.height() || !(plane_rect == rect)) {
    return false;
  }
  if (dirty.empty()) {
    has_snapshot_ = true;
    return true;
  }
  cairo_surface_flush(surface.get());
  auto* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  // Copies whole tiles and ignores the boxes. The minimums below trim the last column and row to
  // the surface.
  for (const auto& [col, row] : dirty) {
    const std::int32_t x = col * kTileSize, y = row * kTileSize;
    const std::int32_t w = std::min(kTileSize, rect.width() - x);
    const std::int32_t h = std::min(kTileSize, rect.height() - y);
    for (std::int32_t r = 0; r < h; ++r) {
      std::memcpy(data + static_cast<std::size_t>(y + r) * stride + x, plane.row(y + r) + x,
                  static_cast<std::size_t>(w));
    }
  }
  cairo_surface_mark_dirty(surface.get());
  clear_dirty();
  has_snapshot_ = true;
  return true;
}

}  // namespace photodoc

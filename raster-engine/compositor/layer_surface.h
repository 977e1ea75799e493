#pragma once

// The drawable copy of one plane set: a Cairo image surface mirroring a pixel
// layer (premultiplied ARGB32) or a mask or channel (A8), kept up to date in
// 256 × 256 tiles that are converted only when dirty (and then only where
// they were marked).

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

#include "raster-engine/compositor/argb32.h"
#include "raster-engine/compositor/tile_damage.h"
#include "raster-engine/document/color_table.h"
#include "raster-engine/document/irect.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/plane8.h"
#include "vector-engine/render/cairo_objects.h"

namespace photodoc {

namespace color {
class CmykProfile;
}

class LayerSurface {
 public:
  static constexpr std::int32_t kTileSize = 256;

  LayerSurface() = default;
  ~LayerSurface();
  LayerSurface(LayerSurface&& other) noexcept;
  LayerSurface& operator=(LayerSurface&& other) noexcept;
  LayerSurface(const LayerSurface&) = delete;
  LayerSurface& operator=(const LayerSurface&) = delete;

  // A new transparent surface of the size; false (and no surface) for a size
  // below 1 or when Cairo cannot make it.
  bool allocate(std::int32_t width, std::int32_t height, bool alpha_only);
  // Keeps the surface when its size and kind still fit (a moved layer keeps
  // its pixels: only `rect` changes); else allocates and dirties every tile.
  bool ensure(const IRect& rect, bool alpha_only);

  // Frees the converted pixels (memory pressure); the next ensure makes the
  // surface again and converts every tile.
  void drop() { release(); }

  void mark_all_dirty();
  void clear_dirty() {
    dirty.clear();
    boxes_.clear();
  }
  // Document-space rectangle; an empty one means everything.
  void mark_dirty(const IRect& r);

  // Converts the dirty tiles from the layer's planes (tiles in parallel).
  // Refused (false, nothing changed) for no surface, an alpha surface, a
  // layer without colour planes or whose bounds differ in size from `rect`.
  bool flush(const PixelLayer& layer, Mode mode, const ColorTable* color_table,
             std::int32_t channel_mask, const color::CmykProfile* cmyk);
  // One colour surface of a flush_together call and what came of it.
  struct SurfaceFlush {
    LayerSurface* surface = nullptr;
    const PixelLayer* layer = nullptr;
    bool ok = false;        // what flush would have returned
    std::size_t tiles = 0;  // dirty tiles converted
  };
  // Flushes several colour surfaces (each of its own layer) as flush would,
  // with the dirty tiles of all of them spread over the worker pool at once.
  static void flush_together(SurfaceFlush* jobs, std::size_t count, Mode mode,
                             const ColorTable* color_table, std::int32_t channel_mask,
                             const color::CmykProfile* cmyk);
  // For a layer drawn straight from its planes: frees the surface and takes
  // the tiles changed since the last frame (all of them when `rect` moved or
  // nothing was tracked yet), for counting; returns how many.
  std::size_t take_changes_without_surface(const IRect& rect);
  // Copies the dirty tiles of an A8 surface from one plane of `rect`'s size.
  bool upload_alpha(const Plane8& plane, const IRect& plane_rect);

  // Cairo's image surface, ready to draw or read after a successful flush
  // or upload; null before.
  cairo_surface_t* snapshot() const { return has_snapshot_ ? surface.get() : nullptr; }
  const Argb32* argb_row(std::int32_t y) const;
  const std::uint8_t* alpha_row(std::int32_t y) const;

  svgscene::cairo::Surface surface;
  IRect rect;
  std::set<std::pair<std::int32_t, std::int32_t>> dirty;  // (column, row)
  std::uint64_t flushed_generation = 0;
  bool alpha_only = false;

 private:
  void release();
  bool has_snapshot_ = false;
  bool tracked_ = false;  // `rect` and `dirty` follow a layer without a surface
  // Where inside each dirty tile the change lies (surface coordinates); a
  // flush converts only that. A dirty tile without a box is redone whole.
  TileDamage boxes_;
};

}  // namespace photodoc

#pragma once

// Halved copies of the shown image for zoomed-out frames. Level k is the
// full-size image halved k times, each pixel the rounded mean of four (the
// last row and column repeat at odd sizes); each level keeps the full-size
// damage it has still to take over, and is made again only there.
//
// While no full-size image exists, one level (`composited`) is composited
// straight from the layers; deeper levels follow from it and shallower ones
// are not made. Premultiplied ARGB32 surfaces; main thread, with the work
// spread over the worker pool.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "raster-engine/compositor/argb32.h"
#include "raster-engine/compositor/tile_damage.h"
#include "raster-engine/document/irect.h"
#include "vector-engine/render/cairo_objects.h"

namespace photodoc {

class ZoomLevels {
 public:
  // Levels deeper than this follow from it by halving, never from the
  // layers, so bands composited straight into it halve into whole rows.
  static constexpr int kDeepestComposited = 4;

  // Drops every level; the full-size image is `width` × `height` from now on.
  void reset(std::int32_t width, std::int32_t height);
  // A full-size image exists from now on: every level follows it.
  void follow_full_size() { composited_ = 0; }
  // The level composited from the layers; 0 while levels follow a full-size image.
  int composited() const { return composited_; }
  cairo_surface_t* surface(int level) const;

  // Makes the levels up to `level`: from the full-size image when
  // `from_full`, else from the composited level, which moves down to `level`
  // (at most kDeepestComposited) when none is made yet or it lies deeper.
  // A new composited level starts without damage: it must be composited
  // whole. False when out of memory.
  bool ensure(int level, bool from_full);

  // Full-size damage every level has still to take over.
  void add_damage(const TileDamage& damage);

  // Fills a full-size band (display colours, premultiplied) into `out`, row
  // y of the band at out[(y − band.top)·stride]; called on worker threads.
  using BandSource = std::function<void(const IRect& band, Argb32* out, std::size_t stride)>;
  // Composites `damage` straight into the composited level, bands of at most
  // `band_rows` rows (a multiple of 2^kDeepestComposited) made by `source`
  // and halved down to it; deeper levels take the damage over.
  void composite(const TileDamage& damage, std::int32_t band_rows, const BandSource& source);

  // Level `level` (1 or deeper, made by ensure) brought up to date from the
  // level above it, `full` above level 1; null when it is not made.
  cairo_surface_t* shown(int level, cairo_surface_t* full);

 private:
  struct Level {
    svgscene::cairo::Surface surface;
    TileDamage pending;  // full-size damage not yet taken over
  };
  std::vector<Level> levels_;  // index 0 is level 1
  int composited_ = 0;
  std::int32_t width_ = 0, height_ = 0;
};

}  // namespace photodoc

#pragma once

// The marching ants of the raster selection, drawn from the selection's edge
// in device pixels. A noisy selection has millions of outline segments, yet
// seen through the camera its edge is at most one mark per device pixel: the
// edge is found once per selection, camera or clip change and each tick only
// the dash phase is painted over those pixels. Main thread.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/selection.h"
#include "raster-engine/selection/selection_outlines.h"

namespace skiabridge {

class RasterViewAnts {
 public:
  RasterViewAnts() = default;
  ~RasterViewAnts();
  RasterViewAnts(const RasterViewAnts&) = delete;
  RasterViewAnts& operator=(const RasterViewAnts&) = delete;

  // Draws the ants of `selection` seen through `camera` (document to device)
  // within the clip of `cr`, whose matrix is the identity; `b` is the
  // backing scale. A camera that rotates or mirrors strokes the traced
  // outline instead.
  void draw(cairo_t* cr, const photodoc::Selection& selection, const cairo_matrix_t& camera, double b,
            double phase);
  // Call when the selection changed in place.
  void invalidate();

  // The device rectangle the edge was last found in, and whether device
  // pixel (x, y) is on it.
  const photodoc::IRect& edgeRect() const { return rect_; }
  bool edgeAt(std::int32_t x, std::int32_t y) const;

 private:
  void rebuild(const photodoc::Selection& selection, const cairo_matrix_t& camera, int width);
  // Composites the edge in the colours of each of its rows: into the
  // target's pixels when it is a plain image, else through cairo.
  bool compositeInto(cairo_t* cr, const std::function<const std::uint32_t*(int)>& colours_of_row);
  void paintThroughCairo(cairo_t* cr, const std::function<const std::uint32_t*(int)>& colours_of_row);
  void strokeOutline(cairo_t* cr, const photodoc::Selection& selection, const cairo_matrix_t& camera, double b,
                     double phase);

  photodoc::SelectionOutlineCache outline_;
  // What the edge was found for.
  photodoc::IRect bounds_;
  const std::uint8_t* maskData_ = nullptr;
  cairo_matrix_t camera_{};
  photodoc::IRect clip_;
  int width_ = 0;
  bool valid_ = false;
  // The edge within rect_: the columns (from rect_.left) of row y's edge
  // pixels are edge_[rowStart_[y]] up to edge_[rowStart_[y + 1]].
  photodoc::IRect rect_;
  std::vector<std::int32_t> rowStart_;
  std::vector<std::int32_t> edge_;
  // The painted ants of the current phase, rect_-sized, for targets that
  // are not plain images.
  cairo_surface_t* paint_ = nullptr;
};

}  // namespace skiabridge

#pragma once

// The document as the canvas last drew it: a raster at the current camera,
// kept while the document's picture epoch and the camera's scale hold. The
// raster reaches `margin` device pixels beyond the drawable on every side,
// so a pan within the margin only moves where it is shown; a pan beyond
// re-centres it, moving its pixels in place and drawing only the strips it
// uncovered. Anything else draws it anew. Frames that change only chrome
// (ants, hover) blit it unchanged. Main thread only.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

class DocumentRasterCache {
 public:
  // Draws the document onto `cr`, which already carries the camera and a clip
  // to the part being drawn; `world_clip` bounds that part in world units.
  using DrawFn = std::function<void(cairo_t* cr, const svgscene::Rect& world_clip)>;

  explicit DocumentRasterCache(int margin = 256) : margin_(margin) {}
  DocumentRasterCache(const DocumentRasterCache&) = delete;
  DocumentRasterCache& operator=(const DocumentRasterCache&) = delete;

  // The raster of the document at `epoch` under `camera` (world to device
  // pixels) for a width × height drawable, transparent where the document
  // is; null when no surface can be made. Its top-left pixel belongs at
  // (*x, *y) of the drawable. Owned by the cache; valid until the next call
  // or drop().
  cairo_surface_t* ensure(std::uint64_t epoch, const cairo_matrix_t& camera, int width, int height,
                          const DrawFn& draw, int* x, int* y);
  void drop();
  bool valid() const { return surface_ != nullptr; }

  // What the last ensure() did: reused the raster (perhaps shown moved),
  // shifted it (drawing only strips) or drew it whole.
  enum class LastUse { none, reused, shifted, drawn };
  LastUse lastUse() const { return last_; }
  // Device pixels drawn by the last ensure().
  std::int64_t lastDrawnPixels() const { return drawnPixels_; }

 private:
  // One draw clipped to the union of the rectangles (raster pixels).
  void drawRects(const cairo_matrix_t& camera, const std::vector<cairo_rectangle_int_t>& rects, const DrawFn& draw);
  void shiftPixels(int dx, int dy);

  int margin_;
  svgscene::cairo::Surface surface_;
  // The camera the raster was drawn with, in raster pixels (the drawable's
  // camera moved by the margin).
  cairo_matrix_t camera_{};
  std::uint64_t epoch_ = 0;
  int width_ = 0;  // of the drawable it was made for
  int height_ = 0;
  LastUse last_ = LastUse::none;
  std::int64_t drawnPixels_ = 0;
};

}  // namespace skiabridge

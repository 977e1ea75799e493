#pragma once

// The move tool's scale cage: eight handles on the box of the active
// layer's opaque pixels, dragged to scale the layer. The drag is previewed
// by the compositor (the whole layer drawn into the mapped rectangle); the
// release records one scaling. The box rules and the layer's transformable
// rectangle are shared with Free Transform and the Transform palette.
// Main thread only.

#include <cairo.h>

#include <cstdint>

#include "SkiaBridge/canvas-tools/raster_free_transform.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "raster-engine/document/irect.h"

namespace photodoc {
class DivuzDocument;
}  // namespace photodoc

namespace skiabridge {

// The layer or a group holding it is hidden (a missing layer counts too).
bool raster_layer_hidden(const photodoc::DivuzDocument& document, std::uint64_t id);
// The layer's transformable rectangle: empty for a missing, locked or
// hidden layer, a group or an adjustment, the Background and a pixel layer
// without bounds; a smart object gives its placement rectangle.
photodoc::IRect raster_transform_bounds(const photodoc::DivuzDocument& document, std::uint64_t id);
// As raster_transform_bounds, with the Background allowed.
photodoc::IRect raster_active_plane_bounds(const photodoc::DivuzDocument& document, std::uint64_t id);

// The cage box after dragging `handle` (0-7) of `box0` to `pointer`; Shift
// keeps the proportions. A side never shrinks below 0.001 of its press size
// and the box never mirrors.
RasterTransformBox raster_scale_drag_box(const RasterTransformBox& box0, std::int32_t handle, WexoPoint pointer,
                                         std::uint64_t flags);
// `bounds` carried along as `box0` becomes `box`, each edge in proportion.
RasterTransformBox raster_map_through_boxes(const photodoc::IRect& bounds, const RasterTransformBox& box0,
                                            const RasterTransformBox& box);
// Centred percentage scaling of `bounds`, edges rounded, at least 1 pixel.
photodoc::IRect raster_percent_scaled(const photodoc::IRect& bounds, double horizontal, double vertical);

class RasterScaleCage {
 public:
  explicit RasterScaleCage(RasterToolCanvas& canvas) : canvas_(canvas) {}
  RasterScaleCage(const RasterScaleCage&) = delete;
  RasterScaleCage& operator=(const RasterScaleCage&) = delete;

  // The cage of a layer: its opaque bounds (computed once per content
  // change, kept relative to the layer's origin) or a smart object's
  // placement; empty when the layer has none.
  photodoc::IRect cageBounds(std::uint64_t id);
  // The box to draw and hit while no scale drag runs, moved by a live move
  // the compositor previews; false without one.
  bool idleBox(RasterTransformBox* box, double moveDX = 0, double moveDY = 0);
  // The handle under a view point of `box`, -1 for none (also inside a box
  // under 20 view points, which the move takes).
  std::int32_t handleAtView(const RasterTransformBox& box, WexoPoint view) const;

  // A press on `handle` of `box` begins a scale drag of the active layer.
  void begin(std::int32_t handle, const RasterTransformBox& box);
  bool dragging() const { return handle_ >= 0; }
  std::int32_t handle() const { return handle_; }
  const RasterTransformBox& box() const { return box_; }
  void dragTo(WexoPoint doc, std::uint64_t flags);
  // Ends the drag: the preview goes, a moved drag records one scaling.
  void finish(bool moved);

  // Return hides the cage of the active layer until another is active.
  void seal();
  void unseal() { sealed_ = false, sealedLayer_ = 0; }
  bool sealed() const { return sealed_; }

  void drawBox(cairo_t* cr, const cairo_matrix_t& camera, double backingScale, const RasterTransformBox& box) const;

 private:
  RasterToolCanvas& canvas_;
  std::uint64_t layer_ = 0;
  std::int32_t handle_ = -1;
  RasterTransformBox box0_;
  RasterTransformBox box_;
  bool sealed_ = false;
  std::uint64_t sealedLayer_ = 0;
  // Opaque bounds of the caged pixel layer relative to its origin, with
  // the key they were computed for.
  struct Cache {
    bool valid = false;
    const photodoc::DivuzDocument* document = nullptr;
    std::uint64_t layer = 0;
    std::uint64_t contentEpoch = 0;
    std::uint64_t structureEpoch = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    photodoc::IRect local;
  } cache_;
};

// Draws a box's outline and its eight handles in the chrome's blue.
void raster_draw_handle_box(cairo_t* cr, const WexoPoint corners[4], double backingScale);

}  // namespace skiabridge

#pragma once

// Free Transform of the active pixel layer: a box that scales, moves and
// rotates over many gestures, previewed by the compositor and recorded by
// the model as one "Free Transform" step at commit. While it is open every
// press of the raster canvas goes to it first.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "SkiaBridge/canvas-tools/raster_float_image.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "raster-engine/document/irect.h"

namespace photodoc {
class DivuzDocument;
class Plane8;
}  // namespace photodoc

namespace skiabridge {

class RasterSession;

// The box: edges in its own unrotated frame and the angle about its centre.
struct RasterTransformBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  double degrees = 0;
  bool operator==(const RasterTransformBox&) const = default;
};

// Handles: 0-3 corners (top-left clockwise), 4-7 edge middles (top, right,
// bottom, left), 8 inside (move), 9 rotate.
enum : std::int32_t { kFTInside = 8, kFTRotate = 9 };
// The corners' directions from the centre (x, y), in handle order.
inline constexpr int kRasterCornerSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

// Brought into [−180, 180] by whole turns.
double raster_wrap_degrees(double degrees);
// The box's corners in handle order and its centre, document pixels.
void raster_box_corners(const RasterTransformBox& box, WexoPoint out[4], WexoPoint* centre);
// The handle of `box` under a view point: corners, then edge middles,
// within `handleRadius` view points; a ring of 26 around each corner and
// everywhere outside the box rotate (9); inside moves (8).
std::int32_t raster_box_handle_at_view(const RasterToolCanvas& canvas, const RasterTransformBox& box, WexoPoint view,
                                       double handleRadius);
// The document point under a view point, through the canvas's mapping.
WexoPoint raster_doc_from_view(const RasterToolCanvas& canvas, WexoPoint view);

// The box after dragging `handle` from `press` to `pointer` (document
// pixels), starting from `box`; `pressAngle` and `pointerAngle` are the
// pointer's angles around the box centre in radians (rotation only).
RasterTransformBox raster_drag_transform_box(const RasterTransformBox& box, std::int32_t handle, WexoPoint press,
                                             WexoPoint pointer, double pressAngle, double pointerAngle,
                                             std::uint64_t flags);
// Maps the source rectangle onto the box, then rotates about its centre.
cairo_matrix_t raster_transform_box_matrix(const photodoc::IRect& from, const RasterTransformBox& box);

// Free Transform and the flips work on the active layer's mask: it has
// pixels and is the paint target, and it is not a linked mask that goes
// with its pixel layer (no selection picks a part of it).
bool raster_free_transform_targets_mask(const RasterSession& model, const photodoc::DivuzDocument& document);

class RasterFreeTransform {
 public:
  explicit RasterFreeTransform(RasterToolCanvas& canvas) : canvas_(canvas) {}
  RasterFreeTransform(const RasterFreeTransform&) = delete;
  RasterFreeTransform& operator=(const RasterFreeTransform&) = delete;

  // Opens a session on the active layer; false (reported) when it cannot.
  bool begin();
  bool active() const { return active_; }
  // The handle under a view point, -1 without a session.
  std::int32_t handleAtView(WexoPoint view) const;
  // A press while open; true when it commits (a double click inside).
  bool press(const RasterPointer& event);
  void dragTo(const RasterPointer& event);
  void release() { grab_ = -1; }
  // Re-runs the drag with new modifiers at the last point.
  void modifiersChanged(std::uint64_t flags);
  void commit();
  void cancel();
  void setBox(const RasterTransformBox& box);

  const RasterTransformBox& box() const { return box_; }
  const photodoc::IRect& source() const { return from_; }
  bool floating() const { return !float_.empty(); }
  std::uint64_t layer() const { return layer_; }
  bool onMask() const { return mask_; }
  // The mask session covers only the selected part of the mask.
  bool onMaskPart() const { return maskLift_ != nullptr; }
  std::int32_t grab() const { return grab_; }
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera, double backingScale) const;

 private:
  bool beginOnMask(const RasterSession& model, const photodoc::DivuzDocument& document);
  bool beginOnMaskPart(const photodoc::DivuzDocument& document);
  // Lifts the floating copy; the source narrows to it.
  bool liftSelection(RasterSession& model, photodoc::IRect* source);
  void dropFloat();
  void open(std::uint64_t layer, const photodoc::IRect& source);
  void corners(WexoPoint out[4], WexoPoint* centre) const;
  void updatePreview();
  void teardown();

  RasterToolCanvas& canvas_;
  bool active_ = false;
  // With a selection the selected pixels are lifted as a floating copy
  // that the chrome draws through the box; the commit hands the box to the
  // model, which transforms the document's selected pixels.
  bool selectionSession_ = false;
  RasterFloatImage float_;
  // The session transforms the layer's mask: all of it, or with a selection
  // the lifted part (the selection's coverage over the source, and the mask
  // values times that coverage).
  bool mask_ = false;
  std::shared_ptr<const photodoc::Plane8> maskCoverage_;
  std::shared_ptr<const photodoc::Plane8> maskLift_;
  std::uint64_t layer_ = 0;
  photodoc::IRect from_;
  RasterTransformBox box_;
  RasterTransformBox box0_;
  std::int32_t grab_ = -1;
  WexoPoint press_;
  WexoPoint last_;
  double pressAngle_ = 0;
  double lastAngle_ = 0;
};

}  // namespace skiabridge

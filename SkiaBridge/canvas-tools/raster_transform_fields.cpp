/*
 * Works out which box a typed transform value applies to and writes that value back. currentBox
 * looks at the open Free Transform first, then at a pending placement, then at the active layer;
 * the palette state and the edits build on its answer. setField turns one value into a new box
 * through the geometry functions and hands it to applyBox, which takes a separate route for each
 * target. A pixel layer or a mask is changed by opening a Free Transform, setting its box and
 * committing it within the same call. Nothing is cached: canvas and tools are read anew on each
 * call.
 */
#include "SkiaBridge/canvas-tools/raster_transform_fields.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/canvas-tools/placement_tool.h"
#include "SkiaBridge/canvas-tools/raster_scale_cage.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/geometry/document_size.h"
#include "raster-engine/geometry/transform_box.h"

namespace skiabridge {

namespace {

namespace geo = photodoc::geometry_ops;

geo::TransformBox to_geometry(const RasterTransformBox& b) { return {b.left, b.top, b.right, b.bottom, b.degrees}; }
RasterTransformBox from_geometry(const geo::TransformBox& b) { return {b.left, b.top, b.right, b.bottom, b.angle}; }

// IRect lists its edges from the top and RasterTransformBox from the left, so the edges are copied
// by name. The result has no turn.
RasterTransformBox box_of(const photodoc::IRect& r) {
  return {double(r.left), double(r.top), double(r.right), double(r.bottom), 0};
}

// Reference points run from 0 to 8 and another number falls back to 0: 8 stays 8, while 9 and -1
// both give 0.
std::int32_t reference_index(std::int64_t reference) {
  return reference >= 0 && reference <= 8 ? static_cast<std::int32_t>(reference) : 0;
}

}  // namespace

// The strings are static, so the caller frees nothing. transformActiveLayer also uses the null
// result as its range test: kind 4 is the last one accepted.
const char* raster_layer_transform_name(std::int64_t kind) {
  static const char* const kNames[] = {"Flip Horizontal", "Flip Vertical", "Rotate 180\u00b0", "Rotate 90\u00b0 CW",
                                       "Rotate 90\u00b0 CCW"};
  return kind >= 0 && kind < 5 ? kNames[kind] : nullptr;
}

bool RasterTransformFields::targetsMask() const {
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  return model && document != nullptr && raster_free_transform_targets_mask(*model, *document);
}

// The result is reset first, so a false return leaves the target at none. The first match wins,
// and a pending placement that cannot be used ends the search instead of falling through to the
// active layer.
bool RasterTransformFields::currentBox(RasterTransformTarget* out) const {
  *out = {};
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (!model || document == nullptr) return false;
  const RasterFreeTransform& ft = tools_.freeTransform();
  if (ft.active()) {
    *out = {ft.box(), WexoDivuzTransformTargetCage, ft.layer(), true, false};
    return true;
  }
  if (const std::uint64_t placing = canvas_.rasterPlacementLayer()) {
    const photodoc::Layer* layer = document->layers.find(placing);
    if (layer == nullptr || layer->kind() != photodoc::kSmartObjectLayer) return false;
    // The placement's exact bounds, so that a typed value changes only itself.
    RasterTransformBox placed;
    // Negated comparisons refuse a NaN edge along with an empty or reversed box.
    if (!placement_box(*model, placing, &placed) || !(placed.right > placed.left) || !(placed.bottom > placed.top))
      return false;
    *out = {placed, WexoDivuzTransformTargetPlace, placing, false, false};
    return true;
  }
  const std::uint64_t id = document->active_layer;
  const photodoc::Layer* layer = document->layers.find(id);
  if (layer == nullptr || layer->locked || raster_layer_hidden(*document, id)) return false;
  const bool selection = model->selection().hasSelection();
  photodoc::IRect r;
  bool transformable = true;
  // Tested before the layer's kind, so that a mask target takes precedence over the layer's own
  // pixels or frame. A selection that misses the mask gives an empty intersection, which is
  // refused below.
  if (targetsMask()) {
    r = selection ? photodoc::intersect(document->selection_bounds(), layer->mask->bounds)
                  : geo::transform_box_of(*document, id);
  } else if (layer->is_pixel()) {
    const auto& pixels = static_cast<const photodoc::PixelLayer&>(*layer);
    if (pixels.bounds.empty() || pixels.planes.empty()) return false;
    // A selection decides the box if there is one. Otherwise the scale cage's bounds are used, or
    // the layer's transform bounds when those are empty. A background layer without a selection
    // gets no bounds here and ends at the empty test.
    if (selection) {
      r = photodoc::selection_or_layer_bounds(*document, id);
    } else if (!pixels.background) {
      r = tools_.scaleCage().cageBounds(id);
      if (r.empty()) r = raster_transform_bounds(*document, id);
    }
  } else if (layer->kind() == photodoc::kSmartObjectLayer) {
    // The selection plays no part for a smart object. It is reported as neither turnable nor
    // flippable, which also makes canBeginFreeTransform refuse it.
    r = raster_transform_bounds(*document, id);
    transformable = false;
  } else {
    return false;
  }
  if (r.empty()) return false;
  *out = {box_of(r), WexoDivuzTransformTargetLayer, id, transformable, transformable};
  return true;
}

bool RasterTransformFields::canBeginFreeTransform() const {
  if (tools_.freeTransform().active()) return true;
  RasterTransformTarget t;
  if (!currentBox(&t) || t.target != WexoDivuzTransformTargetLayer || !t.canRotate) return false;
  // The selected part of a mask is not lifted by Free Transform yet.
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  // currentBox has returned true, so the model is known to exist.
  return !(targetsMask() && model->selection().hasSelection());
}

WexoDivuzTransformState RasterTransformFields::stateForReferencePoint(std::int64_t reference) const {
  RasterTransformTarget t;
  if (!currentBox(&t)) return {};
  WexoDivuzTransformState state;
  state.target = t.target;
  state.layerId = t.layer;
  // The reference point affects just x and y. Width and height are plain edge differences: left 10
  // and right 110 give 100 from whichever point the box is seen.
  geo::transform_state(to_geometry(t.box), reference_index(reference), &state.x, &state.y);
  state.width = t.box.right - t.box.left;
  state.height = t.box.bottom - t.box.top;
  state.degrees = t.box.degrees;
  state.canRotate = t.canRotate;
  state.canFlip = t.canFlip;
  return state;
}

bool RasterTransformFields::setField(std::int64_t field, double value, std::int64_t reference, bool constrain) {
  // move_box_to_reference below is given NAN for the axis that was not typed, so a typed NaN must
  // be stopped here. The range test also lets the switch treat its default as the angle.
  if (!std::isfinite(value) || field < WexoDivuzTransformFieldX || field > WexoDivuzTransformFieldAngle) return false;
  RasterTransformTarget t;
  if (!currentBox(&t)) return false;
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  const photodoc::Layer* layer = document->layers.find(t.layer);
  // A pixel layer or mask without an open cage gets one for this edit alone. If a Free Transform
  // is already open the target is the cage, this is false, and the typed value stays pending until
  // commit or cancel.
  const bool oneShot =
      t.target == WexoDivuzTransformTargetLayer && ((layer != nullptr && layer->is_pixel()) || targetsMask());
  if (oneShot) {
    tools_.cancel();
    if (!tools_.freeTransform().begin()) return false;
    // begin has changed what currentBox finds, so the box is read again, now from the cage. If
    // that fails, the transform just opened is cancelled so that none is left behind.
    if (!currentBox(&t) || t.target != WexoDivuzTransformTargetCage ||
        (field == WexoDivuzTransformFieldAngle && !t.canRotate)) {
      tools_.freeTransform().cancel();
      return false;
    }
  } else if (field == WexoDivuzTransformFieldAngle && !t.canRotate) {
    return false;
  }
  const std::int32_t ref = reference_index(reference);
  const geo::TransformBox box = to_geometry(t.box);
  const double width = box.right - box.left, height = box.bottom - box.top;
  geo::TransformBox next = box;
  switch (field) {
    case WexoDivuzTransformFieldX: next = geo::move_box_to_reference(box, ref, value, NAN); break;
    case WexoDivuzTransformFieldY: next = geo::move_box_to_reference(box, ref, NAN, value); break;
    case WexoDivuzTransformFieldWidth:
      // Without constrain the other side keeps its present length; with it, that side is worked
      // out from the old width and height and the typed value.
      next = geo::set_transform_field(box, ref, value,
                                      constrain ? geo::constrained_dimension(true, width, height, value) : height);
      break;
    case WexoDivuzTransformFieldHeight:
      next = geo::set_transform_field(box, ref, constrain ? geo::constrained_dimension(false, width, height, value) : width,
                                      value);
      break;
    default: next = geo::rotate_box_about_reference(box, ref, value); break;
  }
  const bool written = applyBox(from_geometry(next), t.target, t.layer);
  // Closes just the transform opened above; one that was open before the call stays open.
  if (oneShot) {
    if (written) tools_.freeTransform().commit();
    else tools_.freeTransform().cancel();
  }
  return written;
}

// Target and layer come from the caller, so each branch checks them against the present state
// before it changes anything.
bool RasterTransformFields::applyBox(const RasterTransformBox& box, std::int64_t target, std::uint64_t layer) {
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (!model || document == nullptr) return false;
  if (target == WexoDivuzTransformTargetLayer) {
    const photodoc::Layer* found = document->layers.find(layer);
    // Smart objects alone are scaled directly; setField sends pixel layers and masks through the
    // cage.
    if (found == nullptr || found->kind() != photodoc::kSmartObjectLayer) return false;
    const auto top = static_cast<std::int64_t>(std::round(box.top));
    const auto left = static_cast<std::int64_t>(std::round(box.left));
    // The far edge stays at least one pixel past the near one: top 10.2 and bottom 10.4 both round
    // to 10, so bottom becomes 11. The box's angle is not passed on.
    const std::int64_t bottom = std::max<std::int64_t>(static_cast<std::int64_t>(std::round(box.bottom)), top + 1);
    const std::int64_t right = std::max<std::int64_t>(static_cast<std::int64_t>(std::round(box.right)), left + 1);
    std::string error;
    const bool ok = model->transforms().scaleLayer(layer, top, left, bottom, right, &error);
    if (!ok) canvas_.rasterReportFailure("Transform Smart Object", error);
    canvas_.rasterRenderNow();
    canvas_.rasterTransformChanged();
    return ok;
  }
  if (target == WexoDivuzTransformTargetCage) {
    RasterFreeTransform& ft = tools_.freeTransform();
    const RasterGestureRecord& record = tools_.record();
    // Refused while the record shows a Free Transform gesture under way, so a typed box does not
    // replace the one being dragged.
    if (!ft.active() || (record.rtActive && record.rtGesture == kRasterFreeTransform)) return false;
    RasterTransformBox next = box;
    next.degrees = geo::normalize_transform_angle(box.degrees);
    ft.setBox(next);
    canvas_.rasterRenderNow();
    return true;
  }
  if (target == WexoDivuzTransformTargetPlace) {
    // A typed value moves and scales the placement's bounds; its turn stays.
    if (canvas_.rasterPlacementLayer() != layer || !fit_placement_to_box(*model, layer, box)) return false;
    canvas_.rasterRenderNow();
    canvas_.rasterTransformChanged();
    return true;
  }
  return false;
}

// An open Free Transform goes before a pending placement, the same order as in currentBox, so what
// ends is what the palette was showing. cancel keeps to this order too.
bool RasterTransformFields::commit() {
  if (tools_.freeTransform().active()) {
    tools_.freeTransform().commit();
    return true;
  }
  return canvas_.rasterEndPlacement(true);
}

bool RasterTransformFields::cancel() {
  if (tools_.freeTransform().active()) {
    tools_.freeTransform().cancel();
    return true;
  }
  return canvas_.rasterEndPlacement(false);
}

bool RasterTransformFields::transformActiveLayer(std::int64_t kind) {
  const char* name = raster_layer_transform_name(kind);
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (name == nullptr || !model || document == nullptr) return false;
  if (canvas_.rasterPlacementLayer() != 0) {
    canvas_.rasterBeep();
    return false;
  }
  const std::uint64_t id = document->active_layer;
  if (document->layers.find(id) == nullptr) {
    canvas_.rasterBeep();
    return false;
  }
  if (raster_layer_hidden(*document, id)) {
    canvas_.rasterReportFailure(name, "The layer is hidden.");
    return false;
  }
  // This comes after the refusals, so a refused call leaves an open Free Transform as it was. From
  // here its pending box is dropped, even if the flip or turn then fails.
  tools_.freeTransform().cancel();
  tools_.cancel();
  std::string error;
  const bool ok = targetsMask()
                      ? model->transforms().transformLayerMask(id, kind, canvas_.rasterBackgroundRGB(), &error)
                      : model->transforms().transformLayer(id, kind, canvas_.rasterBackgroundRGB(), &error);
  if (ok) canvas_.rasterUpdateAnts();
  else canvas_.rasterReportFailure(name, error);
  canvas_.rasterRenderNow();
  return ok;
}

}  // namespace skiabridge

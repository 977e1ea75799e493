// The raster tools' side of the canvas: the pointer offered to them first,
// what they ask of the canvas (camera, snapping, colours, refreshes, the
// road of a refused command), and the raster guides they snap to.

#include <chrono>
#include <cmath>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/placement_tool.h"
#include "SkiaBridge/canvas-tools/raster_free_transform.h"
#include "SkiaBridge/canvas-tools/raster_scale_cage.h"
#include "SkiaBridge/canvas-tools/raster_shape_anchors.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

std::shared_ptr<RasterSession> WexoSkiaView::rasterModel() const { return divuzModel(); }

namespace {

// How near, in view points, a guide or a page edge pulls a point.
constexpr double kRasterSnapViewPoints = 4;

}  // namespace

// Carries the position twice, in view points and in document units, so the tools need no camera of
// their own. Flag bits outside kRasterFlagMask are dropped.
RasterPointer WexoSkiaView::rasterPointer(WexoPoint view, std::uint64_t flags, int clicks, float pressure) const {
  return {view, worldFromView(view), flags & kRasterFlagMask, clicks, pressure};
}

// False means the press was not taken: either there is no raster document or the active raster
// tool declined it.
bool WexoSkiaView::rasterMouseDown(const RasterPointer& event) {
  if (divuz_ == nullptr) return false;
  return rasterTools_->press(event);
}

bool WexoSkiaView::rasterMouseDragged(const RasterPointer& event) {
  if (divuz_ == nullptr) return false;
  return rasterTools_->drag(event);
}

bool WexoSkiaView::rasterMouseUp(const RasterPointer& event) {
  if (divuz_ == nullptr) return false;
  return rasterTools_->release(event);
}

// Control is not among the modifiers passed on. The cursor is refreshed because a held modifier
// can change what the tool shows.
void WexoSkiaView::rasterModifiersChanged(bool shift, bool alt, bool command) {
  if (divuz_ == nullptr) return;
  rasterTools_->modifiersChanged((shift ? kRasterShift : 0) | (alt ? kRasterOption : 0) |
                                 (command ? kRasterCommand : 0));
  applyCursor(toolCursor());
}

void WexoSkiaView::rasterCancelGesture() { rasterTools_->cancel(); }

bool WexoSkiaView::divuzSetPointPickHandler(
    std::function<void(std::int64_t x, std::int64_t y, std::uint64_t flags)> handler) {
  rasterTools_->setPointPickHandler(std::move(handler));
  return true;
}

bool WexoSkiaView::hasDivuzPointPickHandler() const { return rasterTools_->hasPointPickHandler(); }

WexoPoint WexoSkiaView::rasterViewFromDoc(WexoPoint doc) const {
  const cairo_matrix_t m = cameraMatrix();
  double x = doc.x, y = doc.y;
  cairo_matrix_transform_point(&m, &x, &y);
  // cameraMatrix() yields device pixels, so the result is divided down to view points; the
  // fallback of 1 avoids dividing by zero.
  const double b = backingScale() > 0 ? backingScale() : 1;
  return {x / b, y / b};
}

// Pulls each axis on its own to the nearest guide or page edge, so a point can snap in x and stay
// free in y. Holding Control turns snapping off.
WexoPoint WexoSkiaView::rasterSnap(WexoPoint doc, std::uint64_t flags) const {
  if (divuz_ == nullptr || (flags & kRasterControl) != 0) return doc;
  const double ppu = viewPointsPerUnit();
  if (ppu <= 0) return doc;
  // The reach is constant on screen, not in the document: 4 view points are 2 units at 2 points
  // per unit, and 8 units at 0.5.
  const double reach = kRasterSnapViewPoints / ppu;
  double bestX = reach, bestY = reach;
  WexoPoint out = doc;
  // `best` starts as the reach and shrinks to the closest distance found, so it serves as both
  // limit and record. Distances are measured from the original point. With reach 4 and x at 3, a
  // guide at 5 beats the edge at 0; a guide at 6 ties with it, and the edge wins because it is
  // tried later.
  const auto pull = [](double value, double target, double* best, double* slot) {
    const double d = std::abs(value - target);
    if (d <= *best) {
      *best = d;
      *slot = target;
    }
  };
  // Hidden guides do not pull, but the page edges below still do.
  if (!viewOptions_.guides_hidden) {
    for (const photodoc::Guide& guide : divuz_->guides) {
      if (guide.vertical) pull(doc.x, guide.pos, &bestX, &out.x);
      else pull(doc.y, guide.pos, &bestY, &out.y);
    }
  }
  pull(doc.x, 0, &bestX, &out.x);
  pull(doc.x, divuz_->width, &bestX, &out.x);
  pull(doc.y, 0, &bestY, &out.y);
  pull(doc.y, divuz_->height, &bestY, &out.y);
  return out;
}

// Black stands in when no toolbox callback is set. The mask leaves 24 bits of colour.
std::uint32_t WexoSkiaView::rasterForegroundRGB() const {
  std::uint32_t fg = 0x000000, bg = 0xFFFFFF;
  if (rtToolboxColours) rtToolboxColours(&fg, &bg);
  return fg & 0xFFFFFF;
}

std::uint32_t WexoSkiaView::rasterBackgroundRGB() const {
  std::uint32_t fg = 0x000000, bg = 0xFFFFFF;
  if (rtToolboxColours) rtToolboxColours(&fg, &bg);
  return bg & 0xFFFFFF;
}

void WexoSkiaView::rasterDocumentDidChange(double x, double y, double width, double height) {
  divuzDocumentDidChange(x, y, width, height);
}

// Refreshes the cached picture and the screen only; a change to the document itself goes through
// rasterDocumentDidChange.
void WexoSkiaView::rasterPreviewChanged() {
  divuzInvalidateDocPicture();
  setNeedsRender();
}

void WexoSkiaView::rasterInvalidateAnts() {
  rtAntsValid_ = false;
  divuzAnts_.invalidate();
}

// The log shows \"?\" for an empty error, while the callback receives the empty string itself and
// can tell that no reason was given.
void WexoSkiaView::rasterReportFailure(std::string_view operation, const std::string& error) {
  const std::string reason = error.empty() ? "?" : error;
  platform::log(platform::LogLevel::Err, "raster-tools", std::string(operation) + " failed: " + reason);
  if (onRasterToolFailure) onRasterToolFailure(std::string(operation), error);
  rasterBeep();
}

void WexoSkiaView::rasterColourPicked(std::uint32_t rgb, bool background) {
  // Observers of the notification hear of the colour before the callback runs. Both get the same
  // masked value.
  platform::NotificationCenter::shared().post_now("WexoDivuzToolColorPicked",
                                                  {{"rgb", rgb & 0xFFFFFFu}, {"background", background}});
  if (onRasterColourPicked) onRasterColourPicked(rgb & 0xFFFFFFu, background);
}

void WexoSkiaView::rasterBeep() {
  if (onBeep) onBeep();
}

std::uint64_t WexoSkiaView::rasterClockMs() const {
  using namespace std::chrono;
  // A steady clock never steps back when the system time is changed. Its values are good for
  // differences, not for dates.
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void WexoSkiaView::drawDivuzGuides(cairo_t* cr, const cairo_matrix_t& camera) {
  if (divuz_ == nullptr || viewOptions_.guides_hidden || divuz_->guides.empty()) return;
  const double b = backingScale();
  // The page's corners on the device: guides span the page, not the whole view.
  double x0 = 0, y0 = 0, x1 = divuz_->width, y1 = divuz_->height;
  cairo_matrix_transform_point(&camera, &x0, &y0);
  cairo_matrix_transform_point(&camera, &x1, &y1);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, b);
  cairo_set_source_rgb(cr, 0x00 / 255.0, 0xC8 / 255.0, 0xE0 / 255.0);
  for (const photodoc::Guide& guide : divuz_->guides) {
    // One position stands in for both coordinates, and only the one across the guide is used. That
    // holds for a camera that scales and moves but does not rotate or skew.
    double gx = guide.pos, gy = guide.pos;
    cairo_matrix_transform_point(&camera, &gx, &gy);
    if (guide.vertical) {
      // Centres a line b wide on whole pixels. At backing scale 2 a guide at 100.7 is drawn around
      // 101 and covers 100 to 102; at scale 1 it covers 100 to 101.
      cairo_move_to(cr, std::floor(gx) + 0.5 * b, y0);
      cairo_line_to(cr, std::floor(gx) + 0.5 * b, y1);
    } else {
      cairo_move_to(cr, x0, std::floor(gy) + 0.5 * b);
      cairo_line_to(cr, x1, std::floor(gy) + 0.5 * b);
    }
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Asking again while a transform is active succeeds without restarting it. A pending placement
// refuses with a beep, as it must be confirmed or cancelled first.
bool WexoSkiaView::divuzBeginFreeTransform() {
  if (divuz_ == nullptr || !divuzModel()) return false;
  if (rasterTools_->freeTransform().active()) return true;
  if (divuzPlacementActive()) {
    rasterBeep();
    return false;
  }
  // Ends any gesture under way before the transform begins, so the two never run together.
  rasterTools_->cancel();
  return rasterTools_->freeTransform().begin();
}

bool WexoSkiaView::divuzFreeTransformActive() const { return rasterTools_->freeTransform().active(); }

bool WexoSkiaView::divuzCanBeginFreeTransform() {
  return divuz_ != nullptr && RasterTransformFields(*this, *rasterTools_).canBeginFreeTransform();
}

std::uint64_t WexoSkiaView::rasterPlacementLayer() const {
  const PlacementTool* placement = toolAs<PlacementTool>();
  return placement != nullptr ? placement->layerId() : 0;
}

// Return first confirms a pending placement and seals the scale cage. In other cases, an active
// free transform included, the tool dispatch decides whether there is anything to seal.
bool WexoSkiaView::rasterSealTransformOnReturn() {
  if (divuz_ == nullptr) return false;
  if (!rasterTools_->freeTransform().active() && divuzPlacementActive()) {
    divuzEndPlacement(true);
    rasterTools_->scaleCage().seal();
    renderNow();
    return true;
  }
  return rasterTools_->sealTransformOnReturn();
}

// ---- The Transform palette, flips and percentage scaling ----

WexoDivuzTransformState WexoSkiaView::divuzTransformStateForReferencePoint(std::int64_t reference) {
  if (divuz_ == nullptr) return {};
  // The helper is built anew for each palette call, so whatever must last between calls has to
  // live in the view or in the raster tools.
  return RasterTransformFields(*this, *rasterTools_).stateForReferencePoint(reference);
}

bool WexoSkiaView::divuzTransformSetField(std::int64_t field, double value, std::int64_t reference, bool constrain) {
  if (divuz_ == nullptr) return false;
  return RasterTransformFields(*this, *rasterTools_).setField(field, value, reference, constrain);
}

bool WexoSkiaView::divuzTransformCommit() {
  return divuz_ != nullptr && RasterTransformFields(*this, *rasterTools_).commit();
}

bool WexoSkiaView::divuzTransformCancel() {
  return divuz_ != nullptr && RasterTransformFields(*this, *rasterTools_).cancel();
}

bool WexoSkiaView::divuzTransformActiveLayer(std::int64_t kind) {
  return divuz_ != nullptr && RasterTransformFields(*this, *rasterTools_).transformActiveLayer(kind);
}

// Shows the scaled layer through the compositor alone; the document's pixels stay as they are
// until divuzScaleActiveLayer.
void WexoSkiaView::divuzPreviewScaleActiveLayer(double horizontal, double vertical) {
  if (divuz_ == nullptr || !divuzCompositor_) return;
  const photodoc::IRect bounds = raster_active_plane_bounds(*divuz_, divuz_->active_layer);
  if (bounds.empty()) {
    // A layer without bounds has nothing to preview, and an earlier preview must not linger.
    divuzCompositor_->clear_transform_preview();
  } else {
    const photodoc::IRect to = raster_percent_scaled(bounds, horizontal, vertical);
    // The compositor takes left, top, right, bottom, unlike scaleLayer, which takes top before
    // left.
    const double destination[4] = {double(to.left), double(to.top), double(to.right), double(to.bottom)};
    divuzCompositor_->set_transform_preview(divuz_->active_layer, bounds, destination);
  }
  rasterPreviewChanged();
}

void WexoSkiaView::divuzClearScalePreview() {
  if (divuzCompositor_) divuzCompositor_->clear_transform_preview();
  rasterPreviewChanged();
}

bool WexoSkiaView::divuzScaleActiveLayer(double horizontal, double vertical, bool copy) {
  const std::shared_ptr<WexoDivuzModel> model = divuzModel();
  if (divuz_ == nullptr || !model) return false;
  // The preview goes first, or the scaled result would be shown through a transform meant for the
  // old pixels.
  divuzClearScalePreview();
  std::uint64_t layer = divuz_->active_layer;
  photodoc::IRect bounds = raster_active_plane_bounds(*divuz_, layer);
  if (bounds.empty()) {
    rasterReportFailure("Scale Layer", "This layer cannot be scaled.");
    return false;
  }
  std::string error;
  if (copy) {
    layer = model->layers().duplicateLayer(layer, nullptr, &error);
    if (layer == 0) {
      rasterReportFailure("Scale Layer", error);
      return false;
    }
    // From here on the work is on the copy: it becomes the active layer, and its bounds are read
    // afresh, since those above belong to the original.
    model->layers().setActiveLayer(layer);
    bounds = raster_active_plane_bounds(*divuz_, layer);
    if (bounds.empty()) {
      rasterReportFailure("Scale Layer", "The layer could not be scaled.");
      return false;
    }
  }
  const photodoc::IRect to = raster_percent_scaled(bounds, horizontal, vertical);
  // Mind the argument order: top, left, bottom, right.
  if (!model->transforms().scaleLayer(layer, to.top, to.left, to.bottom, to.right, &error)) {
    rasterReportFailure("Scale Layer", error);
    return false;
  }
  setNeedsRender();
  return true;
}

// ---- Keys ----

bool WexoSkiaView::rasterKeyDown(RasterKey key, std::string_view text, std::uint64_t flags, double seconds) {
  if (divuz_ == nullptr) return false;
  // Control and Command chords and the space bar are left to other handlers, such as menu
  // shortcuts and the space hand.
  if ((flags & (kRasterControl | kRasterCommand)) != 0 || key == RasterKey::space) return false;
  const RasterGestureRecord& record = rasterTools_->record();
  const std::string& tool = activeTool_;
  // An active free transform takes the whole keyboard: keys other than Return and Escape do
  // nothing but are still reported as handled, so no letter can switch tools midway.
  if (rasterTools_->freeTransform().active()) {
    if (key == RasterKey::returnKey) rasterSealTransformOnReturn();
    if (key == RasterKey::escape) rasterCancelGesture();
    return true;
  }
  const bool pathTool = tool == "path" || tool == "addanchor" || tool == "delanchor" || tool == "convertanchor" ||
                        tool == "directselect";
  // The white arrow moves content while it holds no path points.
  const bool arrowMoves = tool == "directselect" && !divuzDirectSelectHasVectorSelection();
  const bool moveLike = tool == "movelayer" || arrowMoves;
  // An open polygon has first claim on Return and Escape; other keys go on to the rules below.
  if (record.rtPolyOpen) {
    if (key == RasterKey::returnKey) {
      rasterTools_->closePolygon();
      return true;
    }
    if (key == RasterKey::escape) {
      rasterTools_->cancel();
      return true;
    }
  }
  if (key == RasterKey::escape) {
    const bool anchorMarquee = record.rtActive && record.rtGesture == kRasterShapeAnchorMarquee;
    // Path tools leave Escape to the path editor, except during an anchor marquee or while the
    // white arrow is moving content; those are raster gestures and are cancelled here.
    if (pathTool && !anchorMarquee && !(record.rtActive && arrowMoves)) return false;
    // With nothing under way the black arrow lets go of the shape's anchors.
    if (!record.rtActive && tool == "movelayer") divuzDropPathSelection();
    rasterTools_->cancel();
    return true;
  }
  // If nothing was waiting to be sealed, Return falls through and ends up unhandled.
  if (key == RasterKey::returnKey && (moveLike || tool == "bqcrop") && rasterSealTransformOnReturn()) return true;
  const bool arrow =
      key == RasterKey::left || key == RasterKey::right || key == RasterKey::up || key == RasterKey::down;
  if (arrow) {
    // Steps are whole document pixels, and down is positive: Shift with the up arrow gives dy -10.
    const std::int64_t step = (flags & kRasterShift) != 0 ? 10 : 1;
    const std::int64_t dx = key == RasterKey::left ? -step : key == RasterKey::right ? step : 0;
    const std::int64_t dy = key == RasterKey::up ? -step : key == RasterKey::down ? step : 0;
    // Selected shape anchors take the arrows before the layer does; Option
    // keeps the black arrow on the layer.
    const bool pointsFirst = (pathTool && !arrowMoves) || (tool == "movelayer" && (flags & kRasterOption) == 0);
    if (pointsFirst && rasterTools_->shapeAnchors().nudge(static_cast<double>(dx), static_cast<double>(dy)))
      return true;
    // Once the anchors have declined, a path tool gives the key back rather than moving the layer.
    if (pathTool && !arrowMoves) return false;
    const std::shared_ptr<WexoDivuzModel> model = divuzModel();
    if (!model) {
      if (moveLike) rasterBeep();
      return true;
    }
    // A nudge moves a pending placement, keeping its turn.
    RasterTransformBox placed;
    if (const std::uint64_t placing = rasterPlacementLayer();
        placing != 0 && placement_box(*model, placing, &placed)) {
      // Both edges of an axis shift by the same amount, so the box keeps its size: left 5 and
      // right 25 become 15 and 35 for dx 10.
      placed = {placed.left + dx, placed.top + dy, placed.right + dx, placed.bottom + dy, 0};
      if (!fit_placement_to_box(*model, placing, placed)) rasterBeep();
      cacheDirtyFull_ = true;
      renderNow();
      rasterTransformChanged();
      return true;
    }
    std::string error;
    if (moveLike) {
      const std::uint64_t layerId = divuz_->active_layer;
      // The order matters: beginFloatSelection lifts the selected pixels, so it is called only
      // after the plain checks have passed. If any part fails, the layer as a whole is moved
      // instead.
      if (model->selection().hasSelection() && model->channelsAndMasks().activePaintTarget() == 0 &&
          !model->transforms().layerIsVectorShapeOnly(layerId) &&
          model->transforms().beginFloatSelection(false, rasterBackgroundRGB(), nullptr, nullptr, &error)) {
        if (!model->transforms().commitFloatSelection(dx, dy, &error)) rasterReportFailure("Move Selection", error);
      } else {
        const photodoc::Layer* layer = divuz_->layers.find(layerId);
        // Only pixel layers other than the background can be nudged whole; the rest just beep.
        if (layer == nullptr || !layer->is_pixel() || layer == divuz_->background_layer()) {
          rasterBeep();
        } else if (!model->transforms().moveLayer(layerId, dx, dy, &error)) {
          rasterReportFailure("Move", error);
        }
      }
      renderNow();
    } else if (model->selection().hasSelection() && !record.rtActive) {
      if (model->selection().moveSelectionOutlineBy(dx, dy, &error)) renderNow();
      else rasterBeep();
    }
    // Arrow keys count as handled even when nothing could move.
    return true;
  }
  if (key != RasterKey::other || text.size() != 1) return false;
  const char c = text.front();
  // Brackets step the brush diameter, braces its hardness; the closing character of each pair sets
  // the last argument true. During a gesture this is skipped, so a stroke keeps its brush.
  if (!record.rtActive && raster_is_paint_tool(tool) && (c == '[' || c == ']' || c == '{' || c == '}')) {
    platform::UserDefaults& settings = platform::UserDefaults::shared();
    const bool diameter = c == '[' || c == ']';
    const char* key = diameter ? "bq.tool.brush.diameter" : "bq.tool.brush.hardness";
    const std::int32_t next = diameter ? raster_step_brush_diameter(settings.get_double(key, 13), c == ']')
                                 : raster_step_brush_hardness(settings.get_double(key, 100), c == '}');
    // The window gets the new value first, with the other one left as nullopt. The settings are
    // written here only when it has no handler or the handler answers false.
    const bool answered = onRasterBrushStep && (diameter ? onRasterBrushStep(next, std::nullopt)
                                                         : onRasterBrushStep(std::nullopt, next));
    if (!answered) settings.set(key, next);
    renderNow();
    return true;
  }
  if (c >= '0' && c <= '9' && (flags & kRasterOption) == 0) {
    const std::shared_ptr<WexoDivuzModel> model = divuzModel();
    const std::uint64_t layerId = divuz_->active_layer;
    const photodoc::Layer* layer = divuz_->layers.find(layerId);
    if (!model || layer == nullptr || layer == divuz_->background_layer()) {
      // Drops a waiting first digit, so it cannot pair with one typed later for another layer.
      rasterOpacityDigits_.drop();
    } else {
      const std::uint8_t opacity = rasterOpacityDigits_.type(c - '0', seconds);
      std::string error;
      // A refusal without a message is passed over silently; only one that gives a reason is
      // reported.
      if (!model->layers().setLayerOpacity(layerId, opacity, &error) && !error.empty()) {
        rasterReportFailure("Layer Opacity", error);
      }
    }
    rtOpacityFirstDigit_ = rasterOpacityDigits_.pendingDigit();
    return true;
  }
  // Folds A to Z onto a to z, so a letter typed with Shift names the same action and Shift only
  // affects cycling.
  const char letter = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // A digit gets this far only with Option held; it is consumed without effect. Other characters
  // are left unhandled.
  if (letter < 'a' || letter > 'z') return (c >= '0' && c <= '9');
  // With the preference on, Shift is needed to cycle through tools sharing a letter; with it off,
  // the plain letter cycles.
  const bool cycle = (flags & kRasterShift) != 0 || !platform::UserDefaults::shared().get_bool("WexoPrefShiftToolSwitch", true);
  const RasterLetterAction action = raster_letter_action(letter, tool, cycle);
  switch (action.kind) {
    case RasterLetterAction::Kind::tool:
      if (onRasterSelectTool) onRasterSelectTool(action.tool);
      break;
    case RasterLetterAction::Kind::defaultColours:
    case RasterLetterAction::Kind::swapColours:
      // True asks for a swap of the two colours, false for the defaults.
      if (onRasterToolColours) onRasterToolColours(action.kind == RasterLetterAction::Kind::swapColours);
      break;
    case RasterLetterAction::Kind::quickMask: {
      const std::shared_ptr<WexoDivuzModel> model = divuzModel();
      std::string error;
      if (!model) rasterBeep();
      else if (!model->channelsAndMasks().toggleQuickMask(&error)) rasterReportFailure("Quick Mask", error);
      break;
    }
    case RasterLetterAction::Kind::none:
      break;
  }
  // Letters with no action, or whose callback is not set, are consumed as well.
  return true;
}

}  // namespace skiabridge

// The raster tools' side of the canvas: the pointer and keys offered to
// them first, what they ask of the canvas (camera, snapping to the raster
// guides, colours, refreshes, the road of a refused command) and the
// transform edits of the active layer.

#include <chrono>
#include <cmath>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/canvas_raster_host.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/placement_tool.h"
#include "SkiaBridge/canvas-tools/raster_free_transform.h"
#include "SkiaBridge/canvas-tools/raster_scale_cage.h"
#include "SkiaBridge/canvas-tools/tool_catalogue.h"
#include "SkiaBridge/canvas-tools/raster_shape_anchors.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

// The dispatch receives this host while it is still being built, so view_, seat_ and paths_ must
// stay declared before tools_. paths_ refers to the view's own pointer, not a copy, so a later
// change of the paths scene is seen here without a call.
CanvasRasterHost::CanvasRasterHost(WexoSkiaView& view, CanvasToolSeat& seat, void* const& paths)
    : view_(view), seat_(seat), paths_(paths), tools_(std::make_unique<RasterToolDispatch>(*this)) {
  // The callback captures this host, which is sound because the host owns the dispatch that keeps
  // it. It binds the paths scene before asking for the id, and answers an empty string when no
  // raster document is there.
  tools_->setPathIdAt([this](WexoPoint doc) {
    if (!view_.divuzDocument()) return std::string();
    view_.divuzEnsureBoundToPathsScene();
    return view_.rasterPaths().divuzPathIdAtDocX(doc.x, doc.y);
  });
}

// Defined here rather than in the header because the unique_ptr needs the complete
// RasterToolDispatch type to delete it, and the header only forward-declares it.
CanvasRasterHost::~CanvasRasterHost() = default;

// A digit typed for the previous document must not pair with the first one typed in the new
// document, so the digits and their mirrored value are reset together.
void CanvasRasterHost::documentBound() {
  opacityFirstDigit_ = -1;
  opacityDigits_.drop();
}

photodoc::DivuzDocument* CanvasRasterHost::rasterDocument() const { return view_.divuzDocument(); }

photodoc::RasterCompositor* CanvasRasterHost::rasterCompositor() const { return view_.divuzCompositor(); }

const std::string& CanvasRasterHost::rasterToolId() const { return view_.activeTool(); }

void CanvasRasterHost::rasterPresentFromCache() { view_.presentFromCache(); }

void CanvasRasterHost::rasterRenderNow() { view_.renderNow(); }

void CanvasRasterHost::rasterUpdateAnts() { view_.painter().updateAntsTimer(); }


bool CanvasRasterHost::rasterPathsClaimDirectSelectPress(WexoPoint view, WexoPoint world) {
  return view_.rasterPaths().divuzDirectSelectPressClaimedByPathsAtView(view, world);
}

bool CanvasRasterHost::rasterHasVectorSelection() const {
  return view_.rasterPaths().divuzDirectSelectHasVectorSelection();
}

// Gives the scene only while the view is showing the raster document's own paths scene, and null
// otherwise. The bind call has to come first, since the comparison reads both pointers after it.
svgscene::Scene* CanvasRasterHost::rasterPathsScene() {
  if (!view_.divuzDocument()) return nullptr;
  view_.divuzEnsureBoundToPathsScene();
  return view_.scene() != nullptr && view_.scene() == paths_ ? view_.scene() : nullptr;
}

std::uint64_t CanvasRasterHost::rasterShapePathNode() { return view_.rasterPaths().divuzActiveShapePathNode(); }

cairo_matrix_t CanvasRasterHost::rasterCamera() const { return view_.cameraMatrix(); }

double CanvasRasterHost::rasterBackingScale() const { return view_.backingScale(); }

std::int64_t CanvasRasterHost::rasterShapeLayerArrowPress(WexoPoint view, WexoPoint world, bool white) {
  return view_.rasterPaths().divuzShapeLayerArrowPressAtView(view, world, white);
}

// The state before the marquee is kept because a marquee that deselects the last anchor also needs
// a redraw, to erase the old marks. Nothing is drawn when no anchors were active before or after.
std::int64_t CanvasRasterHost::rasterSelectShapeAnchors(const svgscene::Rect& rect, bool additive) {
  if (!view_.divuzDocument()) return 0;
  RasterShapeAnchors& anchors = tools_->shapeAnchors();
  const bool wasOn = anchors.active();
  const std::size_t count = anchors.selectInDocRect(rect, additive);
  if (wasOn || anchors.active()) {
    view_.markFullRedraw();
    view_.renderNow();
  }
  return static_cast<std::int64_t>(count);
}

void CanvasRasterHost::rasterDropPathSelection() { view_.rasterPaths().divuzDropPathSelection(); }

void CanvasRasterHost::rasterCreatePath(const std::string& pathData, const std::string& label) {
  view_.rasterPaths().divuzCreatePathWithD(pathData, false, label);
}

void CanvasRasterHost::rasterGeometryChanged() {
  view_.divuzApplyPageRect();
  view_.divuzDocumentDidChangeStructure();
}

void CanvasRasterHost::rasterTransformChanged() {
  if (view_.onDivuzTransformChanged) view_.onDivuzTransformChanged();
}

// The layer is looked for before the tool changes, so a click that misses every type layer keeps
// the current tool. The switch must precede toolAs, which only finds the text tool once it is
// seated. A false from the reopening leaves the text tool chosen.
bool CanvasRasterHost::rasterEditTypeLayerAt(WexoPoint doc) {
  const std::shared_ptr<WexoDivuzModel> model = view_.hasDocument() ? view_.divuzModel() : nullptr;
  if (!model || model->typeLayers().typeLayerAt(doc.x, doc.y) == 0) return false;
  seat_.switchTool("text");
  if (view_.onSelectTool) view_.onSelectTool("text");
  TextTool* text = view_.toolAs<TextTool>();
  return text != nullptr && text->reopenTypeLayerAt(doc);
}

std::shared_ptr<RasterSession> CanvasRasterHost::rasterModel() const { return view_.divuzModel(); }

namespace {

// How near, in view points, a guide or a page edge pulls a point.
constexpr double kRasterSnapViewPoints = 4;

}  // namespace

// Carries the same point in view and world coordinates, and drops every flag outside the raster
// mask so that the tools can test the bits without meeting foreign ones.
RasterPointer CanvasRasterHost::rasterPointer(WexoPoint view, std::uint64_t flags, int clicks, float pressure) const {
  return {view, view_.worldFromView(view), flags & kRasterFlagMask, clicks, pressure};
}

bool CanvasRasterHost::rasterMouseDown(const RasterPointer& event) {
  if (view_.divuzDocument() == nullptr) return false;
  return tools_->press(event);
}

bool CanvasRasterHost::rasterMouseDragged(const RasterPointer& event) {
  if (view_.divuzDocument() == nullptr) return false;
  return tools_->drag(event);
}

bool CanvasRasterHost::rasterMouseUp(const RasterPointer& event) {
  if (view_.divuzDocument() == nullptr) return false;
  return tools_->release(event);
}

// The flags are rebuilt from the three booleans, so Control is not among them. The cursor is
// refreshed after the tools have heard of the change, because it may depend on the modifiers.
void CanvasRasterHost::rasterModifiersChanged(bool shift, bool alt, bool command) {
  if (view_.divuzDocument() == nullptr) return;
  tools_->modifiersChanged((shift ? kRasterShift : 0) | (alt ? kRasterOption : 0) |
                                 (command ? kRasterCommand : 0));
  seat_.showToolCursor();
}

void CanvasRasterHost::rasterCancelGesture() { tools_->cancel(); }

bool CanvasRasterHost::hasDivuzPointPickHandler() const { return tools_->hasPointPickHandler(); }

// The camera matrix yields device pixels, and dividing by the backing scale turns them into view
// points: at a scale of 2, device pixel (300, 120) becomes (150, 60). A scale of zero or less
// counts as 1, which avoids a division by zero.
WexoPoint CanvasRasterHost::rasterViewFromDoc(WexoPoint doc) const {
  const cairo_matrix_t m = view_.cameraMatrix();
  double x = doc.x, y = doc.y;
  cairo_matrix_transform_point(&m, &x, &y);
  const double b = view_.backingScale() > 0 ? view_.backingScale() : 1;
  return {x / b, y / b};
}

// Snaps each axis on its own, so a point can take its x from a guide and its y from a page edge.
// Holding Control returns the point unchanged, as does a camera without a positive scale.
WexoPoint CanvasRasterHost::rasterSnap(WexoPoint doc, std::uint64_t flags) const {
  if (view_.divuzDocument() == nullptr || (flags & kRasterControl) != 0) return doc;
  const double ppu = view_.viewPointsPerUnit();
  if (ppu <= 0) return doc;
  // The reach is constant on screen and so varies in document units: 4 view points are 2 units at
  // 2 view points per unit, and 8 units at 0.5.
  const double reach = kRasterSnapViewPoints / ppu;
  // Starting the best distances at the reach makes them serve as the limit too: a target further
  // away never passes the test in pull.
  double bestX = reach, bestY = reach;
  WexoPoint out = doc;
  const auto pull = [](double value, double target, double* best, double* slot) {
    const double d = std::abs(value - target);
    // A tie goes to the later target, so page edges win over guides. With a reach of 8 and x at 5,
    // a guide at 10 is taken first, then the edge at 0, also 5 away, replaces it. Distances are
    // measured from the original point, so an earlier pull does not shift later ones.
    if (d <= *best) {
      *best = d;
      *slot = target;
    }
  };
  // Hidden guides do not pull, but the page edges below still do.
  if (!view_.options().values().guides_hidden) {
    for (const photodoc::Guide& guide : view_.divuzDocument()->guides) {
      if (guide.vertical) pull(doc.x, guide.pos, &bestX, &out.x);
      else pull(doc.y, guide.pos, &bestY, &out.y);
    }
  }
  pull(doc.x, 0, &bestX, &out.x);
  pull(doc.x, view_.divuzDocument()->width, &bestX, &out.x);
  pull(doc.y, 0, &bestY, &out.y);
  pull(doc.y, view_.divuzDocument()->height, &bestY, &out.y);
  return out;
}

// The callback fills both colours, so both variables are passed although one is returned. Black
// stays when no callback is set, and the mask keeps only the 24 colour bits.
std::uint32_t CanvasRasterHost::rasterForegroundRGB() const {
  std::uint32_t fg = 0x000000, bg = 0xFFFFFF;
  if (view_.rtToolboxColours) view_.rtToolboxColours(&fg, &bg);
  return fg & 0xFFFFFF;
}

std::uint32_t CanvasRasterHost::rasterBackgroundRGB() const {
  std::uint32_t fg = 0x000000, bg = 0xFFFFFF;
  if (view_.rtToolboxColours) view_.rtToolboxColours(&fg, &bg);
  return bg & 0xFFFFFF;
}

void CanvasRasterHost::rasterDocumentDidChange(double x, double y, double width, double height) {
  view_.divuzDocumentDidChange(x, y, width, height);
}

void CanvasRasterHost::rasterPreviewChanged() {
  view_.divuzInvalidateDocPicture();
  view_.setNeedsRender();
}

void CanvasRasterHost::rasterInvalidateAnts() { view_.painter().rasterAnts().invalidate(); }

// The log shows a question mark for an empty reason, while the window gets the empty string
// itself. The beep is included, so callers that report a failure need not beep as well.
void CanvasRasterHost::rasterReportFailure(std::string_view operation, const std::string& error) {
  const std::string reason = error.empty() ? "?" : error;
  platform::log(platform::LogLevel::Err, "raster-tools", std::string(operation) + " failed: " + reason);
  if (view_.onRasterToolFailure) view_.onRasterToolFailure(std::string(operation), error);
  rasterBeep();
}

// The notification goes out whether or not a window callback is set, and both carry the colour cut
// to 24 bits.
void CanvasRasterHost::rasterColourPicked(std::uint32_t rgb, bool background) {
  platform::NotificationCenter::shared().post_now("WexoDivuzToolColorPicked",
                                                  {{"rgb", rgb & 0xFFFFFFu}, {"background", background}});
  if (view_.onRasterColourPicked) view_.onRasterColourPicked(rgb & 0xFFFFFFu, background);
}

void CanvasRasterHost::rasterBeep() {
  if (view_.onBeep) view_.onBeep();
}

// The steady clock never runs backwards when the system time is changed, so differences between
// two readings stay valid. The value is not a time of day.
std::uint64_t CanvasRasterHost::rasterClockMs() const {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// An open box is answered with true before anything is cancelled, because the cancel further down
// would end it. A running placement refuses the command with a beep; any other gesture is
// cancelled first, so the box does not start on top of it.
bool CanvasRasterHost::divuzBeginFreeTransform() {
  if (view_.divuzDocument() == nullptr || !view_.divuzModel()) return false;
  if (tools_->freeTransform().active()) return true;
  if (placementActive()) {
    rasterBeep();
    return false;
  }
  tools_->cancel();
  return tools_->freeTransform().begin();
}

bool CanvasRasterHost::divuzFreeTransformActive() const { return tools_->freeTransform().active(); }

// RasterTransformFields is built afresh for each palette call, so whatever must last from one call
// to the next has to live in the dispatch or the document.
bool CanvasRasterHost::divuzCanBeginFreeTransform() {
  return view_.divuzDocument() != nullptr && RasterTransformFields(*this, *tools_).canBeginFreeTransform();
}

// Zero means that no placement is under way; beginPlacement refuses zero as a layer id, so the two
// cannot be confused.
std::uint64_t CanvasRasterHost::rasterPlacementLayer() const {
  const PlacementTool* placement = view_.toolAs<PlacementTool>();
  return placement != nullptr ? placement->layerId() : 0;
}

bool CanvasRasterHost::rasterSealTransformOnReturn() {
  if (view_.divuzDocument() == nullptr) return false;
  // An open Free Transform takes Return before a placement does. In the placement branch the key
  // is consumed whatever the confirmation's outcome, and the cage is sealed after the placement
  // ends, when the chosen tool may already be back.
  if (!tools_->freeTransform().active() && placementActive()) {
    rasterEndPlacement(true);
    tools_->scaleCage().seal();
    view_.renderNow();
    return true;
  }
  return tools_->sealTransformOnReturn();
}

// ---- The Transform palette, flips and percentage scaling ----

WexoDivuzTransformState CanvasRasterHost::divuzTransformStateForReferencePoint(std::int64_t reference) {
  if (view_.divuzDocument() == nullptr) return {};
  return RasterTransformFields(*this, *tools_).stateForReferencePoint(reference);
}

bool CanvasRasterHost::divuzTransformSetField(std::int64_t field, double value, std::int64_t reference, bool constrain) {
  if (view_.divuzDocument() == nullptr) return false;
  return RasterTransformFields(*this, *tools_).setField(field, value, reference, constrain);
}

bool CanvasRasterHost::divuzTransformCommit() {
  return view_.divuzDocument() != nullptr && RasterTransformFields(*this, *tools_).commit();
}

bool CanvasRasterHost::divuzTransformCancel() {
  return view_.divuzDocument() != nullptr && RasterTransformFields(*this, *tools_).cancel();
}

bool CanvasRasterHost::divuzTransformActiveLayer(std::int64_t kind) {
  return view_.divuzDocument() != nullptr && RasterTransformFields(*this, *tools_).transformActiveLayer(kind);
}

// Only the compositor's preview changes here; the layer itself is left alone until
// divuzScaleActiveLayer runs.
void CanvasRasterHost::divuzPreviewScaleActiveLayer(double horizontal, double vertical) {
  if (view_.divuzDocument() == nullptr || !view_.divuzCompositor()) return;
  const photodoc::IRect bounds =
      raster_active_plane_bounds(*view_.divuzDocument(), view_.divuzDocument()->active_layer);
  // With nothing to scale, an earlier preview is removed rather than left on screen.
  if (bounds.empty()) {
    view_.divuzCompositor()->clear_transform_preview();
  } else {
    const photodoc::IRect to = raster_percent_scaled(bounds, horizontal, vertical);
    // The preview takes left, top, right, bottom, an order that differs from the one scaleLayer
    // takes.
    const double destination[4] = {double(to.left), double(to.top), double(to.right), double(to.bottom)};
    view_.divuzCompositor()->set_transform_preview(view_.divuzDocument()->active_layer, bounds, destination);
  }
  rasterPreviewChanged();
}

void CanvasRasterHost::divuzClearScalePreview() {
  if (view_.divuzCompositor()) view_.divuzCompositor()->clear_transform_preview();
  rasterPreviewChanged();
}

bool CanvasRasterHost::divuzScaleActiveLayer(double horizontal, double vertical, bool copy) {
  const std::shared_ptr<WexoDivuzModel> model = view_.divuzModel();
  if (view_.divuzDocument() == nullptr || !model) return false;
  // The preview goes first, so that neither a refusal nor the finished scale is shown through it.
  divuzClearScalePreview();
  std::uint64_t layer = view_.divuzDocument()->active_layer;
  photodoc::IRect bounds = raster_active_plane_bounds(*view_.divuzDocument(), layer);
  if (bounds.empty()) {
    rasterReportFailure("Scale Layer", "This layer cannot be scaled.");
    return false;
  }
  std::string error;
  if (copy) {
    // An id of zero signals that the duplicate was refused. From here on layer names the copy, so
    // the original keeps its size.
    layer = model->layers().duplicateLayer(layer, nullptr, &error);
    if (layer == 0) {
      rasterReportFailure("Scale Layer", error);
      return false;
    }
    model->layers().setActiveLayer(layer);
    // The bounds are read again because they must describe the copy now being scaled, not the
    // layer it came from.
    bounds = raster_active_plane_bounds(*view_.divuzDocument(), layer);
    if (bounds.empty()) {
      rasterReportFailure("Scale Layer", "The layer could not be scaled.");
      return false;
    }
  }
  const photodoc::IRect to = raster_percent_scaled(bounds, horizontal, vertical);
  // The arguments run top, left, bottom, right; passing them in the preview's order would swap the
  // axes.
  if (!model->transforms().scaleLayer(layer, to.top, to.left, to.bottom, to.right, &error)) {
    rasterReportFailure("Scale Layer", error);
    return false;
  }
  view_.setNeedsRender();
  return true;
}

// ---- Keys ----

bool CanvasRasterHost::rasterKeyDown(RasterKey key, std::string_view text, std::uint64_t flags, double seconds) {
  // The tests below run from the most exclusive state to the least: Free Transform, an open
  // polygon, Escape, Return, arrows, then typed characters. Their order decides who gets a key,
  // and false passes it on to the canvas.
  if (view_.divuzDocument() == nullptr) return false;
  // Control and Command combinations and the space bar are left to the canvas. Shift and Option
  // pass, since the arrows, digits and letters below read them.
  if ((flags & (kRasterControl | kRasterCommand)) != 0 || key == RasterKey::space) return false;
  const RasterGestureRecord& record = tools_->record();
  const std::string& tool = view_.activeTool();
  // While the box is open every key that gets this far is consumed, even one without effect, so no
  // letter can change the tool and no arrow can move the layer under it.
  if (tools_->freeTransform().active()) {
    if (key == RasterKey::returnKey) rasterSealTransformOnReturn();
    if (key == RasterKey::escape) rasterCancelGesture();
    return true;
  }
  const bool pathTool = tool == "path" || tool == "addanchor" || tool == "delanchor" || tool == "convertanchor" ||
                        tool == "directselect";
  // The white arrow moves content while it holds no path points.
  const bool arrowMoves = tool == "directselect" && !view_.rasterPaths().divuzDirectSelectHasVectorSelection();
  const bool moveLike = tool == "movelayer" || arrowMoves;
  // An open polygon claims only Return and Escape; other keys carry on to the tests below.
  if (record.rtPolyOpen) {
    if (key == RasterKey::returnKey) {
      tools_->closePolygon();
      return true;
    }
    if (key == RasterKey::escape) {
      tools_->cancel();
      return true;
    }
  }
  if (key == RasterKey::escape) {
    const bool anchorMarquee = record.rtActive && record.rtGesture == kRasterShapeAnchorMarquee;
    // For path tools Escape belongs to the vector road, with two exceptions: a running anchor
    // marquee, and a running drag of the white arrow without path points. An idle pen therefore
    // returns false here, while a white arrow dragging content is cancelled.
    if (pathTool && !anchorMarquee && !(record.rtActive && arrowMoves)) return false;
    // With nothing under way the black arrow lets go of the shape's anchors.
    if (!record.rtActive && tool == "movelayer") view_.rasterPaths().divuzDropPathSelection();
    tools_->cancel();
    return true;
  }
  // Return is consumed only if something was sealed. Otherwise it is neither an arrow nor a typed
  // character, and ends as false further down.
  if (key == RasterKey::returnKey && (moveLike || tool == "bqcrop") && rasterSealTransformOnReturn()) return true;
  const bool arrow =
      key == RasterKey::left || key == RasterKey::right || key == RasterKey::up || key == RasterKey::down;
  if (arrow) {
    // Document y grows downwards, so Up is negative: Shift with Up gives dx 0 and dy -10.
    const std::int64_t step = (flags & kRasterShift) != 0 ? 10 : 1;
    const std::int64_t dx = key == RasterKey::left ? -step : key == RasterKey::right ? step : 0;
    const std::int64_t dy = key == RasterKey::up ? -step : key == RasterKey::down ? step : 0;
    // Selected shape anchors take the arrows before the layer does; Option
    // keeps the black arrow on the layer.
    const bool pointsFirst = (pathTool && !arrowMoves) || (tool == "movelayer" && (flags & kRasterOption) == 0);
    if (pointsFirst && tools_->shapeAnchors().nudge(static_cast<double>(dx), static_cast<double>(dy)))
      return true;
    // A path tool whose anchors did not take the nudge hands the arrow to the vector road, so the
    // layer stays put.
    if (pathTool && !arrowMoves) return false;
    const std::shared_ptr<WexoDivuzModel> model = view_.divuzModel();
    if (!model) {
      if (moveLike) rasterBeep();
      return true;
    }
    // A nudge moves a pending placement, keeping its turn.
    RasterTransformBox placed;
    if (const std::uint64_t placing = rasterPlacementLayer();
        placing != 0 && placement_box(*model, placing, &placed)) {
      // Opposite edges shift by the same amount, which keeps the size: left 10 and right 60 become
      // 20 and 70 with Shift and Right.
      placed = {placed.left + dx, placed.top + dy, placed.right + dx, placed.bottom + dy, 0};
      if (!fit_placement_to_box(*model, placing, placed)) rasterBeep();
      view_.markFullRedraw();
      view_.renderNow();
      rasterTransformChanged();
      return true;
    }
    std::string error;
    if (moveLike) {
      const std::uint64_t layerId = view_.divuzDocument()->active_layer;
      // The float comes last in the condition because it changes state, and so must start only
      // once the cheaper questions have passed. If any part fails, the float included, the whole
      // layer is moved instead.
      if (model->selection().hasSelection() && model->channelsAndMasks().activePaintTarget() == 0 &&
          !model->transforms().layerIsVectorShapeOnly(layerId) &&
          model->transforms().beginFloatSelection(false, rasterBackgroundRGB(), nullptr, nullptr, &error)) {
        if (!model->transforms().commitFloatSelection(dx, dy, &error)) rasterReportFailure("Move Selection", error);
      } else {
        const photodoc::Layer* layer = view_.divuzDocument()->layers.find(layerId);
        // The background layer and layers without pixels do not move; the user hears a beep
        // instead of seeing an error.
        if (layer == nullptr || !layer->is_pixel() || layer == view_.divuzDocument()->background_layer()) {
          rasterBeep();
        } else if (!model->transforms().moveLayer(layerId, dx, dy, &error)) {
          rasterReportFailure("Move", error);
        }
      }
      view_.renderNow();
    } else if (model->selection().hasSelection() && !record.rtActive) {
      // With tools that do not move content the arrows shift just the selection's outline, and
      // only between gestures.
      if (model->selection().moveSelectionOutlineBy(dx, dy, &error)) view_.renderNow();
      else rasterBeep();
    }
    // An arrow is consumed even when there was nothing to move.
    return true;
  }
  // Text longer than one byte is left to the canvas, which includes letters outside ASCII when the
  // text is UTF-8.
  if (key != RasterKey::other || text.size() != 1) return false;
  const char c = text.front();
  if (!record.rtActive && raster_is_paint_tool(tool) && (c == '[' || c == ']' || c == '{' || c == '}')) {
    platform::UserDefaults& settings = platform::UserDefaults::shared();
    // Square brackets step the diameter and curly ones the hardness.
    const bool diameter = c == '[' || c == ']';
    const char* key = diameter ? "bq.tool.brush.diameter" : "bq.tool.brush.hardness";
    // The step starts from the stored setting, or from 13 and 100 when none is stored. A window
    // that answers true must therefore store the new value itself, or the next press starts from
    // the old one.
    const std::int32_t next = diameter ? raster_step_brush_diameter(settings.get_double(key, 13), c == ']')
                                 : raster_step_brush_hardness(settings.get_double(key, 100), c == '}');
    const bool answered = view_.onRasterBrushStep && (diameter ? view_.onRasterBrushStep(next, std::nullopt)
                                                         : view_.onRasterBrushStep(std::nullopt, next));
    if (!answered) settings.set(key, next);
    view_.renderNow();
    return true;
  }
  if (c >= '0' && c <= '9' && (flags & kRasterOption) == 0) {
    const std::shared_ptr<WexoDivuzModel> model = view_.divuzModel();
    const std::uint64_t layerId = view_.divuzDocument()->active_layer;
    const photodoc::Layer* layer = view_.divuzDocument()->layers.find(layerId);
    // Dropping the waiting digit keeps it from pairing with one typed later, after another layer
    // has become active.
    if (!model || layer == nullptr || layer == view_.divuzDocument()->background_layer()) {
      opacityDigits_.drop();
    } else {
      // The digit goes in with its time because two digits can form one value; the waiting one is
      // mirrored below for rtOpacityFirstDigit.
      const std::uint8_t opacity = opacityDigits_.type(c - '0', seconds);
      std::string error;
      // A refusal without a reason passes silently.
      if (!model->layers().setLayerOpacity(layerId, opacity, &error) && !error.empty()) {
        rasterReportFailure("Layer Opacity", error);
      }
    }
    opacityFirstDigit_ = opacityDigits_.pendingDigit();
    return true;
  }
  const char letter = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // Digits that reach this line were typed with Option: they are consumed but leave the opacity
  // alone. Other characters go on to the canvas.
  if (letter < 'a' || letter > 'z') return (c >= '0' && c <= '9');
  // With the preference on, as it is by default, cycling needs Shift; with it off, every press of
  // the letter cycles.
  const bool cycle = (flags & kRasterShift) != 0 || !platform::UserDefaults::shared().get_bool("WexoPrefShiftToolSwitch", true);
  const RasterLetterAction action = raster_letter_action(letter, tool, cycle);
  switch (action.kind) {
    case RasterLetterAction::Kind::tool:
      if (view_.onRasterSelectTool) view_.onRasterSelectTool(action.tool);
      break;
    case RasterLetterAction::Kind::defaultColours:
    case RasterLetterAction::Kind::swapColours:
      if (view_.onRasterToolColours) view_.onRasterToolColours(action.kind == RasterLetterAction::Kind::swapColours);
      break;
    case RasterLetterAction::Kind::quickMask: {
      const std::shared_ptr<WexoDivuzModel> model = view_.divuzModel();
      std::string error;
      if (!model) rasterBeep();
      else if (!model->channelsAndMasks().toggleQuickMask(&error)) rasterReportFailure("Quick Mask", error);
      break;
    }
    case RasterLetterAction::Kind::none:
      break;
  }
  // Letters without an action are consumed too, so they do not reach the vector canvas's own keys.
  return true;
}

// ---- Smart-object placement: the placement tool stands in for the current
// tool until it is confirmed or cancelled ----

bool CanvasRasterHost::beginPlacement(std::uint64_t layerId, std::function<void(const std::string&)> report) {
  const std::shared_ptr<WexoDivuzModel> model = view_.divuzModel();
  // All refusals come before the first cancel, so a refused start leaves the current tool and its
  // gesture as they were.
  if (!model || !view_.hasDocument() || layerId == 0 || model->smartObjects().pendingPlacedSmartObject() != layerId)
    return false;
  if (placementActive()) return false;
  // Holding the pointer keeps the tool alive through its own cancel and until the placement tool
  // has taken its seat.
  const std::shared_ptr<CanvasTool> leaving = view_.tool();
  leaving->cancel();
  // No raster gesture, crop box or sealed cage outlives the start.
  tools_->cancel();
  tools_->scaleCage().unseal();
  // When the placement ends the current tool comes back as it was chosen.
  seat_.seatTool(std::make_shared<PlacementTool>(
      view_.toolRoles(), model, layerId, [&seat = seat_] { seat.restoreChosenTool(); }, std::move(report)));
  // The cursor is asked for after the seating, so it is the placement tool's and not that of the
  // tool just left.
  seat_.showToolCursor();
  view_.markFullRedraw();
  view_.setNeedsRender();
  rasterTransformChanged();
  return true;
}

bool CanvasRasterHost::placementActive() const { return view_.toolAs<PlacementTool>() != nullptr; }

bool CanvasRasterHost::rasterEndPlacement(bool confirm) {
  // The shared pointer must be held here: ending the placement puts the chosen tool back, which
  // can drop the view's reference while the placement's own method is still running.
  const std::shared_ptr<CanvasTool> held = view_.tool();
  auto* placement = dynamic_cast<PlacementTool*>(held.get());
  if (placement == nullptr) return false;
  if (confirm) placement->confirm();
  else placement->abandon();
  seat_.showToolCursor();
  // True means that a placement was under way, not that its confirmation succeeded; a failed one
  // speaks through the report given at the start.
  return true;
}

}  // namespace skiabridge

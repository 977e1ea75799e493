/*
 * Decides what a pointer press on a raster document means and carries that gesture to its end. A
 * press picks a tool object and stores a gesture code in the shared record; drag and release
 * switch on that code, and cursor and overlay read the same record. A press that does its whole
 * work at once sets a flag that makes the next release a no-op. The polygon lasso is the
 * exception: it stays open over several clicks with no active gesture. Selection gestures end in
 * the session's selection, the others in their tool object or in a canvas call.
 */
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/canvas-tools/raster_bucket_tool.h"
#include "SkiaBridge/canvas-tools/raster_chrome.h"
#include "SkiaBridge/canvas-tools/raster_crop_tool.h"
#include "SkiaBridge/canvas-tools/raster_cursors.h"
#include "SkiaBridge/canvas-tools/raster_eyedropper_tool.h"
#include "SkiaBridge/canvas-tools/raster_free_transform.h"
#include "SkiaBridge/canvas-tools/raster_gradient_tool.h"
#include "SkiaBridge/canvas-tools/raster_line_tool.h"
#include "SkiaBridge/canvas-tools/raster_move_tool.h"
#include "SkiaBridge/canvas-tools/raster_paint_stroke.h"
#include "SkiaBridge/canvas-tools/raster_scale_cage.h"
#include "SkiaBridge/canvas-tools/raster_shape_anchors.h"
#include "SkiaBridge/canvas-tools/raster_shape_tool.h"
#include "SkiaBridge/canvas-tools/raster_straighten_tool.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"

namespace skiabridge {

namespace {

// Both distances are in view points, so they feel the same at every zoom. Movement must exceed the
// first; the second still counts when met exactly.
constexpr double kDeadZoneViewPoints = 2;
constexpr double kPolygonCloseViewPoints = 6;

constexpr std::array<std::string_view, 13> kPaintToolIds = {
    "bqpencil", "bqbrush", "bqairbrush", "bqeraser", "bqstamp", "bqsmudge", "bqblur",
    "bqsharpen", "bqdodge", "bqburn", "bqsponge", "bqspotheal", "bqheal"};

const platform::UserDefaults& tool_settings() { return platform::UserDefaults::shared(); }

// The move tool's "Show bounding box" option: the scale cage is drawn and
// hit only while it is on.
constexpr const char* kShowTransformControls = "bq.tool.move.showtransform";

}  // namespace

// Starts a gesture with the current point on the press point, so its offset is zero until a drag
// comes. The modifiers of the press are kept apart from later ones because selection tools read
// the two differently. The lasso points and the polygon and swallow flags are left alone.
void RasterGestureRecord::begin(std::int32_t code, WexoPoint doc, WexoPoint view, std::uint64_t flags) {
  rtGesture = code;
  rtActive = true;
  rtMoved = false;
  rtDownX = rtCurX = doc.x;
  rtDownY = rtCurY = doc.y;
  rtDownViewX = view.x;
  rtDownViewY = view.y;
  rtDownFlags = flags & kRasterFlagMask;
}

// Drops the gesture and any open polygon. The hover point stays, so the brush outline and the
// cursor still know where the pointer is.
void RasterGestureRecord::reset() {
  rtGesture = kRasterNoGesture;
  rtActive = false;
  rtMoved = false;
  rtSwallowUp = false;
  rtPolyOpen = false;
  rtLasso.clear();
}

// Both keys are tested first, since otherwise Shift would win and 3 could not be reached. No
// modifier gives 0, the mode in which the new selection replaces the old one.
std::int64_t raster_combine_mode(std::uint64_t flags) {
  const bool shift = (flags & kRasterShift) != 0;
  const bool option = (flags & kRasterOption) != 0;
  if (shift && option) return 3;
  if (shift) return 1;
  if (option) return 2;
  return 0;
}

// A modifier held at the press already chose the combine mode, so it shapes the box only when it
// was pressed later. Press (10, 10), pointer (40, 20): a later Shift gives 30 by 30 from (10, 10),
// and Option on top of it gives 60 by 60 from (-20, -20). With no vertical movement Shift opens
// the square downwards, as copysign takes zero as positive.
WexoDivuzRect raster_marquee_rect(const RasterGestureRecord& record, std::uint64_t flags) {
  double dx = record.rtCurX - record.rtDownX;
  double dy = record.rtCurY - record.rtDownY;
  if ((flags & kRasterShift) != 0 && (record.rtDownFlags & kRasterShift) == 0) {
    const double side = std::max(std::abs(dx), std::abs(dy));
    dx = std::copysign(side, dx);
    dy = std::copysign(side, dy);
  }
  double x0 = record.rtDownX;
  double y0 = record.rtDownY;
  if ((flags & kRasterOption) != 0 && (record.rtDownFlags & kRasterOption) == 0) {
    x0 -= dx;
    y0 -= dy;
  }
  const double x1 = record.rtDownX + dx;
  const double y1 = record.rtDownY + dy;
  return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

bool raster_is_paint_tool(std::string_view tool) {
  return std::find(kPaintToolIds.begin(), kPaintToolIds.end(), tool) != kPaintToolIds.end();
}

// The white arrow moves layers as long as no path points are selected with it. The scale cage and
// the cursor both depend on this answer.
bool RasterToolDispatch::arrowActsAsMove(std::string_view tool) const {
  return tool == "directselect" && !canvas_.rasterHasVectorSelection();
}

bool raster_is_selection_tool(std::string_view tool) {
  return tool == "marqueerect" || tool == "marqueeellipse" || tool == "lasso" || tool == "lassopoly" ||
         tool == "wand";
}

bool raster_dispatch_takes_tool(std::string_view tool) {
  return tool == "movelayer" || tool == "directselect" || raster_is_selection_tool(tool) || raster_is_paint_tool(tool) ||
         tool == "bqbucket" || tool == "bqcrop" || tool == "eyedropper" || tool == "straighten" ||
         tool == "bqgradient" || tool == "bqline" || raster_is_shape_tool(tool);
}

RasterToolDispatch::RasterToolDispatch(RasterToolCanvas& canvas)
    : canvas_(canvas),
      move_(std::make_unique<RasterMoveGesture>(canvas)),
      paint_(std::make_unique<RasterPaintStroke>(canvas)),
      freeTransform_(std::make_unique<RasterFreeTransform>(canvas)),
      cage_(std::make_unique<RasterScaleCage>(canvas)),
      bucket_(std::make_unique<RasterBucketTool>(canvas)),
      gradient_(std::make_unique<RasterGradientTool>(canvas)),
      line_(std::make_unique<RasterLineTool>(canvas)),
      shape_(std::make_unique<RasterShapeTool>(canvas)),
      crop_(std::make_unique<RasterCropTool>(canvas)),
      straighten_(std::make_unique<RasterStraightenTool>(canvas)),
      eyedropper_(std::make_unique<RasterEyedropperTool>(canvas)),
      anchors_(std::make_unique<RasterShapeAnchors>(canvas)) {}

bool RasterToolDispatch::cropViewRotation(cairo_matrix_t* out) const { return crop_->viewRotation(out); }

// Defined here, where the included headers make the tool types complete; the unique_ptr members
// need that to delete them.
RasterToolDispatch::~RasterToolDispatch() = default;

// True means the press was taken here, false leaves it to the caller. The order of the tests is
// the priority: an open free transform comes before a point pick, then paths under Command, the
// shape layer's path, the scale cage, and last the tool itself. Moving a block changes which one
// wins where they overlap on the canvas.
bool RasterToolDispatch::press(const RasterPointer& event) {
  if (canvas_.rasterDocument() == nullptr) return false;
  const std::string& tool = canvas_.rasterToolId();
  const std::uint64_t flags = event.flags & kRasterFlagMask;
  flags_ = flags;
  record_.rtPathPressBorrowed = false;
  if (tool == "path" || tool == "addanchor" || tool == "delanchor" || tool == "convertanchor") return false;
  if (tool == "directselect" && event.command()) return false;
  // Text is typed through the Type tools of the edited scene.
  if (tool == "text" || tool == "textparagraph" || tool == "textparagraphskia" || tool == "textpath" ||
      tool == "textpencil") {
    return false;
  }
  // While a free transform is open it takes the press whatever raster tool is chosen. If it deals
  // with the press completely the release is swallowed, otherwise a drag begins.
  if (freeTransform_->active()) {
    if (freeTransform_->press(event)) record_.rtSwallowUp = true;
    else record_.begin(kRasterFreeTransform, event.world, event.view, flags);
    return true;
  }
  if (pointPick_) {
    // A copy: the handler may remove itself.
    const PointPickHandler handler = pointPick_;
    record_.rtSwallowUp = true;
    // Floor gives the pixel that holds the point: 12.7 becomes 12 and -0.3 becomes -1, where a
    // plain cast would give 0.
    handler(static_cast<std::int64_t>(std::floor(event.world.x)), static_cast<std::int64_t>(std::floor(event.world.y)),
            flags);
    return true;
  }
  // Command on a path of the document makes the selection from it.
  if (event.command()) {
    // No lookup set, or no path under the point, gives an empty id. The press then goes on, so
    // that Command can still turn a selection tool into the move tool further down.
    const std::string pathId = pathIdAt_ ? pathIdAt_(event.world) : std::string();
    if (!pathId.empty()) {
      record_.rtSwallowUp = true;
      if (const std::shared_ptr<RasterSession> model = canvas_.rasterModel()) {
        std::string error;
        if (!model->pathsJob().pathToSelection(pathId, raster_combine_mode(flags), 0, true, &error)) {
          canvas_.rasterReportFailure("Make Selection", error);
        }
        canvas_.rasterUpdateAnts();
        canvas_.rasterRenderNow();
      }
      return true;
    }
  }
  const bool directSelect = tool == "directselect";
  // The arrows on the active shape layer: its path's grips are path
  // editing's, a press off its path draws the anchor marquee.
  if ((tool == "movelayer" || directSelect) && !event.command()) {
    const std::int64_t answer = canvas_.rasterShapeLayerArrowPress(event.view, event.world, directSelect);
    if (answer == 1) {
      // Notes that the press on a path grip came from the move tool and not from the white arrow,
      // before it is left to path editing.
      record_.rtPathPressBorrowed = !directSelect;
      return false;
    }
    if (answer == 2 && directSelect) return false;
    if (answer == 3) {
      RasterTransformBox box;
      // The cage handles can lie off the path, where the press counts as a miss. They are tested
      // before the marquee begins, or the marquee would take their presses.
      if (!scaleCurrentBox(&box) || cage_->handleAtView(box, event.view) < 0) {
        record_.begin(kRasterShapeAnchorMarquee, event.world, event.view, flags);
        return true;
      }
    }
    // Reached by the move tool when it hits the shape's path, or misses it but lands on a cage
    // handle. It goes on to move or scale the layer, so the path selection is given up first.
    if (answer > 1 && !directSelect) canvas_.rasterDropPathSelection();
  }
  // The white arrow edits a path under the press, and moves otherwise.
  if (directSelect && canvas_.rasterPathsClaimDirectSelectPress(event.view, event.world)) return false;
  // Either arrow's double click on a type layer reopens its text.
  if ((tool == "movelayer" || directSelect) && event.clicks == 2 && canvas_.rasterEditTypeLayerAt(event.world)) {
    // The record goes idle and the release is swallowed, so the double click does not also start
    // moving the layer.
    record_.rtActive = false;
    record_.rtGesture = kRasterNoGesture;
    record_.rtSwallowUp = true;
    return true;
  }
  if (tool == "movelayer" || directSelect) {
    RasterTransformBox box;
    // Without a cage to show the handle is -1 and the press falls through to the move. Handles
    // come first because they would otherwise just drag the layer.
    const std::int32_t handle = scaleCurrentBox(&box) ? cage_->handleAtView(box, event.view) : -1;
    if (handle >= 0) {
      cage_->begin(handle, box);
      record_.begin(kRasterScaleHandle, event.world, event.view, flags);
      return true;
    }
  }
  // Command turns a selection tool into the move tool for one press.
  if (tool == "movelayer" || directSelect || (event.command() && raster_is_selection_tool(tool))) {
    // A move that cannot start still counts as taken. Its release is swallowed and the drags
    // between find no active gesture.
    if (move_->begin(event.world, flags)) record_.begin(kRasterMove, event.world, event.view, flags);
    else record_.rtSwallowUp = true;
    return true;
  }
  // The snapped point is used by the two marquees; the lassos and the wand work from the raw
  // point.
  if (raster_is_selection_tool(tool)) return pressSelection(tool, event, canvas_.rasterSnap(event.world, flags));
  if (raster_is_paint_tool(tool)) {
    // Same rule as for the move: a stroke that is refused leaves no gesture behind, but its
    // release is still consumed.
    if (paint_->begin(tool, event)) record_.begin(kRasterPaint, event.world, event.view, flags);
    else record_.rtSwallowUp = true;
    return true;
  }
  if (tool == "bqbucket") {
    record_.rtSwallowUp = true;
    bucket_->fillAt(event.world);
    return true;
  }
  if (tool == "bqcrop") {
    // An armed crop may use up the press by itself. If it does not, a grab index of zero or more
    // means one of its handles was taken, and a negative one starts a new box.
    if (crop_->armed() && crop_->press(event)) {
      record_.rtSwallowUp = true;
    } else {
      // A handle follows the pointer; a new box starts on a guide.
      const bool handle = crop_->armed() && crop_->grab() >= 0;
      record_.begin(kRasterCrop, handle ? event.world : canvas_.rasterSnap(event.world, flags), event.view, flags);
    }
    return true;
  }
  // The tools handled above return before this line and leave an armed crop as it is; a press that
  // gets here with another tool drops the box.
  if (crop_->armed()) crop_->disarm();
  if (tool == "eyedropper") {
    record_.rtSwallowUp = true;
    eyedropper_->pickAt(event.world, event.option());
    return true;
  }
  if (tool == "straighten") {
    record_.begin(kRasterStraighten, event.world, event.view, flags);
    return true;
  }
  if (tool == "bqgradient" || tool == "bqline" || raster_is_shape_tool(tool)) {
    // The start point is snapped here and the moving end in drag, so both ends of a line or box
    // can sit on a guide.
    const std::int32_t code = tool == "bqgradient" ? kRasterGradient : tool == "bqline" ? kRasterLine : kRasterShape;
    record_.begin(code, canvas_.rasterSnap(event.world, flags), event.view, flags);
    return true;
  }
  return false;
}

// The caller has checked that this is a selection tool, so what is left after the marquees and
// lassos is the wand.
bool RasterToolDispatch::pressSelection(const std::string& tool, const RasterPointer& event, WexoPoint snapped) {
  const std::uint64_t flags = event.flags & kRasterFlagMask;
  if (tool == "marqueerect" || tool == "marqueeellipse") {
    record_.begin(tool == "marqueerect" ? kRasterMarqueeRect : kRasterMarqueeEllipse, snapped, event.view, flags);
    canvas_.rasterUpdateAnts();
    return true;
  }
  if (tool == "lasso") {
    record_.begin(kRasterLasso, event.world, event.view, flags);
    // Assigning a single point also throws away whatever an earlier lasso left in the list.
    record_.rtLasso.assign(1, {static_cast<float>(event.world.x), static_cast<float>(event.world.y)});
    canvas_.rasterUpdateAnts();
    return true;
  }
  if (tool == "lassopoly") {
    pressPolygon(event);
    return true;
  }
  pressWand(event);
  return true;
}

// Each click adds a vertex and the outline stays open between clicks, marked by its own flag and
// not by an active gesture. The first click alone stores the modifiers, so holding Shift at a
// later vertex does not change how the result is combined.
void RasterToolDispatch::pressPolygon(const RasterPointer& event) {
  const RasterGestureRecord::Point point{static_cast<float>(event.world.x), static_cast<float>(event.world.y)};
  if (!record_.rtPolyOpen) {
    record_.rtPolyOpen = true;
    record_.rtLasso.assign(1, point);
    record_.rtDownFlags = event.flags & kRasterFlagMask;
    record_.rtCurX = event.world.x;
    record_.rtCurY = event.world.y;
    canvas_.rasterUpdateAnts();
    canvas_.rasterPresentFromCache();
    return;
  }
  // A double click closes without adding its point, as the first click of the pair was already
  // handled as a press of its own.
  bool close = event.clicks >= 2;
  // With three vertices or more a click near the first one closes too. The distance is measured in
  // the view: an offset of 3 and 4 points is 5 and closes, one of 5 and 5 is about 7 and adds a
  // vertex.
  if (!close && record_.rtLasso.size() >= 3) {
    const WexoPoint first = canvas_.rasterViewFromDoc({record_.rtLasso.front().x, record_.rtLasso.front().y});
    close = std::hypot(event.view.x - first.x, event.view.y - first.y) <= kPolygonCloseViewPoints;
  }
  if (close) {
    record_.rtSwallowUp = true;
    closePolygon();
    return;
  }
  record_.rtLasso.push_back(point);
  record_.rtCurX = event.world.x;
  record_.rtCurY = event.world.y;
  canvas_.rasterPresentFromCache();
}

// Does nothing when no polygon is open. The points are cleared after the commit, which reads them,
// and a polygon with fewer than three is treated there like a plain click.
void RasterToolDispatch::closePolygon() {
  if (!record_.rtPolyOpen) return;
  record_.rtPolyOpen = false;
  commitLasso();
  record_.rtLasso.clear();
  canvas_.rasterUpdateAnts();
  canvas_.rasterRenderNow();
}

void RasterToolDispatch::pressWand(const RasterPointer& event) {
  // Set before the early returns, so the release is consumed even when the wand selects nothing.
  record_.rtSwallowUp = true;
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (!model || document == nullptr) return;
  const double fx = std::floor(event.world.x);
  const double fy = std::floor(event.world.y);
  // Tested on whole pixels: in a document 100 wide, 99.9 is column 99 and is accepted, while 100.0
  // is outside and beeps.
  if (fx < 0 || fy < 0 || fx >= document->width || fy >= document->height) {
    canvas_.rasterBeep();
    return;
  }
  const platform::UserDefaults& settings = tool_settings();
  // The cast drops the fraction, so a stored 32.9 works as 32.
  const auto tolerance = static_cast<std::int64_t>(settings.get_double("bq.tool.wand.tolerance", 32));
  std::string error;
  if (!model->selection().selectWandAt(static_cast<std::int64_t>(fx), static_cast<std::int64_t>(fy), tolerance,
                                       settings.get_bool("bq.tool.wand.contiguous", true),
                                       raster_combine_mode(event.flags), settings.get_bool("bq.tool.wand.antialias", true),
                                       &error)) {
    canvas_.rasterReportFailure("Magic Wand", error);
  }
  canvas_.rasterUpdateAnts();
  canvas_.rasterRenderNow();
}

// Updates the current point, then passes the drag to the tool of the gesture. False when no
// gesture is active, as after a swallowed press or while a polygon is open.
bool RasterToolDispatch::drag(const RasterPointer& event) {
  if (!record_.rtActive) return false;
  const std::uint64_t flags = event.flags & kRasterFlagMask;
  const std::int32_t code = record_.rtGesture;
  // The tools that draw a box or a line follow guides and page edges; the
  // others follow the pointer.
  const bool snaps = code == kRasterMarqueeRect || code == kRasterMarqueeEllipse || code == kRasterGradient ||
                     code == kRasterLine || code == kRasterShape || (code == kRasterCrop && crop_->grab() < 0);
  const WexoPoint at = snaps ? canvas_.rasterSnap(event.world, flags) : event.world;
  record_.rtCurX = at.x;
  record_.rtCurY = at.y;
  // Once set this stays set, so a drag that comes back to its start is still a drag. It is
  // measured in the view because a snapped document point can stand still while the pointer moves.
  if (!record_.rtMoved &&
      std::hypot(event.view.x - record_.rtDownViewX, event.view.y - record_.rtDownViewY) > kDeadZoneViewPoints) {
    record_.rtMoved = true;
  }
  switch (code) {
    case kRasterMarqueeRect:
    case kRasterMarqueeEllipse:
      canvas_.rasterPresentFromCache();
      return true;
    case kRasterLasso: {
      const RasterGestureRecord::Point point{static_cast<float>(at.x), static_cast<float>(at.y)};
      // A point equal to the last one is skipped, so resting the pointer does not pile up copies.
      if (record_.rtLasso.empty() || !(record_.rtLasso.back() == point)) record_.rtLasso.push_back(point);
      canvas_.rasterPresentFromCache();
      return true;
    }
    case kRasterMove:
      // The offset is the whole way from the press and not the step since the last event. That
      // lets a modifier change repeat the same call without moving anything further.
      if (record_.rtMoved) move_->dragBy(at.x - record_.rtDownX, at.y - record_.rtDownY, flags);
      return true;
    case kRasterPaint:
      // Paint strokes and free transforms get their drags at once, without waiting for the dead
      // zone; moves and cage handles wait for it.
      paint_->strokeTo(event);
      return true;
    case kRasterFreeTransform:
      freeTransform_->dragTo(event);
      return true;
    case kRasterScaleHandle:
      if (record_.rtMoved) cage_->dragTo(at, flags);
      return true;
    case kRasterCrop:
      flags_ = flags;
      if (crop_->grab() >= 0) {
        if (record_.rtMoved) crop_->dragTo(at, event.view, flags);
      }
      canvas_.rasterPresentFromCache();
      return true;
    case kRasterShapeAnchorMarquee:
      canvas_.rasterPresentFromCache();
      return true;
    case kRasterGradient:
    case kRasterLine:
    case kRasterShape:
    case kRasterStraighten:
      // Kept because the overlay shapes the line or outline by these modifiers when it draws the
      // next frame.
      flags_ = flags;
      if (record_.rtMoved) canvas_.rasterPresentFromCache();
      return true;
    default:
      return false;
  }
}

// Ends the gesture and writes its result. The swallow flag is looked at first, since a press that
// finished its work may have left no gesture to end.
bool RasterToolDispatch::release(const RasterPointer& event) {
  if (record_.rtSwallowUp) {
    record_.rtSwallowUp = false;
    return true;
  }
  if (!record_.rtActive) return false;
  const std::int32_t code = record_.rtGesture;
  // The record goes idle before the tool commits, so code that asks during the commit finds no
  // drag under way. The points and the moved flag stay, as the commits below still need them.
  record_.rtActive = false;
  record_.rtGesture = kRasterNoGesture;
  record_.rtHoverX = event.world.x;
  record_.rtHoverY = event.world.y;
  record_.rtHoverValid = true;
  switch (code) {
    case kRasterMarqueeRect:
    case kRasterMarqueeEllipse:
      releaseMarquee(code, event.flags & kRasterFlagMask);
      break;
    case kRasterLasso:
      // A click can have picked up a few points inside the dead zone. Clearing them makes the
      // commit treat it as a click, which without Shift or Option deselects.
      if (!record_.rtMoved) record_.rtLasso.clear();
      commitLasso();
      record_.rtLasso.clear();
      break;
    case kRasterMove:
      move_->commit();
      break;
    case kRasterPaint:
      paint_->finish(true);
      break;
    case kRasterFreeTransform:
      freeTransform_->release();
      break;
    case kRasterScaleHandle:
      cage_->finish(record_.rtMoved);
      break;
    // A click without movement draws nothing.
    case kRasterGradient:
      if (record_.rtMoved) gradient_->commit(record_, event.flags & kRasterFlagMask);
      break;
    case kRasterLine:
      if (record_.rtMoved) line_->commit(record_, event.flags & kRasterFlagMask);
      break;
    case kRasterShape:
      if (record_.rtMoved) shape_->commit(record_, event.flags & kRasterFlagMask);
      break;
    case kRasterCrop:
      if (crop_->grab() >= 0) crop_->releaseHandle(record_.rtMoved);
      else crop_->releaseNew(record_, event.flags & kRasterFlagMask);
      break;
    case kRasterStraighten:
      // Straighten takes its end from the release itself; the gradient, line and shape commits use
      // the point of the last drag, which was snapped.
      record_.rtCurX = event.world.x;
      record_.rtCurY = event.world.y;
      if (record_.rtMoved) straighten_->commit(record_);
      break;
    case kRasterShapeAnchorMarquee: {
      // Shift counts whether it was held at the press or at the release. With it, a click that did
      // not move keeps the selected anchors; without it the path selection is dropped.
      const bool additive = ((record_.rtDownFlags | event.flags) & kRasterShift) != 0;
      if (record_.rtMoved) {
        canvas_.rasterSelectShapeAnchors({record_.rtDownX, record_.rtDownY, record_.rtCurX, record_.rtCurY}, additive);
      } else if (!additive) {
        canvas_.rasterDropPathSelection();
      }
      break;
    }
    default:
      break;
  }
  canvas_.rasterUpdateAnts();
  canvas_.rasterRenderNow();
  return true;
}

// A drag makes a selection from its box, a click without movement deselects. Without a session
// nothing happens.
void RasterToolDispatch::releaseMarquee(std::int32_t code, std::uint64_t flags) {
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  if (!model) return;
  std::string error;
  if (record_.rtMoved) {
    const WexoDivuzRect rect = raster_marquee_rect(record_, flags);
    // A box thinner than half a pixel changes nothing: a drag straight along one axis neither
    // selects nor deselects.
    if (rect.width < 0.5 || rect.height < 0.5) return;
    const platform::UserDefaults& settings = tool_settings();
    const double feather = settings.get_double("bq.tool.marquee.feather", 0);
    const bool antiAlias = settings.get_bool("bq.tool.marquee.antialias", true);
    // How the selection combines comes from the press, while the shape of the box above used the
    // modifiers of the release. Shift pressed during the drag therefore squares the box and does
    // not add.
    const std::int64_t combine = raster_combine_mode(record_.rtDownFlags);
    const bool ok = code == kRasterMarqueeRect
                        ? model->selection().selectRect(rect, combine, feather, antiAlias, &error)
                        : model->selection().selectEllipse(rect, combine, feather, antiAlias, &error);
    if (!ok) canvas_.rasterReportFailure(code == kRasterMarqueeRect ? "Rectangular Marquee" : "Elliptical Marquee", error);
    return;
  }
  // Shift or Option at the press means the user wants to build on the selection, so a click then
  // leaves it alone. Asking for a selection first avoids a call with nothing to drop.
  if ((record_.rtDownFlags & (kRasterShift | kRasterOption)) == 0 && model->selection().hasSelection() &&
      !model->selection().deselect(&error)) {
    canvas_.rasterReportFailure("Deselect", error);
  }
}

// Shared by the freehand and the polygon lasso. Both keep their points in the record and clear
// them after this returns.
void RasterToolDispatch::commitLasso() {
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  if (!model) return;
  std::string error;
  // Fewer than three points enclose no area. This is the road a plain click takes to deselect,
  // under the same modifier rule as the marquee.
  if (record_.rtLasso.size() < 3) {
    if ((record_.rtDownFlags & (kRasterShift | kRasterOption)) == 0 && model->selection().hasSelection() &&
        !model->selection().deselect(&error)) {
      canvas_.rasterReportFailure("Deselect", error);
    }
    return;
  }
  std::vector<WexoPoint> points;
  points.reserve(record_.rtLasso.size());
  for (const RasterGestureRecord::Point& p : record_.rtLasso) points.push_back({p.x, p.y});
  const platform::UserDefaults& settings = tool_settings();
  if (!model->selection().selectLassoPoints(points, raster_combine_mode(record_.rtDownFlags),
                                            settings.get_double("bq.tool.lasso.feather", 0),
                                            settings.get_bool("bq.tool.lasso.antialias", true), &error)) {
    canvas_.rasterReportFailure("Lasso", error);
  }
}

// Remembers the pointer for the cursor and the brush outline. With a polygon open it also moves
// the loose end of the outline; otherwise no frame is asked for.
void RasterToolDispatch::hover(const RasterPointer& event) {
  record_.rtHoverX = event.world.x;
  record_.rtHoverY = event.world.y;
  record_.rtHoverValid = true;
  if (showsBrushOutline()) {
    canvas_.rasterPresentFromCache();
  } else if (record_.rtPolyOpen) {
    record_.rtCurX = event.world.x;
    record_.rtCurY = event.world.y;
    canvas_.rasterPresentFromCache();
  }
}

void RasterToolDispatch::exited() {
  // While a gesture is active the hover point stays valid, so a stroke that leaves the canvas
  // keeps its brush outline.
  if (!record_.rtHoverValid || record_.rtActive) return;
  record_.rtHoverValid = false;
  if (showsBrushOutline()) canvas_.rasterPresentFromCache();
}

// Lets a key pressed or released with the pointer at rest take effect at once. A move is repeated
// with its present offset, a free transform is told directly, and drawn lines and shapes get a new
// frame that reads the new modifiers.
void RasterToolDispatch::modifiersChanged(std::uint64_t flags) {
  flags_ = flags & kRasterFlagMask;
  if (record_.rtActive && record_.rtGesture == kRasterFreeTransform && record_.rtMoved) {
    freeTransform_->modifiersChanged(flags & kRasterFlagMask);
  }
  if (record_.rtActive && record_.rtGesture == kRasterMove && record_.rtMoved) {
    move_->dragBy(record_.rtCurX - record_.rtDownX, record_.rtCurY - record_.rtDownY, flags & kRasterFlagMask);
  }
  const bool drawsDrag = record_.rtGesture == kRasterGradient || record_.rtGesture == kRasterLine ||
                         record_.rtGesture == kRasterShape;
  if (record_.rtActive && drawsDrag && record_.rtMoved) canvas_.rasterPresentFromCache();
}

bool RasterToolDispatch::cancel() {
  cage_->unseal();
  // An open free transform is cancelled by itself and the call ends there; a crop or a stroke is
  // not touched on this path.
  if (freeTransform_->active()) {
    freeTransform_->cancel();
    record_.reset();
    return true;
  }
  // Read before anything is undone, because the calls below and the reset clear the very states it
  // looks at.
  bool redraw = record_.rtActive || record_.rtPolyOpen || anchors_->pressed();
  anchors_->cancel();
  if (record_.rtActive && record_.rtGesture == kRasterMove) move_->cancel();
  if (record_.rtActive && record_.rtGesture == kRasterScaleHandle) cage_->finish(false);
  // False ends the stroke as abandoned, where a normal release passes true.
  paint_->finish(false);
  const bool cropped = crop_->armed();
  crop_->disarm();
  redraw = redraw || cropped;
  record_.reset();
  if (redraw) {
    canvas_.rasterUpdateAnts();
    canvas_.rasterRenderNow();
  }
  return redraw;
}

// Answers Return by what is open, in order: a free transform is committed, an armed crop is
// carried out, and otherwise a visible scale cage is sealed. False tells the caller that nothing
// here used the key.
bool RasterToolDispatch::sealTransformOnReturn() {
  if (freeTransform_->active()) {
    freeTransform_->commit();
    cage_->seal();
    canvas_.rasterRenderNow();
    return true;
  }
  // Return during a drag is refused, so a crop is not carried out while its box is still being
  // pulled.
  if (record_.rtActive) return false;
  if (crop_->armed()) {
    crop_->commit();
    return true;
  }
  RasterTransformBox box;
  if (!scaleCurrentBox(&box)) return false;
  cage_->seal();
  canvas_.rasterRenderNow();
  return true;
}

// The one test for whether the scale cage exists at this moment. Drawing, hit testing, the cursor
// and Return all go through it, so the cage cannot be grabbed where it is not shown.
bool RasterToolDispatch::scaleCurrentBox(RasterTransformBox* box) const {
  if (canvas_.rasterDocument() == nullptr || canvas_.rasterPlacementLayer() != 0 || freeTransform_->active()) return false;
  const bool scaling = record_.rtActive && record_.rtGesture == kRasterScaleHandle;
  // A handle drag under way keeps its cage even if the option is switched off meanwhile; the
  // option counts again after the release.
  if (!scaling && !tool_settings().get_bool(kShowTransformControls, false)) return false;
  const std::string& tool = canvas_.rasterToolId();
  const bool moveTool = tool == "movelayer" && !canvas_.rasterHasVectorSelection();
  if (!moveTool && !arrowActsAsMove(tool)) return false;
  if (scaling) {
    *box = cage_->box();
    return true;
  }
  // Any gesture but a move hides the idle cage. During a move it stays and can follow the layer by
  // the offset worked out below.
  if (record_.rtActive && record_.rtGesture != kRasterMove) return false;
  double dx = 0, dy = 0;
  // The compositor shows a moved layer or its copy at the offset; the
  // selected pixels moved out of a layer leave the layer's cage in place.
  if (record_.rtActive &&
      (move_->kind() == RasterMoveGesture::Kind::layer || move_->kind() == RasterMoveGesture::Kind::duplicate)) {
    dx = move_->offsetX();
    dy = move_->offsetY();
  }
  return cage_->idleBox(box, dx, dy);
}

std::string RasterToolDispatch::cursor() const {
  if (canvas_.rasterDocument() == nullptr) return "";
  RasterCursorState state;
  // The hover point is kept in document pixels and mapped again here, so the handle tests stay
  // right after the view scrolls or zooms.
  const WexoPoint view = canvas_.rasterViewFromDoc({record_.rtHoverX, record_.rtHoverY});
  if (freeTransform_->active()) {
    state.freeTransform = true;
    // A handle being dragged wins over the one under the pointer, which can slip off it during the
    // drag.
    state.freeTransformHandle = freeTransform_->grab() >= 0 ? freeTransform_->grab() : freeTransform_->handleAtView(view);
  }
  // Moves and cage drags are passed on by their code, any other active gesture as -1.
  if (record_.rtActive) state.gesture = record_.rtGesture == kRasterScaleHandle || record_.rtGesture == kRasterMove
                                            ? record_.rtGesture
                                            : -1;
  if (state.gesture == kRasterScaleHandle) {
    state.scaleHandle = cage_->handle();
  } else if (!record_.rtActive && record_.rtHoverValid) {
    RasterTransformBox box;
    if (scaleCurrentBox(&box)) state.scaleHandle = cage_->handleAtView(box, view);
  }
  state.arrowMoves = arrowActsAsMove(canvas_.rasterToolId());
  state.pointPick = pointPick_ && canvas_.rasterPlacementLayer() == 0;
  if (crop_->armed()) {
    // During a drag the grabbed handle decides, otherwise the one under the pointer. An old hover
    // point does not count once the pointer has left.
    state.cropTurn = record_.rtActive ? record_.rtGesture == kRasterCrop && crop_->grab() == kFTRotate
                                      : record_.rtHoverValid && crop_->handleAtView(view) == kFTRotate;
  }
  return raster_cursor_name(canvas_.rasterToolId(), flags_, state);
}

// Names the gestures for which the overlay keeps moving. The polygon is tested apart since it is
// open between clicks without an active gesture.
bool RasterToolDispatch::overlayAnimates() const {
  return record_.rtPolyOpen || (record_.rtActive && (record_.rtGesture == kRasterMarqueeRect ||
                                                     record_.rtGesture == kRasterMarqueeEllipse ||
                                                     record_.rtGesture == kRasterLasso ||
                                                     record_.rtGesture == kRasterGradient ||
                                                     record_.rtGesture == kRasterLine ||
                                                     record_.rtGesture == kRasterShape ||
                                                     record_.rtGesture == kRasterShapeAnchorMarquee));
}

// Draws what belongs over the picture at this moment. Free transform, cage and crop can appear
// beside a gesture; after them each kind of drag draws its own feedback and returns, and with no
// such drag the brush outline is left.
void RasterToolDispatch::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera, double b, double phase) const {
  freeTransform_->drawOverlay(cr, camera, b);
  RasterTransformBox cage;
  if (scaleCurrentBox(&cage)) cage_->drawBox(cr, camera, b, cage);
  if (record_.rtActive && record_.rtGesture == kRasterMove) {
    move_->drawOverlay(cr, camera);
    return;
  }
  const bool marquee =
      record_.rtActive && (record_.rtGesture == kRasterMarqueeRect || record_.rtGesture == kRasterMarqueeEllipse);
  const bool lasso = (record_.rtActive && record_.rtGesture == kRasterLasso) || record_.rtPolyOpen;
  crop_->drawOverlay(cr, camera, b, record_, flags_, phase);
  if (record_.rtActive && (record_.rtGesture == kRasterGradient || record_.rtGesture == kRasterLine ||
                           record_.rtGesture == kRasterStraighten)) {
    drawDragLine(cr, camera, b, phase);
    return;
  }
  if (record_.rtActive && record_.rtGesture == kRasterShape) {
    drawShapeOutline(cr, camera, b, phase);
    return;
  }
  if (record_.rtActive && record_.rtGesture == kRasterShapeAnchorMarquee) {
    drawAnchorMarquee(cr, camera, b, phase);
    return;
  }
  if (!marquee && !lasso) {
    if (record_.rtActive && record_.rtGesture == kRasterPaint) paint_->drawCoverage(cr, camera);
    drawBrushOutline(cr, camera, b);
    return;
  }
  cairo_save(cr);
  cairo_new_path(cr);
  if (marquee) {
    if (!record_.rtMoved) {
      // Balances the save above before leaving; cairo reports an error state when saves and
      // restores do not pair up on later use.
      cairo_restore(cr);
      return;
    }
    const WexoDivuzRect r = raster_marquee_rect(record_, record_.rtDownFlags);
    // The two edges are rounded separately, not the width: from 10.4 with a width of 5.3 the edges
    // are 10 and 16.
    double x0 = std::round(r.x), y0 = std::round(r.y), x1 = std::round(r.x + r.width), y1 = std::round(r.y + r.height);
    cairo_matrix_transform_point(&camera, &x0, &y0);
    cairo_matrix_transform_point(&camera, &x1, &y1);
    // The ellipse is a unit circle under a scaled matrix. An empty side would make that matrix
    // singular, which cairo refuses, so such a box is drawn as a rectangle. The inner restore
    // comes before the stroke, so the line width is not stretched; the path itself survives a
    // restore.
    if (record_.rtGesture == kRasterMarqueeEllipse && x1 > x0 && y1 > y0) {
      cairo_save(cr);
      cairo_translate(cr, (x0 + x1) / 2, (y0 + y1) / 2);
      cairo_scale(cr, (x1 - x0) / 2, (y1 - y0) / 2);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
    } else {
      cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    }
  } else {
    bool first = true;
    for (const RasterGestureRecord::Point& p : record_.rtLasso) {
      double x = p.x, y = p.y;
      cairo_matrix_transform_point(&camera, &x, &y);
      if (first) cairo_move_to(cr, x, y);
      else cairo_line_to(cr, x, y);
      first = false;
    }
    // Adds the loose line from the last vertex to the pointer; the point comes from hover and is
    // not a vertex yet.
    if (record_.rtPolyOpen) {
      double x = record_.rtCurX, y = record_.rtCurY;
      cairo_matrix_transform_point(&camera, &x, &y);
      cairo_line_to(cr, x, y);
    }
  }
  raster_stroke_ants(cr, b, phase);
  // Marks the first vertex, the spot where a click closes the polygon.
  if (record_.rtPolyOpen && !record_.rtLasso.empty()) {
    double x = record_.rtLasso.front().x, y = record_.rtLasso.front().y;
    cairo_matrix_transform_point(&camera, &x, &y);
    raster_draw_marker(cr, {x, y}, b);
  }
  cairo_restore(cr);
}

void RasterToolDispatch::drawDragLine(cairo_t* cr, const cairo_matrix_t& camera, double b, double phase) const {
  if (!record_.rtMoved) return;
  // Straighten shows the line exactly as drawn, since its angle is the input. Gradient and line
  // pass their end through the constraint for the modifiers held now.
  const WexoPoint end = record_.rtGesture == kRasterStraighten ? WexoPoint{record_.rtCurX, record_.rtCurY}
                                                                 : raster_constrained_end(record_, flags_);
  double x0 = record_.rtDownX, y0 = record_.rtDownY, x1 = end.x, y1 = end.y;
  cairo_matrix_transform_point(&camera, &x0, &y0);
  cairo_matrix_transform_point(&camera, &x1, &y1);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  raster_stroke_ants(cr, b, phase);
  raster_draw_marker(cr, {x0, y0}, b);
  cairo_restore(cr);
}

void RasterToolDispatch::drawShapeOutline(cairo_t* cr, const cairo_matrix_t& camera, double b, double phase) const {
  if (!record_.rtMoved) return;
  const platform::UserDefaults& settings = tool_settings();
  // Same outline function, box function and settings as the commit, so the preview agrees with the
  // shape. The fallback values 10 and 5 must be kept equal in both places.
  const std::vector<RasterShapeSegment> outline =
      raster_shape_outline(canvas_.rasterToolId(), raster_shape_box(record_, flags_),
                           settings.get_double("bq.tool.shape.radius", 10), settings.get_double("bq.tool.shape.sides", 5));
  cairo_save(cr);
  cairo_new_path(cr);
  for (const RasterShapeSegment& segment : outline) {
    double p[3][2];
    // All three points are mapped whatever the command; the switch reads just those that the
    // command uses.
    for (int i = 0; i < 3; ++i) {
      p[i][0] = segment.points[i].x;
      p[i][1] = segment.points[i].y;
      cairo_matrix_transform_point(&camera, &p[i][0], &p[i][1]);
    }
    switch (segment.command) {
      case 'M': cairo_move_to(cr, p[0][0], p[0][1]); break;
      case 'L': cairo_line_to(cr, p[0][0], p[0][1]); break;
      case 'C': cairo_curve_to(cr, p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1]); break;
      default: cairo_close_path(cr); break;
    }
  }
  raster_stroke_ants(cr, b, phase);
  cairo_restore(cr);
}

void RasterToolDispatch::drawAnchorMarquee(cairo_t* cr, const cairo_matrix_t& camera, double b, double phase) const {
  if (!record_.rtMoved) return;
  double x0 = record_.rtDownX, y0 = record_.rtDownY, x1 = record_.rtCurX, y1 = record_.rtCurY;
  cairo_matrix_transform_point(&camera, &x0, &y0);
  cairo_matrix_transform_point(&camera, &x1, &y1);
  cairo_save(cr);
  cairo_new_path(cr);
  // The press point can be any corner, so the smaller coordinates and absolute sizes give an
  // upright rectangle.
  cairo_rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
  raster_stroke_ants(cr, b, phase);
  cairo_restore(cr);
}

// True while a gesture under way would replace the current selection when it ends. A marquee
// counts once it has moved, a lasso from its second point and a polygon from its first; Shift or
// Option at the press rules it out.
bool RasterToolDispatch::replacesSelection() const {
  const bool plain = (record_.rtDownFlags & (kRasterShift | kRasterOption)) == 0;
  if (!plain) return false;
  if (record_.rtPolyOpen) return !record_.rtLasso.empty();
  if (!record_.rtActive) return false;
  if (record_.rtGesture == kRasterMarqueeRect || record_.rtGesture == kRasterMarqueeEllipse) return record_.rtMoved;
  return record_.rtGesture == kRasterLasso && record_.rtLasso.size() > 1;
}

bool RasterToolDispatch::showsBrushOutline() const {
  const std::string& tool = canvas_.rasterToolId();
  return raster_is_paint_tool(tool) && tool != "bqpencil";
}

void RasterToolDispatch::drawBrushOutline(cairo_t* cr, const cairo_matrix_t& camera, double b) const {
  if (!record_.rtHoverValid || !showsBrushOutline()) return;
  // Other gestures hide the brush outline. During a stroke it follows the drag point, otherwise
  // the hover point.
  if (record_.rtActive && record_.rtGesture != kRasterPaint) return;
  const std::string& tool = canvas_.rasterToolId();
  const bool painting = record_.rtActive && record_.rtGesture == kRasterPaint;
  // Stamp and heal set their source while Option is held.
  if (!painting && (tool == "bqstamp" || tool == "bqheal") && (flags_ & kRasterOption) != 0) return;
  const double x = painting ? record_.rtCurX : record_.rtHoverX;
  const double y = painting ? record_.rtCurY : record_.rtHoverY;
  const platform::UserDefaults& settings = tool_settings();
  cairo_save(cr);
  cairo_new_path(cr);
  // The path is built in document pixels so that its size follows the zoom. The restore drops this
  // matrix but keeps the path, and the outline is then stroked in device pixels with an even
  // width.
  cairo_transform(cr, &camera);
  if (tool == "bqeraser" && settings.get_string("bq.tool.eraser.mode", "brush") == "block") {
    // The block eraser covers whole pixels: with the pointer at 20.7 the square runs from 12 to
    // 28.
    cairo_rectangle(cr, std::floor(x) - 8, std::floor(y) - 8, 16, 16);
  } else {
    // Keeps the circle drawable for any finite setting: a stored 500 is shown as 300 and a stored
    // 0 as 1.
    const double diameter = std::clamp(settings.get_double("bq.tool.brush.diameter", 13), 1.0, 300.0);
    cairo_arc(cr, x, y, diameter / 2, 0, 2 * M_PI);
  }
  cairo_restore(cr);
  raster_stroke_outline(cr, b);
}

}  // namespace skiabridge

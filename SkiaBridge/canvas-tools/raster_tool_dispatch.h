#pragma once

// The raster canvas's one gesture state machine: every pointer event of a
// bound raster document is offered here first. A press is matched in a
// fixed order to the tool it belongs to; the drags go to that tool and the
// release commits its gesture through the raster model as one history step.
// The canvas keeps only the current tool's id; each tool type owns its own
// gesture fields. Main thread only.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/values/WexoDivuzRect.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"

namespace skiabridge {

class RasterBucketTool;
class RasterCropTool;
class RasterEyedropperTool;
class RasterFreeTransform;
class RasterGradientTool;
class RasterLineTool;
class RasterShapeTool;
class RasterStraightenTool;
class RasterMoveGesture;
class RasterPaintStroke;
class RasterScaleCage;
class RasterShapeAnchors;
struct RasterTransformBox;

// Gesture codes of the raster tools.
enum RasterGestureCode : std::int32_t {
  kRasterNoGesture = 0,
  kRasterMarqueeRect = 1,
  kRasterMarqueeEllipse = 2,
  kRasterLasso = 3,
  kRasterMove = 5,
  kRasterPaint = 6,
  kRasterGradient = 7,
  kRasterLine = 8,
  kRasterCrop = 9,
  kRasterShape = 10,
  kRasterStraighten = 11,
  kRasterScaleHandle = 13,
  kRasterFreeTransform = 14,
  kRasterShapeAnchorMarquee = 15,
};

// The state every raster gesture shares: where and with which modifiers it
// began, where the pointer is, and the lasso or polygon points.
struct RasterGestureRecord {
  std::int32_t rtGesture = kRasterNoGesture;
  bool rtActive = false;
  bool rtMoved = false;
  double rtDownX = 0, rtDownY = 0;
  double rtCurX = 0, rtCurY = 0;
  double rtDownViewX = 0, rtDownViewY = 0;
  std::uint64_t rtDownFlags = 0;
  bool rtSwallowUp = false;
  struct Point {
    float x = 0;
    float y = 0;
    bool operator==(const Point&) const = default;
  };
  std::vector<Point> rtLasso;
  bool rtPolyOpen = false;
  double rtHoverX = 0, rtHoverY = 0;
  bool rtHoverValid = false;
  // An arrow's press on a grip of a shape layer's path was left to path
  // editing; every press clears it.
  bool rtPathPressBorrowed = false;

  // Begins a gesture at a document and a view point.
  void begin(std::int32_t code, WexoPoint doc, WexoPoint view, std::uint64_t flags);
  void reset();
};

// Replace 0, add 1, subtract 2, intersect 3, from the press's modifiers.
std::int64_t raster_combine_mode(std::uint64_t flags);

// The marquee between the press and the current point: Shift pressed after
// the press squares it, Option pressed after the press spans it from the
// press point as centre; normalised.
WexoDivuzRect raster_marquee_rect(const RasterGestureRecord& record, std::uint64_t flags);

// The tool ids of the brush-type tools.
bool raster_is_paint_tool(std::string_view tool);
bool raster_is_selection_tool(std::string_view tool);
// Whether a press of the tool is a raster gesture of its own (the path and
// type tools, zoom and hand go on to the vector road).
bool raster_dispatch_takes_tool(std::string_view tool);

class RasterToolDispatch {
 public:
  explicit RasterToolDispatch(RasterToolCanvas& canvas);
  ~RasterToolDispatch();
  RasterToolDispatch(const RasterToolDispatch&) = delete;
  RasterToolDispatch& operator=(const RasterToolDispatch&) = delete;

  // While a dialog picks points (the Levels eyedroppers), every press goes
  // to its handler with the document pixel under it and the press flags,
  // and nothing else happens; the owner removes it with an empty handler.
  using PointPickHandler = std::function<void(std::int64_t x, std::int64_t y, std::uint64_t flags)>;
  void setPointPickHandler(PointPickHandler handler) { pointPick_ = std::move(handler); }
  bool hasPointPickHandler() const { return static_cast<bool>(pointPick_); }
  // The "id" of the topmost path of the document under a document point,
  // or ""; a Command press there makes the selection from that path.
  using PathIdAt = std::function<std::string(WexoPoint doc)>;
  void setPathIdAt(PathIdAt lookup) { pathIdAt_ = std::move(lookup); }

  // True when the raster road took the event; false leaves it to the
  // vector road (paths and type of the document).
  bool press(const RasterPointer& event);
  bool drag(const RasterPointer& event);
  bool release(const RasterPointer& event);
  void hover(const RasterPointer& event);
  void exited();
  void modifiersChanged(std::uint64_t flags);
  // Back to idle: previews dropped, nothing committed. True when what was
  // shown needs a redraw.
  bool cancel();
  // Closes an open polygon as a double click would.
  void closePolygon();
  // Return: commits Free Transform, or hides a shown scale cage; false when
  // neither applied (the key goes on).
  bool sealTransformOnReturn();

  // The scale cage to draw and hit, when the move tool shows one.
  bool scaleCurrentBox(RasterTransformBox* box) const;
  RasterScaleCage& scaleCage() { return *cage_; }
  const RasterScaleCage& scaleCage() const { return *cage_; }

  // The marquee, lasso or polygon being drawn; `camera` maps document
  // pixels to device pixels.
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera, double backingScale, double antsPhase) const;
  // The overlay's dashes march.
  bool overlayAnimates() const;
  // A gesture under way will replace the selection: its ants give way.
  bool replacesSelection() const;
  // The raster cursor under the last pointer position; "" lets the vector
  // cursor logic choose.
  std::string cursor() const;

  const RasterGestureRecord& record() const { return record_; }
  const RasterMoveGesture* move() const { return move_.get(); }
  const RasterPaintStroke* paint() const { return paint_.get(); }
  RasterCropTool& crop() { return *crop_; }
  const RasterCropTool& crop() const { return *crop_; }
  // The crop's preview rotation of the document, while a turned box is armed.
  bool cropViewRotation(cairo_matrix_t* out) const;
  RasterFreeTransform& freeTransform() { return *freeTransform_; }
  const RasterFreeTransform& freeTransform() const { return *freeTransform_; }
  // Path editing of the shape layers' paths with the arrows.
  RasterShapeAnchors& shapeAnchors() { return *anchors_; }
  const RasterShapeAnchors& shapeAnchors() const { return *anchors_; }

 private:
  bool pressSelection(const std::string& tool, const RasterPointer& event, WexoPoint snapped);
  void pressPolygon(const RasterPointer& event);
  void pressWand(const RasterPointer& event);
  void releaseMarquee(std::int32_t code, std::uint64_t flags);
  void commitLasso();
  bool showsBrushOutline() const;
  // The direct-select tool moves content while no path points are selected.
  bool arrowActsAsMove(std::string_view tool) const;
  void drawBrushOutline(cairo_t* cr, const cairo_matrix_t& camera, double backingScale) const;
  // The line of a gradient or line drag, as ants with a marker on the press.
  void drawDragLine(cairo_t* cr, const cairo_matrix_t& camera, double backingScale, double antsPhase) const;
  // The outline of a shape drag, as ants.
  void drawShapeOutline(cairo_t* cr, const cairo_matrix_t& camera, double backingScale, double antsPhase) const;
  // The shape-layer anchor marquee, as ants.
  void drawAnchorMarquee(cairo_t* cr, const cairo_matrix_t& camera, double backingScale, double antsPhase) const;

  RasterToolCanvas& canvas_;
  RasterGestureRecord record_;
  // The modifiers of the last event, for the cursor.
  std::uint64_t flags_ = 0;
  std::unique_ptr<RasterMoveGesture> move_;
  std::unique_ptr<RasterPaintStroke> paint_;
  std::unique_ptr<RasterFreeTransform> freeTransform_;
  std::unique_ptr<RasterScaleCage> cage_;
  std::unique_ptr<RasterBucketTool> bucket_;
  std::unique_ptr<RasterGradientTool> gradient_;
  std::unique_ptr<RasterLineTool> line_;
  std::unique_ptr<RasterShapeTool> shape_;
  std::unique_ptr<RasterCropTool> crop_;
  std::unique_ptr<RasterStraightenTool> straighten_;
  std::unique_ptr<RasterEyedropperTool> eyedropper_;
  std::unique_ptr<RasterShapeAnchors> anchors_;
  PointPickHandler pointPick_;
  PathIdAt pathIdAt_;
};

}  // namespace skiabridge

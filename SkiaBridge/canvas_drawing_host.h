#pragma once

// Where the canvas's drawing tools hand what they made: to the window
// through the sinks it installed on the canvas (a sink not set is
// skipped). Main thread only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SkiaBridge/canvas-tools/text_pencil_settings.h"
#include "SkiaBridge/canvas-tools/tool_drawing_host.h"

namespace skiabridge {

// The window's sinks for what drawing makes; world units.
struct CanvasDrawingSinks {
  std::function<void(double x1, double y1, double x2, double y2)> onNativeCreateLine;
  // A box drawn by "rect", "roundedrect" or "ellipse"; world units.
  std::function<void(const std::string& kind, double x, double y, double width, double height)>
      onNativeCreateShape;
  // Centre, radius and rotation (radians) of a polygon or star drawn.
  std::function<void(double cx, double cy, double radius, double rotation)> onNativeCreatePolygon;
  std::function<void(double cx, double cy, double radius, double rotation)> onNativeCreateStar;
  // A shape tool clicked without a drag.
  std::function<void(const std::string& kind, double x, double y)> onNativeShapeDialog;
  std::function<void(double x1, double y1, double x2, double y2, double dx, double dy, double distance,
                     double angle)>
      onNativeMeasure;
  // Path data in world units (absolute M, L and Z) and whether to select it.
  std::function<void(const std::string& d, bool select)> onNativeCreatePath;
  // The world points of a spray or eraser drag, by the tool that swept them.
  std::function<void(const std::vector<std::pair<double, double>>& points)> onNativeSprayStroke;
  std::function<void(const std::vector<std::pair<double, double>>& points)> onNativeEraseStroke;
  // A Free Hand stroke: world points, a monotonic time in seconds for each,
  // and the view points per world unit it was drawn at.
  std::function<void(const std::vector<std::pair<double, double>>& points, const std::vector<double>& times,
                     double zoom)>
      onNativePencilStroke;
  std::function<void(const TextPencilCommit& stroke)> onNativeTextPencilStroke;
  // The Text Pencil became the tool: the window hands over its settings.
  std::function<void()> onTextPencilChosen;
  // The Eyedropper picked the object with this nid, or empty canvas.
  std::function<void(const std::string& nid)> onNativeEyedropper;
  std::function<void()> onNativeEyedropperBackground;
  // The window's stored spray or eraser width, world units (0 for none).
  std::function<double(bool spray)> onBrushWidth;
};

// The drawing host of a canvas: `tool` is the canvas's current tool's name
// (a brush stroke goes to the spray's sink or the eraser's), `textPencil`
// the Text Pencil settings the window gave it.
class CanvasDrawingHost final : public ToolDrawingHost {
 public:
  CanvasDrawingHost(const CanvasDrawingSinks& sinks, const std::string& tool, TextPencilSettings& textPencil)
      : sinks_(sinks), tool_(tool), textPencil_(textPencil) {}

  void createLine(WexoPoint from, WexoPoint to) override;
  void createPath(const std::string& d, bool select) override;
  void brushStroke(const std::vector<WexoPoint>& points) override;
  void pencilStroke(const std::vector<WexoPoint>& points, const std::vector<double>& times, double zoom) override;
  void eyedropperPicked(const std::optional<std::string>& nid) override;
  TextPencilSettings* textPencilSettings() override { return &textPencil_; }
  void textPencilChosen() override;
  void textPencilStroke(const TextPencilCommit& commit) override;
  double brushWidth(bool spray) const override;
  void createShape(std::string_view kind, const svgscene::Rect& box) override;
  void createPolygon(std::string_view kind, WexoPoint centre, double radius, double rotation) override;
  void shapeDialog(std::string_view kind, WexoPoint at) override;
  void measured(WexoPoint from, WexoPoint to, double distance, double angle) override;

 private:
  const CanvasDrawingSinks& sinks_;
  const std::string& tool_;
  TextPencilSettings& textPencil_;
};

}  // namespace skiabridge

/*
 * Passes what the drawing tools made to the window's callbacks, turning points and boxes into
 * plain numbers on the way. Calls run straight through and nothing is stored here. The sinks and
 * the tool name are held by reference, so each call sees their present values and both must
 * outlive the host.
 */
#include "SkiaBridge/canvas_drawing_host.h"

namespace skiabridge {

void CanvasDrawingHost::createLine(WexoPoint from, WexoPoint to) {
  if (sinks_.onNativeCreateLine) sinks_.onNativeCreateLine(from.x, from.y, to.x, to.y);
}

void CanvasDrawingHost::createPath(const std::string& d, bool select) {
  if (sinks_.onNativeCreatePath) sinks_.onNativeCreatePath(d, select);
}

void CanvasDrawingHost::brushStroke(const std::vector<WexoPoint>& points) {
  // Any tool name other than "spray" selects the eraser's sink.
  const auto& commit = tool_ == "spray" ? sinks_.onNativeSprayStroke : sinks_.onNativeEraseStroke;
  // One point is enough here, whereas pencilStroke needs two.
  if (!commit || points.empty()) return;
  std::vector<std::pair<double, double>> world;
  world.reserve(points.size());
  for (const WexoPoint& p : points) world.emplace_back(p.x, p.y);
  commit(world);
}

void CanvasDrawingHost::pencilStroke(const std::vector<WexoPoint>& points, const std::vector<double>& times,
                                     double zoom) {
  if (!sinks_.onNativePencilStroke || points.size() < 2) return;
  std::vector<std::pair<double, double>> world;
  world.reserve(points.size());
  for (const WexoPoint& p : points) world.emplace_back(p.x, p.y);
  sinks_.onNativePencilStroke(world, times, zoom);
}

void CanvasDrawingHost::createShape(std::string_view kind, const svgscene::Rect& box) {
  // Corners become origin and size: x0 of 10 and x1 of 30 give x 10 and width 20.
  if (sinks_.onNativeCreateShape) sinks_.onNativeCreateShape(std::string(kind), box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
}

void CanvasDrawingHost::createPolygon(std::string_view kind, WexoPoint centre, double radius, double rotation) {
  const auto& made = kind == "star" ? sinks_.onNativeCreateStar : sinks_.onNativeCreatePolygon;
  if (made) made(centre.x, centre.y, radius, rotation);
}

void CanvasDrawingHost::shapeDialog(std::string_view kind, WexoPoint at) {
  if (sinks_.onNativeShapeDialog) sinks_.onNativeShapeDialog(std::string(kind), at.x, at.y);
}

void CanvasDrawingHost::measured(WexoPoint from, WexoPoint to, double distance, double angle) {
  // The offsets are signed, end minus start: from (2, 3) to (5, 7) they are 3 and 4. Distance and
  // angle arrive already worked out.
  if (sinks_.onNativeMeasure) sinks_.onNativeMeasure(from.x, from.y, to.x, to.y, to.x - from.x, to.y - from.y, distance, angle);
}

void CanvasDrawingHost::eyedropperPicked(const std::optional<std::string>& nid) {
  // At most one of the two sinks runs: a missing nid means the background, while an empty string
  // would still count as an object.
  if (nid && sinks_.onNativeEyedropper) sinks_.onNativeEyedropper(*nid);
  if (!nid && sinks_.onNativeEyedropperBackground) sinks_.onNativeEyedropperBackground();
}

void CanvasDrawingHost::textPencilChosen() {
  if (sinks_.onTextPencilChosen) sinks_.onTextPencilChosen();
}

void CanvasDrawingHost::textPencilStroke(const TextPencilCommit& commit) {
  if (sinks_.onNativeTextPencilStroke) sinks_.onNativeTextPencilStroke(commit);
}

double CanvasDrawingHost::brushWidth(bool spray) const { return sinks_.onBrushWidth ? sinks_.onBrushWidth(spray) : 0; }

}  // namespace skiabridge

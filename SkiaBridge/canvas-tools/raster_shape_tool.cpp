/*
 * Turns a drag into the path of a shape and hands it to the canvas. A gesture record and the
 * modifiers give a box, the box and the tool id give a list of segments, and the list is written
 * as path data, which the commit normalises and passes on. The steps up to the text are free
 * functions without state, so the drag preview can build the same outline as the commit.
 */
#include "SkiaBridge/canvas-tools/raster_shape_tool.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "vector-engine/geometry/path_commands.h"

namespace skiabridge {

namespace {

// Control point distance, as a share of the radius, with which one cubic curve follows a quarter
// circle: 4/3 * (sqrt(2) - 1).
constexpr double kKappa = 0.5522847498;

RasterShapeSegment move(double x, double y) { return {'M', {{x, y}, {}, {}}}; }
RasterShapeSegment line(double x, double y) { return {'L', {{x, y}, {}, {}}}; }
RasterShapeSegment curve(double x1, double y1, double x2, double y2, double x, double y) {
  return {'C', {{x1, y1}, {x2, y2}, {x, y}}};
}
RasterShapeSegment close() { return {'Z', {}}; }

}  // namespace

bool raster_is_shape_tool(std::string_view tool) {
  return tool == "bqrect" || tool == "bqroundrect" || tool == "bqellipse" || tool == "bqpolygon";
}

// Press (10, 10) and pointer (40, 20) give the box 10, 10 to 40, 20. Shift takes the longer side,
// so it ends at 40, 40; Option alone mirrors the offset about the press, so it runs from -20, 0 to
// 40, 20. The final min and max keep left <= right and top <= bottom for a drag in any direction.
RasterShapeBox raster_shape_box(const RasterGestureRecord& record, std::uint64_t flags) {
  double dx = record.rtCurX - record.rtDownX;
  double dy = record.rtCurY - record.rtDownY;
  if ((flags & kRasterShift) != 0) {
    const double side = std::max(std::fabs(dx), std::fabs(dy));
    dx = std::copysign(side, dx);
    dy = std::copysign(side, dy);
  }
  const bool centred = (flags & kRasterOption) != 0;
  const double x0 = centred ? record.rtDownX - dx : record.rtDownX;
  const double y0 = centred ? record.rtDownY - dy : record.rtDownY;
  const double x1 = record.rtDownX + dx;
  const double y1 = record.rtDownY + dy;
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

std::vector<RasterShapeSegment> raster_shape_outline(std::string_view tool, const RasterShapeBox& box, double radius,
                                                     double sides) {
  const double l = box.left, t = box.top, r = box.right, b = box.bottom;
  const double cx = (l + r) / 2, cy = (t + b) / 2, hw = (r - l) / 2, hh = (b - t) / 2;
  if (tool == "bqellipse") {
    const double kx = kKappa * hw, ky = kKappa * hh;
    return {move(cx + hw, cy),
            curve(cx + hw, cy + ky, cx + kx, cy + hh, cx, cy + hh),
            curve(cx - kx, cy + hh, cx - hw, cy + ky, cx - hw, cy),
            curve(cx - hw, cy - ky, cx - kx, cy - hh, cx, cy - hh),
            curve(cx + kx, cy - hh, cx + hw, cy - ky, cx + hw, cy),
            close()};
  }
  if (tool == "bqpolygon") {
    // The first clamp keeps huge settings in range before rounding, the second sets the vertex
    // count: 2.4 becomes 3, 6.5 becomes 7, and a setting that is not finite gives 5.
    const double rounded = std::isfinite(sides) ? std::round(std::clamp(sides, -1e6, 1e6)) : 5;
    const int n = static_cast<int>(std::clamp(rounded, 3.0, 100.0));
    std::vector<RasterShapeSegment> out;
    for (int i = 0; i < n; ++i) {
      // Starts a quarter turn back, at the top middle. The separate half sizes stretch the polygon
      // to the box proportions.
      const double a = 2 * M_PI * i / n - M_PI / 2;
      const double x = cx + hw * std::cos(a), y = cy + hh * std::sin(a);
      out.push_back(i == 0 ? move(x, y) : line(x, y));
    }
    out.push_back(close());
    return out;
  }
  // A 40 by 20 box with radius 30 gets corners of 10, so opposite curves meet but do not cross. A
  // zero, negative or non-finite radius falls through to the plain rectangle.
  const double k = tool == "bqroundrect" && std::isfinite(radius) ? std::min(radius, std::min(r - l, b - t) / 2) : 0;
  if (k > 0) {
    const double q = kKappa * k;
    return {move(l + k, t),
            line(r - k, t),
            curve(r - k + q, t, r, t + k - q, r, t + k),
            line(r, b - k),
            curve(r, b - k + q, r - k + q, b, r - k, b),
            line(l + k, b),
            curve(l + k - q, b, l, b - k + q, l, b - k),
            line(l, t + k),
            curve(l, t + k - q, l + k - q, t, l + k, t),
            close()};
  }
  return {move(l, t), line(r, t), line(r, b), line(l, b), close()};
}

std::string raster_shape_path_text(const std::vector<RasterShapeSegment>& outline) {
  std::string text;
  for (const RasterShapeSegment& segment : outline) {
    if (!text.empty()) text += ' ';
    text += segment.command;
    const int count = segment.command == 'C' ? 3 : segment.command == 'Z' ? 0 : 1;
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ' ';
      text += platform::format_trimmed(segment.points[i].x, 3) + ' ' + platform::format_trimmed(segment.points[i].y, 3);
    }
  }
  return text;
}

const char* raster_shape_label(std::string_view tool) {
  if (tool == "bqroundrect") return "Rounded Rectangle Tool";
  if (tool == "bqellipse") return "Ellipse Tool";
  if (tool == "bqpolygon") return "Polygon Tool";
  return "Rectangle Tool";
}

void RasterShapeTool::commit(const RasterGestureRecord& record, std::uint64_t flags) {
  if (canvas_.rasterDocument() == nullptr) return;
  const RasterShapeBox box = raster_shape_box(record, flags);
  // Either side under one document pixel is enough to refuse the shape, even when the other is
  // long.
  if (box.right - box.left < 1 || box.bottom - box.top < 1) return;
  const platform::UserDefaults& settings = platform::UserDefaults::shared();
  const std::string& tool = canvas_.rasterToolId();
  const std::string raw = raster_shape_path_text(raster_shape_outline(
      tool, box, settings.get_double("bq.tool.shape.radius", 10), settings.get_double("bq.tool.shape.sides", 5)));
  // Normalising can come back empty; the raw text is then used instead.
  const std::string normal = svgscene::normalize_path_data(raw);
  const std::string& data = normal.empty() ? raw : normal;
  if (data.empty()) return;
  canvas_.rasterCreatePath(data, raster_shape_label(tool));
}

}  // namespace skiabridge

#pragma once

// Where what the drawing tools make goes: lines, paths, shapes, strokes,
// measurements, the eyedropper's pick and the Text Pencil's strokes, all to
// the window's model in world units. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/canvas-tools/text_pencil_settings.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

class ToolDrawingHost {
 public:
  virtual ~ToolDrawingHost() = default;

  virtual void createLine(WexoPoint from, WexoPoint to) = 0;
  // Path data of absolute M, L and Z; `select` selects the new path.
  virtual void createPath(const std::string& d, bool select) = 0;
  // The points a spray or eraser drag swept, in drawing order.
  virtual void brushStroke(const std::vector<WexoPoint>& /*points*/) {}
  // A Free Hand stroke: its world points, the time of each (seconds on a
  // monotonic clock) and the view points per world unit it was drawn at.
  virtual void pencilStroke(const std::vector<WexoPoint>& /*points*/, const std::vector<double>& /*times*/,
                            double /*zoom*/) {}
  // The Eyedropper picked the object with that nid, or empty canvas (none).
  virtual void eyedropperPicked(const std::optional<std::string>& /*nid*/) {}
  // The Text Pencil's settings the window gave this canvas; null without.
  virtual TextPencilSettings* textPencilSettings() { return nullptr; }
  // The Text Pencil was made the current tool.
  virtual void textPencilChosen() {}
  // A Text Pencil stroke to write into the document.
  virtual void textPencilStroke(const TextPencilCommit& /*commit*/) {}
  // The stored width of the spray's or the eraser's brush, world units, as
  // the window gave it (not checked).
  virtual double brushWidth(bool /*spray*/) const { return 0; }
  // Seconds on a monotonic clock, for the times of stroke points.
  virtual double strokeSeconds() const;

  // Shapes a drag drew: a box (kind "rect", "roundedrect" or "ellipse"),
  // or a polygon or star about a centre, rotation in radians. A click
  // without a drag asks for the shape dialog at the point.
  virtual void createShape(std::string_view /*kind*/, const svgscene::Rect& /*box*/) {}
  virtual void createPolygon(std::string_view /*kind*/, WexoPoint /*centre*/, double /*radius*/,
                             double /*rotation*/) {}
  virtual void shapeDialog(std::string_view /*kind*/, WexoPoint /*at*/) {}
  // A measurement from one world point to another; the angle in degrees,
  // counter-clockwise on screen.
  virtual void measured(WexoPoint /*from*/, WexoPoint /*to*/, double /*distance*/, double /*angle*/) {}
};

}  // namespace skiabridge

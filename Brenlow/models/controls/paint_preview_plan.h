#pragma once

// What the paint previews draw, as numbers: the no-paint diagonal, and the
// pattern tile or gradient that fills an area for a paint that is not a
// plain colour. The widgets only carry it out. Lengths in points, y down.

#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/selection/WexoPaintPreview.h"

namespace brenlow {

struct WexoPoint2 {
  double x = 0, y = 0;
  bool operator==(const WexoPoint2&) const = default;
};

// The diagonal from near the bottom-left to near the top-right corner.
struct WexoNoneStripeLine {
  WexoPoint2 from, to;
  bool operator==(const WexoNoneStripeLine&) const = default;
};
WexoNoneStripeLine noneStripeLine(double width, double height, double inset);

struct WexoPreviewStop {
  WexoDisplayColor color;  // opacity in `a`
  double location = 0;
  bool operator==(const WexoPreviewStop&) const = default;
};

struct WexoPaintPreviewPlan {
  enum class Kind { nothing, pattern, linear, radial, sweep };
  Kind kind = Kind::nothing;
  // Pattern.
  std::string tile;
  double tileSize = 0;
  WexoDisplayColor foreground, background;
  // Gradients: unit points of the area; radii in points; the sweep's start
  // angle in degrees, clockwise in the area's downward coordinates.
  std::vector<WexoPreviewStop> stops;
  WexoPoint2 start, end, center;
  double startRadius = 0, endRadius = 0;
  double startAngle = 0;
};
WexoPaintPreviewPlan paintPreviewPlan(const WexoPaintPreview& paint, double width, double height);

}  // namespace brenlow

#pragma once

// The geometry of the Arbitrary Map editor: pencil lines between canvas
// points, the map as canvas points, view positions to canvas points, the
// readout under the pointer and the rulers' ticks. Canvas points lie on the
// 256 × 256 drawing square with y growing downwards (y = 255 − output) and
// may lie outside it while the pencil moves beyond the square. The map and
// configuration operations are members of the records
// (adjustment_records.h). Pure functions.

#include <optional>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_records.h"

namespace brenlow {

// The points a pencil draws from `from` (not included) to `to`, one per
// column, rounded to the nearest level with halves away from zero; only
// `to` when both share a column.
std::vector<ArbitraryMapCanvasPoint> arbitraryMapLinePoints(ArbitraryMapCanvasPoint from, ArbitraryMapCanvasPoint to);

// (i, 255 − map[i]) for the 256 entries; none for a shorter map.
std::vector<ArbitraryMapCanvasPoint> arbitraryMapCanvasPoints(const std::vector<std::uint8_t>& map);

// A position in a square view of side `size` (at least 1) on the canvas.
ArbitraryMapCanvasPoint arbitraryMapCanvasPoint(double x, double y, double size);

struct ArbitraryMapReadout {
  // Within the 4-unit margin around the square.
  bool inside = false;
  // The map point, only on the square itself.
  std::optional<ArbitraryMapPoint> point;
  bool operator==(const ArbitraryMapReadout&) const = default;
};
ArbitraryMapReadout arbitraryMapReadout(ArbitraryMapCanvasPoint point);

// 21 ticks on whole levels: long at 0, 128 and 255, short on odd ticks.
const std::vector<ArbitraryMapRulerTick>& arbitraryMapRulerTicks();

}  // namespace brenlow

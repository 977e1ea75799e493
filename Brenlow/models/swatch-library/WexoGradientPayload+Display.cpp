// The drawn stops of a gradient payload; beside the swatch records because
// it reads colour texts, which the record's own folder cannot reach.
#include <algorithm>
#include <cmath>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/swatches/WexoGradientPayload.h"

namespace brenlow {

std::vector<WexoDisplayGradientStop> WexoGradientPayload::displayStops() const {
  if (stops.empty()) return {WexoDisplayGradientStop{}};
  std::vector<WexoSwatchGradientStop> sorted = stops;
  std::stable_sort(sorted.begin(), sorted.end(), gradientStopOrder);
  std::vector<WexoDisplayGradientStop> out;
  out.reserve(sorted.size());
  for (const WexoSwatchGradientStop& stop : sorted) {
    const WexoDisplayColor colour = colorFromHex(stop.color);
    const double opacity = stop.opacity && std::isfinite(*stop.opacity) ? std::clamp(*stop.opacity, 0.0, 1.0) : 1.0;
    const double location = std::isfinite(stop.offset) ? std::clamp(stop.offset, 0.0, 1.0) : 0.0;
    out.push_back({colour.r, colour.g, colour.b, opacity, location});
  }
  return out;
}

}  // namespace brenlow

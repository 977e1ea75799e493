#pragma once

// The Measure tool's last reading, shown by the Info palette.

#include <optional>

#include "Brenlow/models/observable/WexoObservableObject.h"

namespace brenlow {

struct WexoMeasure {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, dx = 0, dy = 0, dist = 0, angle = 0;
  bool operator==(const WexoMeasure&) const = default;
};

class WexoMeasureVM : public WexoObservableObject {
 public:
  WexoPublished<std::optional<WexoMeasure>> measure{*this, std::nullopt};
};

}  // namespace brenlow

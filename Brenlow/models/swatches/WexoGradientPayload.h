#pragma once

// The gradient of a gradient swatch or of a paint preview: its kind, its
// stops and its geometry. Stops need not be in ascending order.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brenlow {

struct WexoSwatchGradientStop {
  double offset = 0;
  // Hexadecimal colour text.
  std::string color;
  // 0…1; none is fully opaque.
  std::optional<double> opacity;
  bool operator==(const WexoSwatchGradientStop&) const = default;
};

struct WexoGradientPayload {
  // "linear", "radial", "sweep", "conical".
  std::string type;
  std::vector<WexoSwatchGradientStop> stops;
  std::optional<std::string> units;
  // "x1", "y1", "x2", "y2", "cx", "cy", "r", "r0" as fractions of the painted
  // box; other keys pass through.
  std::optional<std::map<std::string, double>> coords;
  // Degrees.
  std::optional<double> angle;
  bool operator==(const WexoGradientPayload&) const = default;
};

}  // namespace brenlow

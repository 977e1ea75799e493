#pragma once

// The gradient of a gradient swatch or of a paint preview: its kind, its
// stops and its geometry. Stops need not be in ascending order.

#include <map>
#include <utility>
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

// A stop as drawn: sRGB with opacity, location 0…1.
struct WexoDisplayGradientStop {
  double r = 0, g = 0, b = 0, a = 0;
  double location = 0;
  bool operator==(const WexoDisplayGradientStop&) const = default;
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

  // Ascending by offset (stable); colours through `colorFromHex`, opacity
  // and location held to 0…1. No stops give one clear stop at 0. Defined
  // with the swatch records (it reads colour texts).
  std::vector<WexoDisplayGradientStop> displayStops() const;
  // Each coordinate read alone, held to -10…10: centre (0.5, 0.5), start
  // (0, 0), end (1, 0) when absent or not finite.
  std::pair<double, double> center() const;
  std::pair<double, double> startPoint() const;
  std::pair<double, double> endPoint() const;
  double innerRadius() const;
  double outerRadius() const;
};

// The stop order of a gradient: offsets not finite count as 0, all held to
// ±1,000,000 for the comparison only. Use with a stable sort.
bool gradientStopOrder(const WexoSwatchGradientStop& a, const WexoSwatchGradientStop& b);

// The radii and focus of a conical gradient, from the coordinates: the inner
// radius "r0" held to 0…2 (0 when absent), the outer "r" to 0.01…2 (0.5 when
// absent); the focus offset "focus" held to 0…2 when present, else the
// distance from the centre (cx, cy; 0.5 each) to the focal point (fx, fy;
// the centre when absent), coordinates held to -10…10 and the distance to
// at most 2. Values that are not finite count as absent; without
// coordinates the focus offset is 0.
double gradientPayloadInnerRadius(const WexoGradientPayload& payload);
double gradientPayloadOuterRadius(const WexoGradientPayload& payload);
double gradientPayloadFocusOffset(const WexoGradientPayload& payload);

}  // namespace brenlow

#pragma once

// Reading the art definitions the Brushes and Hatch palettes hand over as
// JSON: a number member, and the box a definition states.

#include <optional>

#include <nlohmann/json.hpp>

#include "vector-engine/geometry/mat3.h"

namespace skiabridge::art_json {

// The member as a number; none when missing or not a number.
inline std::optional<double> number(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// The box through (x, y) and (x + w, y + h), when "w" or "h" is positive;
// empty otherwise.
inline svgscene::Rect stated_box(const nlohmann::json& object) {
  const std::optional<double> w = number(object, "w");
  const std::optional<double> h = number(object, "h");
  if (!w || !h || !(*w > 0 || *h > 0)) return {};
  const double x = number(object, "x").value_or(0);
  const double y = number(object, "y").value_or(0);
  svgscene::Rect box;
  box.add_point(x, y);
  box.add_point(x + *w, y + *h);
  return box;
}

}  // namespace skiabridge::art_json

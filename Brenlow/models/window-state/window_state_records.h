#pragma once

// The small value records a document window publishes to its palettes.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow {

// Live position, size and rotation of a canvas gesture.
struct WexoLiveGestureMetrics {
  double x = 0, y = 0, w = 0, h = 0;
  std::optional<double> angle;
  bool operator==(const WexoLiveGestureMetrics&) const = default;
};

// The pointer over a raster document, in whole image pixels.
struct WexoDivuzCursor {
  bool inside = false;
  int x = 0, y = 0;
  bool operator==(const WexoDivuzCursor&) const = default;
};

// The status bar's texts of a raster document.
struct WexoDivuzStatus {
  std::string sizes, profile, dimensions;
  bool operator==(const WexoDivuzStatus&) const = default;
};

// Scroll position and extents of the canvas, in view points.
struct WexoWorkareaScroll {
  double scroll_x = 0, scroll_y = 0, content_w = 0, content_h = 0, view_w = 0, view_h = 0;
  bool operator==(const WexoWorkareaScroll&) const = default;
};

// Which paint the colour controls edit.
enum class SVGPanelEnumColorType { fill, stroke };

inline std::string_view svg_color_type_raw(SVGPanelEnumColorType type) {
  return type == SVGPanelEnumColorType::stroke ? "stroke" : "fill";
}
inline std::optional<SVGPanelEnumColorType> svg_color_type_from_raw(std::string_view raw) {
  if (raw == "fill") return SVGPanelEnumColorType::fill;
  if (raw == "stroke") return SVGPanelEnumColorType::stroke;
  return std::nullopt;
}

// The editor engine's menu state.
struct WexoMenuModel {
  nlohmann::json menu_items = nlohmann::json::array();
  std::map<std::string, nlohmann::json> menu_items_dict;
  long long wireframe = 0;
  long long rulers = 1;
  bool operator==(const WexoMenuModel&) const = default;
};

}  // namespace brenlow

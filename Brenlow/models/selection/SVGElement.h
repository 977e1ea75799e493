#pragma once

// One selected SVG element as the editor engine describes it to the
// palettes: tag, text, attributes and children. Attribute numbers are whole
// points held within ±1,000,000,000.

#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/geometry/WexoRect.h"

namespace brenlow {

struct SVGAttributes {
  std::optional<std::string> id;
  std::optional<std::string> stroke;
  std::optional<std::string> fill;
  std::optional<std::string> font_weight;
  std::optional<int> stroke_width;
  // The stroke width as given, not rounded.
  std::optional<double> stroke_width_exact;
  std::optional<std::string> transform;
  // The element's box: its "boundingBox", else its own x, y, width, height.
  std::optional<WexoRect> frame_attr;
  std::optional<int> rx, ry, cx, cy, x1, y1, x2, y2;
  std::optional<std::string> font_family;
  std::optional<int> font_size;
  std::optional<std::string> text_anchor;
  std::optional<std::string> style;
  bool operator==(const SVGAttributes&) const = default;
};

struct SVGElement {
  std::optional<SVGAttributes> attributes;
  std::vector<SVGElement> children;
  std::optional<std::string> tag;
  std::optional<std::string> text;
  bool operator==(const SVGElement&) const = default;
};

}  // namespace brenlow

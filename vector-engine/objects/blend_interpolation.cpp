/*
 * Supplies the reading and mixing steps of a blend: paint values with their defaults, a colour
 * between two others, and outlines resampled to a chosen number of points. The functions share no
 * state and work only from their arguments.
 */
#include "vector-engine/objects/blend_interpolation.h"

#include <cmath>

#include "vector-engine/scene/colour_text.h"
#include "vector-engine/scene/inline_style.h"

namespace svgscene {

std::string blend_paint_property(const Node& element, std::string_view property) {
  std::string value = style_declaration_value(element, property);
  if (!value.empty()) return value;
  value = element.attr(property);
  if (!value.empty()) return value;
  if (property == "fill") return "#000000";
  if (property == "stroke") return "none";
  if (property == "stroke-width" || property == "opacity" || property == "fill-opacity" ||
      property == "stroke-opacity") {
    return "1";
  }
  return {};
}

std::string lerp_color(std::string_view a, std::string_view b, double t) {
  const std::optional<RGB> ca = parse_color(a);
  const std::optional<RGB> cb = parse_color(b);
  if (ca && cb) {
    return rgb_hex_upper({ca->red + (cb->red - ca->red) * t, ca->green + (cb->green - ca->green) * t,
                          ca->blue + (cb->blue - ca->blue) * t});
  }
  return std::string(t < 0.5 ? a : b);
}

std::vector<Point> resample_polyline(const FlatContour& contour, unsigned count) {
  if (count == 0) return {};
  if (contour.points.empty()) return std::vector<Point>(count, Point{});
  std::vector<Point> points = contour.points;
  // The start is repeated at the end so that the closing edge has a length of its own; a square of
  // side 10 then measures 40, not 30.
  if (contour.closed) points.push_back(points.front());
  if (points.size() < 2) return std::vector<Point>(count, points.front());
  std::vector<double> lengths(points.size(), 0.0);
  for (std::size_t i = 1; i < points.size(); ++i) lengths[i] = lengths[i - 1] + distance(points[i - 1], points[i]);
  const double total = lengths.back();
  if (total < 1e-12) return std::vector<Point>(count, points.front());
  std::vector<Point> out;
  out.reserve(count);
  // Targets never decrease with k, so the segment index only moves forward and one pass over the
  // points serves the whole loop.
  std::size_t segment = 0;
  const std::size_t last_segment = points.size() - 2;
  for (unsigned k = 0; k < count; ++k) {
    double u = 0;
    if (contour.closed) {
      // Dividing by count leaves out u = 1, which would repeat the start: 4 points on the square
      // of side 10 fall at 0, 10, 20 and 30.
      u = static_cast<double>(k) / count;
    } else if (count > 1) {
      // Dividing by count - 1 reaches both ends; a count of 1 skips this, which would divide by
      // zero, and keeps u = 0.
      u = static_cast<double>(k) / (count - 1);
    }
    const double target = total * u;
    while (segment < last_segment && target > lengths[segment + 1]) ++segment;
    const double span = lengths[segment + 1] - lengths[segment];
    // Repeated points make a segment without length; taking its start avoids a division by zero.
    const double f = span < 1e-12 ? 0 : (target - lengths[segment]) / span;
    out.push_back(lerp(points[segment], points[segment + 1], f));
  }
  return out;
}

}  // namespace svgscene

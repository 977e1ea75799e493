/*
 * Reduces elements made of straight edges to lists of points, and decides whether an element's
 * stroke can be turned into an outline. That decision reads stroke, width and dashes through one
 * lookup, which tries the style declaration, then the attribute, then a default, and brings
 * colours and numbers to a common spelling. It then asks for the contours, so an element with
 * curves or rounded corners is refused. Both contour entry points share one routine and differ
 * only in how lengths are resolved.
 */
#include "vector-engine/geometry/polyline_contours.h"

#include <cmath>
#include <cstdlib>

#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/inline_style.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene {

namespace {

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
// Valid only for characters accepted by is_lower_hex.
int hex_value(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// Rewrites hex and rgb colours in one spacing so that equal colours compare equal as text. What it
// does not recognise, such as a colour name, comes back unchanged.
std::string normal_colour(const std::string& v) {
  if (v.empty() || v == "none" || v == "currentcolor" || v.starts_with("url(")) return v;
  if (v.size() == 4 && v[0] == '#' && is_lower_hex(v[1]) && is_lower_hex(v[2]) && is_lower_hex(v[3])) {
    // A short digit stands for itself doubled, hence the factor 17: "#f80" gives rgb(255, 136, 0).
    return "rgb(" + std::to_string(17 * hex_value(v[1])) + ", " + std::to_string(17 * hex_value(v[2])) + ", " +
           std::to_string(17 * hex_value(v[3])) + ")";
  }
  if (v.size() == 7 && v[0] == '#') {
    bool hex = true;
    for (std::size_t i = 1; i < 7; ++i) hex = hex && is_lower_hex(v[i]);
    if (hex) {
      auto pair = [&v](std::size_t i) { return std::to_string(16 * hex_value(v[i]) + hex_value(v[i + 1])); };
      return "rgb(" + pair(1) + ", " + pair(3) + ", " + pair(5) + ")";
    }
  }
  // Collects the runs of digits, signs and points, whatever separates them: "rgb(1 2 3 / 0.5)" has
  // four and becomes rgba(1, 2, 3, 0.5).
  if (v.size() >= 3 && v.starts_with("rgb")) {
    std::vector<std::string> tokens;
    std::string current;
    for (char c : v) {
      if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
        current += c;
      } else if (!current.empty()) {
        tokens.push_back(std::move(current));
        // A moved-from string has no specified content, so it is cleared before the next run.
        current.clear();
      }
    }
    if (!current.empty()) tokens.push_back(std::move(current));
    if (tokens.size() == 3) return "rgb(" + tokens[0] + ", " + tokens[1] + ", " + tokens[2] + ")";
    if (tokens.size() == 4) return "rgba(" + tokens[0] + ", " + tokens[1] + ", " + tokens[2] + ", " + tokens[3] + ")";
  }
  return v;
}

}  // namespace

std::string presentation_value(const Node& node, std::string_view property) {
  std::string v = style_declaration_value(node, property);
  if (v.empty()) v = node.attr(property);
  // Defaults are already in their normal form.
  if (v.empty()) {
    if (property == "fill") return "#000000";
    if (property == "stroke") return "none";
    if (property == "stroke-width" || property == "opacity") return "1";
    if (property == "mix-blend-mode") return "normal";
    return {};
  }
  v = trim(v);
  if (property == "stroke-width" || property == "opacity") {
    double number = 0;
    // Text without a leading number is returned as it stands.
    if (parse_leading_number(v, &number)) return format_plain_number(number);
    return v;
  }
  if (property == "fill" || property == "stroke") return normal_colour(v);
  return v;
}

namespace {

// A null frame means lengths are read as plain numbers; with a frame they are resolved along their
// axis. Missing lengths count as 0.
std::optional<std::vector<PolyContour>> contours_of(const Node& node, const LengthFrame* frame) {
  if (node.type != NodeType::element) return std::nullopt;
  auto length = [&node, frame](std::string_view name, LengthAxis axis) {
    return frame ? length_attr(node, name, axis, *frame, 0) : node.num_attr(name, 0);
  };
  const std::string_view tag = local_name(node.tag);
  std::vector<PolyContour> contours;
  if (tag == "line") {
    contours.push_back({{{length("x1", LengthAxis::x), length("y1", LengthAxis::y)},
                         {length("x2", LengthAxis::x), length("y2", LengthAxis::y)}},
                        false});
  } else if (tag == "polyline" || tag == "polygon") {
    contours.push_back({parse_points(node.attr("points")), tag == "polygon"});
  } else if (tag == "rect") {
    // Rounded corners are curves, which a list of points cannot hold exactly.
    if (length("rx", LengthAxis::x) > 0 || length("ry", LengthAxis::y) > 0) return std::nullopt;
    const double x = length("x", LengthAxis::x), y = length("y", LengthAxis::y);
    const double w = length("width", LengthAxis::x), h = length("height", LengthAxis::y);
    contours.push_back({{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true});
  } else if (tag == "path") {
    // The `ok` flag is not consulted, so segments read before an error still give contours.
    const PathData path = parse_path_data(node.attr("d"));
    for (const PathSegment& s : path.segments) {
      switch (s.kind) {
        case SegmentKind::move: contours.push_back({{s.p0}, false}); break;
        case SegmentKind::line:
          if (contours.empty()) return std::nullopt;
          contours.back().points.push_back(s.p0);
          break;
        case SegmentKind::close:
          if (!contours.empty()) contours.back().closed = true;
          break;
        // One curve or arc rejects the whole path, not just its subpath.
        default: return std::nullopt;
      }
    }
  } else {
    return std::nullopt;
  }
  std::erase_if(contours, [](const PolyContour& c) { return c.points.size() < 2; });
  if (contours.empty()) return std::nullopt;
  for (PolyContour& c : contours) {
    // A closed contour implies its last edge, so a repeated start point would add an edge of no
    // length. "M0 0 L10 0 L10 10 L0 0 Z" keeps three points.
    if (c.closed && c.points.size() > 2 && near_point(c.points.back(), c.points.front(), 1e-6)) c.points.pop_back();
  }
  // Applied after the duplicate test, so that tolerance is in the element's own units. Only the
  // node's own transform is used, not those of its ancestors.
  const Mat3 m = node.transform();
  if (!m.is_identity()) {
    for (PolyContour& c : contours) {
      for (Point& p : c.points) p = m.apply(p);
    }
  }
  return contours;
}

}  // namespace

std::optional<std::vector<PolyContour>> polyline_contours(const Node& node) { return contours_of(node, nullptr); }

std::optional<std::vector<PolyContour>> polyline_contours(const Node& node, const LengthFrame& frame) {
  return contours_of(node, &frame);
}

bool has_dashed_stroke(const Node& node) {
  const std::string dashes = presentation_value(node, "stroke-dasharray");
  if (dashes.empty() || dashes == "none") return false;
  double sum = 0;
  int count = 0;
  std::size_t position = 0;
  double value = 0;
  while (read_number(dashes, position, &value)) {
    // Written as a negation so that NaN is rejected too. One bad value makes the whole list count
    // as not dashed.
    if (!(value >= 0) || !std::isfinite(value)) return false;
    sum += value;
    ++count;
  }
  // A list of zeros leaves a solid line; "0 4" sums to 4 and counts as dashed.
  return count > 0 && sum > 0;
}

bool can_outline_stroke(const Node& node) {
  if (node.type != NodeType::element) return false;
  const std::string stroke = presentation_value(node, "stroke");
  if (stroke.empty() || stroke == "none" || stroke.starts_with("url(")) return false;
  // A node without a stroke-width passes, because the lookup supplies 1.
  if (!(leading_number(presentation_value(node, "stroke-width")) > 0)) return false;
  // A dashed stroke would come out solid: the outline follows the whole contour.
  if (has_dashed_stroke(node)) return false;
  // Building the contours comes last, as it is the costliest test, and the result is used only as
  // a yes or no.
  return polyline_contours(node).has_value();
}

}  // namespace svgscene

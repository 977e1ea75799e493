/*
 * Appends a JSON description of the gradient or pattern behind an element's fill or stroke to the
 * caller's string. write_paint_json resolves the url reference and picks the writer by the tag of
 * what it finds, before anything is written. The gradient writer maps its points through the
 * gradient's transform and, for user-space units, into the element's box, then takes the stops
 * from the gradient or from one its href leads to. The pattern writer has no stored kind to read,
 * so it infers the tile from the number, tags and sizes of the child elements.
 */
#include "vector-engine/commands/paint_descriptions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/render/style_values.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/text/char_styles.h"
#include "vector-engine/text/text_codecs.h"

namespace svgscene {

namespace {

// Gradients link their stops through at most this many references.
constexpr int kStopReferences = 4;

// The leading number, "%" (after optional spaces) dividing it by 100; the
// fallback when the text is empty or starts with no number.
double length_value(std::string_view text, double fallback) {
  double value = 0;
  std::size_t used = 0;
  if (!parse_leading_number(text, &value, &used)) return fallback;
  while (used < text.size() && text[used] == ' ') ++used;
  // "50%" and "50 %" both give 0.5; other text after the number is ignored, so "12px" gives 12.
  if (used < text.size() && text[used] == '%') value /= 100;
  return value;
}

double length_attr(const Node& node, std::string_view name, double fallback) {
  return length_value(node.attr(name), fallback);
}

// `first` leaves out the leading comma and must be set for the opening member of an object. The
// key is written unescaped, so it has to be a plain literal.
void member(std::string& out, std::string_view key, double value, bool first = false) {
  if (!first) out += ',';
  out += '"';
  out += key;
  out += "\":";
  out += format_number_fixed(value);
}

void member(std::string& out, std::string_view key, std::string_view value, bool first = false) {
  if (!first) out += ',';
  out += '"';
  out += key;
  out += "\":";
  write_json_string(out, value);
}

double degrees(double y, double x) { return std::atan2(y, x) * 180 / std::numbers::pi; }

// Four decimals hide rounding noise from atan2: 45.00004 becomes 45.
double round4(double angle) { return std::round(angle * 10000) / 10000; }

bool has_stop(const Node& node) {
  for (const Node& child : node.children) {
    if (child.type == NodeType::element && local_name(child.tag) == "stop") return true;
  }
  return false;
}

// The gradient itself when it has stops, else the one its href chain names.
const Node* stop_source(const ElementById& by_id, const Node& gradient) {
  const Node* source = &gradient;
  // The hop limit also ends chains that refer back to themselves. After the fourth reference the
  // element reached is returned even if it has no stops, and the stop list then comes out empty.
  for (int hop = 0; hop < kStopReferences && !has_stop(*source); ++hop) {
    const std::string href = source->href();
    if (href.size() < 2 || href[0] != '#') return nullptr;
    source = by_id(std::string_view(href).substr(1));
    if (source == nullptr) return nullptr;
  }
  return source;
}

void write_stops(std::string& out, const ElementById& by_id, const Node& gradient) {
  out += ",\"stops\":[";
  bool first = true;
  // Only the stops come from the linked gradient. Without a source the array is still written,
  // empty, so the key is present either way.
  if (const Node* source = stop_source(by_id, gradient)) {
    for (const Node& stop : source->children) {
      if (stop.type != NodeType::element || local_name(stop.tag) != "stop") continue;
      if (!first) out += ',';
      first = false;
      std::string colour = style_property(&stop, "stop-color");
      if (colour.empty()) colour = "#000000";
      out += '{';
      // Offsets are held to 0..1, so "150%" is written as 1; the opacity below is not clamped.
      member(out, "offset", std::clamp(length_value(style_property(&stop, "offset"), 0), 0.0, 1.0), true);
      member(out, "color", colour);
      member(out, "opacity", length_value(style_property(&stop, "stop-opacity"), 1));
      out += '}';
    }
  }
  out += ']';
}

void write_pattern_json(std::string& out, const Node& pattern, std::string_view id) {
  // A missing, zero or negative tile size becomes 12, which keeps the size comparisons below
  // meaningful.
  auto positive = [](double v) { return v > 0 ? v : 12.0; };
  const double tw = positive(length_attr(pattern, "width", 12));
  const double th = positive(length_attr(pattern, "height", 12));
  std::vector<const Node*> children;
  for (const Node& child : pattern.children) {
    if (child.type == NodeType::element) children.push_back(&child);
  }
  std::string background = "none";
  // A first rect as large as the tile, within 0.01, is the background when something else follows
  // it. It is taken off the list so that the rest can be classified: in a 12 by 12 tile, a filled
  // 12 by 12 rect and a circle read as "dots" on that fill. A rect without a visible fill stays
  // and counts as part of the tile.
  if (children.size() >= 2 && local_name(children[0]->tag) == "rect" &&
      std::fabs(length_attr(*children[0], "width", 0) - tw) <= 0.01 &&
      std::fabs(length_attr(*children[0], "height", 0) - th) <= 0.01) {
    const std::string fill = style_property(children[0], "fill");
    if (!fill.empty() && fill != "none") {
      background = fill;
      children.erase(children.begin());
    }
  }
  std::string tile = "unknown";
  std::string colour;
  // Indexes the list unchecked, so the size test has to come first in each condition.
  auto is = [&](std::size_t i, std::string_view name) { return local_name(children[i]->tag) == name; };
  if (children.size() == 2 && is(0, "rect") && is(1, "rect")) {
    tile = "checker";
    colour = style_property(children[0], "fill");
  } else if (children.size() == 1 && is(0, "image")) {
    tile = "image";
  } else if (children.size() == 1 && is(0, "circle")) {
    tile = "dots";
    colour = style_property(children[0], "fill");
  } else if (children.size() == 1 && is(0, "rect")) {
    // The width is tested first, so a rect short in both directions counts as vertical stripes. In
    // a 12 by 12 tile the limit is 10.8: 6 by 12 is "stripes-v", 12 by 6 is "stripes-h", and a
    // rect filling the tile stays "unknown" but still gives its colour.
    if (length_attr(*children[0], "width", 0) < 0.9 * tw) {
      tile = "stripes-v";
    } else if (length_attr(*children[0], "height", 0) < 0.9 * th) {
      tile = "stripes-h";
    }
    colour = style_property(children[0], "fill");
  } else if (children.size() == 1 && is(0, "path")) {
    const std::string d = children[0]->attr("d");
    const auto moves = std::count(d.begin(), d.end(), 'M');
    // Grid is tested before the move count, so a path with both H and V is a grid however many
    // moves it has. Otherwise six or more moves mean crosshatch and one to five mean diagonal
    // stripes. Only upper-case commands are looked at.
    if (d.find('H') != std::string::npos && d.find('V') != std::string::npos) {
      tile = "grid";
    } else if (moves >= 6) {
      tile = "crosshatch";
    } else if (moves >= 1) {
      tile = "stripes-d";
    }
    // Path tiles are described by their stroke, unlike the rect and circle tiles, which use the
    // fill.
    colour = style_property(children[0], "stroke");
  }
  // Image and unrecognised tiles set no colour and so get this grey too.
  if (colour.empty() || colour == "none") colour = "#808080";
  out += '{';
  member(out, "type", "pattern", true);
  member(out, "id", id);
  member(out, "tile", tile);
  member(out, "tileSize", tw);
  member(out, "color", colour);
  member(out, "background", background);
  out += '}';
}

}  // namespace

std::string format_number_fixed(double value) { return std::isfinite(value) ? format_6dp(value) : std::string("0"); }

void write_json_string(std::string& out, std::string_view text) {
  out += '"';
  out += json_escape(std::string(text));
  out += '"';
}

bool write_paint_json(std::string& out, const ElementById& by_id, const Node& element, std::string_view property) {
  std::string ref = paint_url_id(style_property(&element, std::string(property).c_str()));
  // Leading spaces and quotes are dropped before the look-up; if nothing else is there, the
  // property names no paint server.
  const std::size_t start = ref.find_first_not_of(" \"'");
  if (start == std::string::npos) return false;
  ref.erase(0, start);
  const Node* server = by_id(ref);
  if (server == nullptr) return false;
  const std::string_view tag = local_name(server->tag);
  if (tag == "linearGradient" || tag == "radialGradient") {
    write_gradient_json(out, by_id, element, *server, ref);
    return true;
  }
  if (tag == "pattern") {
    write_pattern_json(out, *server, ref);
    return true;
  }
  return false;
}

void write_gradient_json(std::string& out, const ElementById& by_id, const Node& element, const Node& gradient,
                         std::string_view id) {
  std::string units = gradient.attr("gradientUnits");
  if (units.empty()) units = "objectBoundingBox";
  const Rect box = path_bounds(shape_path(element));
  const double bw = box.x1 - box.x0;
  const double bh = box.y1 - box.y0;
  // Dividing by the box needs an area: for a horizontal line bh is 0, so the coordinates stay in
  // user space. The units member is written as declared in both cases.
  const bool normalise = units == "userSpaceOnUse" && !box.empty() && bw > 0 && bh > 0;
  const Mat3 g = parse_transform(gradient.attr("gradientTransform"));
  auto map = [&](Point p) {
    // The gradient's transform comes first because it works in the gradient's own units. With a
    // box from x 10 to 30, a transformed x of 20 is then written as 0.5.
    p = g.apply(p);
    return normalise ? Point{(p.x - box.x0) / bw, (p.y - box.y0) / bh} : p;
  };
  const bool linear = local_name(gradient.tag) == "linearGradient";
  const std::string kind = gradient.attr("data-wexo-gradient-type");
  const char* type = linear ? (kind == "sweep" ? "sweep" : "linear") : (kind == "conical" ? "conical" : "radial");
  out += '{';
  member(out, "type", type, true);
  member(out, "id", id);
  member(out, "units", units);
  out += ",\"coords\":{";
  double angle = 0;
  bool has_angle = true;
  if (linear) {
    const Point p1 = map({length_attr(gradient, "x1", 0), length_attr(gradient, "y1", 0)});
    const Point p2 = map({length_attr(gradient, "x2", 1), length_attr(gradient, "y2", 0)});
    member(out, "x1", p1.x, true);
    member(out, "y1", p1.y);
    member(out, "x2", p2.x);
    member(out, "y2", p2.y);
    if (kind == "sweep") {
      // The list holds centre x, centre y and angle; a missing centre value becomes 0.5 and a
      // missing angle zero. The angle is written with its sign flipped.
      const std::vector<double> list = renderer::parseNumberListStrict(gradient.attr("data-wexo-sweep"));
      const Point centre = map({list.size() > 0 ? list[0] : 0.5, list.size() > 1 ? list[1] : 0.5});
      member(out, "cx", centre.x);
      member(out, "cy", centre.y);
      angle = list.size() > 2 ? -list[2] : -0.0;
    } else {
      // SVG's y axis points down, so y is negated to make counter-clockwise positive: (0,0) to
      // (1,1) gives -45. The mapped points are used, so the diagonal of a 200 by 100 box in user
      // space also gives -45.
      angle = degrees(-(p2.y - p1.y), p2.x - p1.x);
    }
  } else {
    double cx = length_attr(gradient, "cx", 0.5);
    double cy = length_attr(gradient, "cy", 0.5);
    double r = length_attr(gradient, "r", 0.5);
    double fx = cx;
    double fy = cy;
    double r0 = 0;
    const bool conical = kind == "conical";
    if (conical) {
      const std::vector<double> list = renderer::parseNumberListStrict(gradient.attr("data-wexo-conical"));
      // The list runs focus x, focus y, inner radius, centre x, centre y, outer radius. A short
      // list overrides only the values it reaches, and the rest keep what the plain attributes
      // gave.
      if (!list.empty()) {
        fx = list[0];
        fy = list.size() > 1 ? list[1] : cy;
        if (list.size() > 2) r0 = list[2];
        if (list.size() > 3) cx = list[3];
        if (list.size() > 4) cy = list[4];
        if (list.size() > 5) r = list[5];
      }
    }
    const Point centre = map({cx, cy});
    const Point focus = map({fx, fy});
    // A radius has no single axis to be divided by, so the mean of the box sides is used: r 75 in
    // a 200 by 100 box gives 0.5.
    const double mean = (bw + bh) / 2;
    if (normalise && mean > 0) {
      r /= mean;
      r0 /= mean;
    }
    member(out, "cx", centre.x, true);
    member(out, "cy", centre.y);
    member(out, "r", r);
    if (conical) {
      member(out, "r0", r0);
      member(out, "fx", focus.x);
      member(out, "fy", focus.y);
      // When focus and centre coincide there is no direction, and atan2 would turn a tiny rounding
      // difference into an arbitrary angle.
      const bool centred = std::fabs(focus.x - centre.x) < 1e-12 && std::fabs(focus.y - centre.y) < 1e-12;
      angle = centred ? 0 : degrees(-(focus.y - centre.y), focus.x - centre.x);
    } else {
      has_angle = false;
    }
  }
  out += '}';
  if (has_angle) member(out, "angle", round4(angle));
  write_stops(out, by_id, gradient);
  out += '}';
}

}  // namespace svgscene

/*
 * Turns the engine's JSON description of a selection into an `SVGSelectedPanel` and answers a few
 * derived questions about it. Text goes through `from_json_text` to `apply`, which looks each key
 * up with `member` and hands the result to a small reader. A reader gives none for a missing key
 * and for a wrong type alike, so one bad value costs its own field and nothing else. Elements,
 * paints and frames are built by helpers from nested objects, and the paint box is decoded from a
 * string inside the object. The const methods then combine the stored fields, falling back from
 * one source to the next.
 */
#include "Brenlow/models/selection/SVGSelectedPanel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/numbers.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

// The bound fits in a 32-bit int, so a value clamped to it can be cast to int without overflow.
constexpr double kNumberLimit = 1'000'000'000;

// The pointer refers into `object` and is valid only while that JSON value lives unchanged. A key
// holding JSON null gives a pointer to a null value, not nullptr; the readers here reject it by
// type, so it ends up the same as a missing key.
const json* member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> text_of(const json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// A JSON boolean; the numbers 0 and 1 count as false and true.
std::optional<bool> bool_of(const json* value) {
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  // Comparing as double lets 1 and 1.0 both count as true. Any other number, such as 2, is none,
  // and so is the text "true".
  if (value->is_number()) {
    const double d = value->get<double>();
    if (d == 0) return false;
    if (d == 1) return true;
  }
  return std::nullopt;
}

// A JSON number with an integral value.
std::optional<long long> integer_of(const json* value) {
  if (!value || !value->is_number()) return std::nullopt;
  // Values above the signed range must be caught before the conversion, which would not preserve
  // them: 9223372036854775808 gives none, while 9223372036854775807 is kept.
  if (value->is_number_unsigned()) {
    const auto u = value->get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
    return static_cast<long long>(u);
  }
  if (value->is_number_integer()) return value->get<long long>();
  const double d = value->get<double>();
  // 3.0 gives 3 and 3.5 gives none. The bound lies just under 2^63 (about 9.223e18), so the cast
  // below cannot overflow.
  if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
  return static_cast<long long>(d);
}

// Any JSON number; a text is not one.
std::optional<double> number_of(const json* value) {
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

// A text that is wholly one number in C notation.
std::optional<double> numeric_text(std::string_view text) {
  double d = 0;
  if (platform::parse_double(text, &d)) return d;
  return std::nullopt;
}

// A JSON number, or a text that is wholly one number in C notation.
std::optional<double> numeric_of(const json* value) {
  if (!value) return std::nullopt;
  if (value->is_number()) return value->get<double>();
  if (value->is_string()) return numeric_text(value->get_ref<const std::string&>());
  return std::nullopt;
}

// Whole points: 0 when missing, unreadable or not finite.
int attribute_number(std::optional<double> d) {
  // The finite check comes first because clamping does not remove a NaN, and casting one to int is
  // undefined. A finite value is clamped before the cast, so 2e12 becomes 1000000000.
  if (!d || !std::isfinite(*d)) return 0;
  return static_cast<int>(round_half_away(std::clamp(*d, -kNumberLimit, kNumberLimit)));
}
// Accepts numbers and numeric texts alike. A missing key gives 0, so the fields filled from it
// hold a value even when the element lacks the attribute.
int attribute_number(const json* value) { return attribute_number(numeric_of(value)); }

// Unlike `attribute_number`, this keeps a missing or unusable value as none, which is what lets
// `strokeWidthValue` tell "no width given" from a width of 0.
std::optional<double> exact_number(std::optional<double> d) {
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return std::clamp(*d, -kNumberLimit, kNumberLimit);
}
std::optional<double> exact_number(const json* value) { return exact_number(numeric_of(value)); }

// Not clamped and not rounded, so box coordinates keep their fractions and may exceed the limit
// used for attribute numbers.
std::optional<double> finite_number(const json* value) {
  std::optional<double> d = numeric_of(value);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

// Each unreadable side becomes 0 on its own: {"x": 5} gives the box (5, 0, 0, 0).
WexoRect frame_of(const json& object) {
  return {finite_number(member(object, "x")).value_or(0), finite_number(member(object, "y")).value_or(0),
          finite_number(member(object, "width")).value_or(0), finite_number(member(object, "height")).value_or(0)};
}

// Only a value that is not an object gives none; an empty object still gives a box of zeros.
std::optional<WexoRect> frame_object(const json* value) {
  if (!value || !value->is_object()) return std::nullopt;
  return frame_of(*value);
}

SVGAttributes attributes_of(const json& object) {
  SVGAttributes a;
  a.id = text_of(member(object, "id"));
  a.fill = text_of(member(object, "fill"));
  a.stroke = text_of(member(object, "stroke"));
  a.transform = text_of(member(object, "transform"));
  a.style = text_of(member(object, "style"));
  // This key is spelled with an underscore, while the font keys below use hyphens. Lookups are
  // exact, so the other spelling would not be found.
  a.text_anchor = text_of(member(object, "text_anchor"));
  a.font_family = text_of(member(object, "font-family"));
  a.font_weight = text_of(member(object, "font-weight"));
  a.font_size = attribute_number(member(object, "font-size"));
  a.stroke_width = attribute_number(member(object, "stroke-width"));
  a.rx = attribute_number(member(object, "rx"));
  a.ry = attribute_number(member(object, "ry"));
  a.cx = attribute_number(member(object, "cx"));
  a.cy = attribute_number(member(object, "cy"));
  a.x1 = attribute_number(member(object, "x1"));
  a.y1 = attribute_number(member(object, "y1"));
  a.x2 = attribute_number(member(object, "x2"));
  a.y2 = attribute_number(member(object, "y2"));
  // The same key is read a second time to keep the fraction that the whole-number `stroke_width`
  // loses.
  a.stroke_width_exact = exact_number(member(object, "stroke-width"));
  // A "boundingBox" object wins even when some of its sides are missing, and those sides become 0.
  // The fallback is stricter: the element's own x, y, width and height must all be readable,
  // otherwise the box stays none.
  if (const json* box = member(object, "boundingBox"); box && box->is_object()) {
    a.frame_attr = frame_of(*box);
  } else {
    std::optional<double> x = finite_number(member(object, "x"));
    std::optional<double> y = finite_number(member(object, "y"));
    std::optional<double> w = finite_number(member(object, "width"));
    std::optional<double> h = finite_number(member(object, "height"));
    if (x && y && w && h) a.frame_attr = WexoRect{*x, *y, *w, *h};
  }
  return a;
}

// Used as an all-or-nothing test before a list is read: one item that is not an object makes the
// caller skip the whole list. An empty list passes.
bool all_objects(const json& list) {
  return std::all_of(list.begin(), list.end(), [](const json& item) { return item.is_object(); });
}

// The record form of attributes_of: every value is a text, as the engine
// writes them, and the box is the shape's own.
SVGAttributes attributes_of_record(const std::vector<std::pair<std::string_view, std::string_view>>& attributes,
                                   const std::optional<WexoRect>& box) {
  // The attributes are searched in order, so when a name occurs twice the first one counts. The
  // text is copied, so the result does not depend on the caller's views.
  const auto text = [&](std::string_view key) -> std::optional<std::string> {
    for (const auto& [name, value] : attributes) {
      if (name == key) return std::string(value);
    }
    return std::nullopt;
  };
  const auto number = [&](std::string_view key) -> std::optional<double> {
    for (const auto& [name, value] : attributes) {
      if (name == key) return numeric_text(value);
    }
    return std::nullopt;
  };
  SVGAttributes a;
  a.id = text("id");
  a.fill = text("fill");
  a.stroke = text("stroke");
  a.transform = text("transform");
  a.style = text("style");
  a.text_anchor = text("text_anchor");
  a.font_family = text("font-family");
  a.font_weight = text("font-weight");
  a.font_size = attribute_number(number("font-size"));
  a.stroke_width = attribute_number(number("stroke-width"));
  a.rx = attribute_number(number("rx"));
  a.ry = attribute_number(number("ry"));
  a.cx = attribute_number(number("cx"));
  a.cy = attribute_number(number("cy"));
  a.x1 = attribute_number(number("x1"));
  a.y1 = attribute_number(number("y1"));
  a.x2 = attribute_number(number("x2"));
  a.y2 = attribute_number(number("y2"));
  a.stroke_width_exact = exact_number(number("stroke-width"));
  // The caller's box is taken as it is, and none stays none. Any x, y, width or height among the
  // attributes is not consulted here.
  a.frame_attr = box;
  return a;
}

// Recursive. Callers start at depth 0, and each level of children adds one.
SVGElement element_of(const json& object, int depth) {
  SVGElement e;
  e.tag = text_of(member(object, "tag"));
  e.text = text_of(member(object, "text"));
  if (const json* attrs = member(object, "attributes"); attrs && attrs->is_object()) e.attributes = attributes_of(*attrs);
  const json* children = member(object, "children");
  // An element at depth 63 still reads its children; those are at depth 64 and keep their own
  // lists empty. The element at the limit keeps its tag, text and attributes.
  if (children && children->is_array() && all_objects(*children) && depth < SVGSelectedPanel::kMaxElementDepth) {
    e.children.reserve(children->size());
    for (const json& child : *children) e.children.push_back(element_of(child, depth + 1));
  }
  return e;
}

// Offset and colour get defaults, but a missing opacity stays none so that a reader can tell it
// from an explicit value.
WexoSwatchGradientStop stop_of(const json& object) {
  WexoSwatchGradientStop stop;
  stop.offset = finite_number(member(object, "offset")).value_or(0);
  stop.color = text_of(member(object, "color")).value_or("#000000");
  stop.opacity = finite_number(member(object, "opacity"));
  return stop;
}

// Gives a preview only for the types tested below. Any other type gives none, even when the object
// has an id or other readable keys.
std::optional<WexoPaintPreview> paint_of(const json* value) {
  if (!value || !value->is_object()) return std::nullopt;
  std::optional<std::string> type = text_of(member(*value, "type"));
  if (!type) return std::nullopt;
  WexoPaintPreview paint;
  paint.type = *type;
  paint.id = text_of(member(*value, "id")).value_or("");
  if (*type == "pattern") {
    // Each text is assigned only when present, so the defaults declared in `WexoPaintPreview`
    // remain otherwise: "dots", "#808080" and "none".
    if (auto tile = text_of(member(*value, "tile"))) paint.tile = *tile;
    if (auto color = text_of(member(*value, "color"))) paint.color = *color;
    if (auto background = text_of(member(*value, "background"))) paint.background = *background;
    paint.tileSize = finite_number(member(*value, "tileSize")).value_or(12);
    return paint;
  }
  if (*type == "linear" || *type == "radial" || *type == "sweep" || *type == "conical") {
    WexoGradientPayload gradient;
    gradient.type = *type;
    // A bad item in the stops drops all of them, but the gradient itself is still returned with
    // its type and other values.
    if (const json* stops = member(*value, "stops"); stops && stops->is_array() && all_objects(*stops)) {
      for (const json& stop : *stops) gradient.stops.push_back(stop_of(stop));
    }
    if (const json* coords = member(*value, "coords"); coords && coords->is_object()) {
      std::map<std::string, double> map;
      // Here unreadable entries are skipped one by one: {"x1": 0, "y1": null} keeps only x1. An
      // empty object gives an empty map.
      for (const auto& [key, item] : coords->items()) {
        if (std::optional<double> d = finite_number(&item)) map.emplace(key, *d);
      }
      gradient.coords = std::move(map);
    }
    gradient.units = text_of(member(*value, "units"));
    gradient.angle = finite_number(member(*value, "angle"));
    paint.gradient = std::move(gradient);
    return paint;
  }
  return std::nullopt;
}

// All or nothing, unlike the gradient coords: a single value that is not a text makes the whole
// map none.
std::optional<std::map<std::string, std::string>> text_map_of(const json* value) {
  if (!value || !value->is_object()) return std::nullopt;
  std::map<std::string, std::string> map;
  for (const auto& [key, item] : value->items()) {
    if (!item.is_string()) return std::nullopt;
    map.emplace(key, item.get<std::string>());
  }
  return map;
}

}  // namespace

SVGSelectedPanel SVGSelectedPanel::apply(const json& object) {
  SVGSelectedPanel p;
  if (!object.is_object()) return p;
  const json& o = object;
  p.nodeName = text_of(member(o, "nodename"));
  // The panel's own numbers go through `number_of`, which rejects texts. A blur of "3" therefore
  // falls back to 0, whereas an element's "stroke-width" of "3" is read as 3.
  p.blur = number_of(member(o, "blur")).value_or(0);
  p.currentLayerName = text_of(member(o, "currentLayerName"));
  p.strokeStyles = text_map_of(member(o, "strokeStyles"));
  p.multiselected = integer_of(member(o, "multiselected")).value_or(0);
  p.currentMode = text_of(member(o, "currentMode"));
  p.angle = number_of(member(o, "angle")).value_or(0);
  p.tagName = text_of(member(o, "tagName"));
  p.opacity = number_of(member(o, "opacity")).value_or(100);
  p.opacity_mixed = bool_of(member(o, "opacity_mixed")).value_or(false);
  p.stroke_width_mixed = bool_of(member(o, "strokeWidth_mixed")).value_or(false);
  p.stroke_miterlimit_mixed = bool_of(member(o, "strokeMiterlimit_mixed")).value_or(false);
  // Left as none when missing, so that `strokeWidthValue` can move on to its next source.
  p.stroke_width_multi = number_of(member(o, "strokeWidth"));
  p.blend = text_of(member(o, "blend"));
  p.knockout = bool_of(member(o, "knockout"));
  p.knockout_group = bool_of(member(o, "knockoutGroup"));
  p.strokeStyle = text_of(member(o, "strokeStyle"));
  p.strokeLinecap = text_of(member(o, "strokeLinecap"));
  p.strokeLinejoin = text_of(member(o, "strokeLinejoin"));
  p.strokeMiterlimit = number_of(member(o, "strokeMiterlimit"));
  p.strokeAlign = text_of(member(o, "strokeAlign"));
  p.strokeAlignClosed = bool_of(member(o, "strokeAlignClosed"));
  p.nonScalingStroke = bool_of(member(o, "nonScalingStroke"));
  p.markerStart = text_of(member(o, "markerStart"));
  p.markerEnd = text_of(member(o, "markerEnd"));
  p.markerScale = number_of(member(o, "markerScale"));
  p.markerScaleMixed = bool_of(member(o, "markerScale_mixed")).value_or(false);
  p.markerEligible = bool_of(member(o, "markerEligible"));
  // The paint box arrives as JSON text inside a string, so a nested object under this key is
  // ignored. Its decoding is strict, but a failure only leaves `paintbox` empty and the fields
  // after it are still read.
  if (std::optional<std::string> box = text_of(member(o, "paintbox"))) p.paintbox = WexoPaintBoxModel::decode(*box);
  p.fill_paint = paint_of(member(o, "fill_paint"));
  p.stroke_paint = paint_of(member(o, "stroke_paint"));
  // Both this element and the ones in the list below start at depth 0, so each tree has the full
  // depth to itself.
  if (const json* e = member(o, "svg_element"); e && e->is_object()) p.svgElement = element_of(*e, 0);
  if (const json* list = member(o, "svgMultiElements"); list && list->is_array() && all_objects(*list)) {
    p.svgMultiElements.reserve(list->size());
    for (const json& item : *list) p.svgMultiElements.push_back(element_of(item, 0));
  }
  p.svgMultiElementsFrame = frame_object(member(o, "svgMultiElementsFrame"));
  p.svgElementFrame = frame_object(member(o, "svgElementFrame"));
  p.pathEdit = bool_of(member(o, "pathEdit")).value_or(false);
  p.has_selection = bool_of(member(o, "has_selection")).value_or(false);
  p.fill_mixed = bool_of(member(o, "fill_mixed")).value_or(false);
  p.stroke_mixed = bool_of(member(o, "stroke_mixed")).value_or(false);
  if (const json* point = member(o, "ep_point"); point && point->is_object()) {
    WexoPPoint ep;
    // Missing coordinates become 0 rather than none once the point is an object. A missing type
    // also becomes 0, which is no known kind, so `type` is then none.
    ep.x = attribute_number(member(*point, "x"));
    ep.y = attribute_number(member(*point, "y"));
    ep.type = wexo_ppoint_kind(attribute_number(member(*point, "type")));
    p.ep_point = ep;
  }
  p.text_content = text_of(member(o, "textContent"));
  // Only integral JSON numbers count: 12.0 gives 12, while 12.5 and "12" give none, which
  // `selectionFrame` treats as 0.
  p.path_x = integer_of(member(o, "path_x"));
  p.path_y = integer_of(member(o, "path_y"));
  return p;
}

std::optional<SVGSelectedPanel> SVGSelectedPanel::from_json_text(std::string_view text) {
  // With exceptions switched off, malformed text comes back as a discarded value instead of
  // throwing.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  return apply(root);
}

std::optional<std::string> SVGSelectedPanel::elementId() const {
  if (!svgElement || !svgElement->attributes) return std::nullopt;
  return svgElement->attributes->id;
}

// For a path or a path being edited only the origin is replaced; the size still comes from the
// element's box. With box (10, 20, 30, 40), path_x 7 and no path_y, the result is (7, 0, 30, 40).
WexoRect SVGSelectedPanel::selectionFrame() const {
  WexoRect frame;
  if (svgElement && svgElement->attributes && svgElement->attributes->frame_attr) {
    frame = *svgElement->attributes->frame_attr;
  }
  if (isPath() || isEditPath()) {
    frame.x = static_cast<double>(path_x.value_or(0));
    frame.y = static_cast<double>(path_y.value_or(0));
  }
  return frame;
}

// The order matters because `stroke_width` is 0 when `apply` found no width. An exact 2.4 is
// returned at once, and so is an exact 0. Without an exact width, the selection-wide value is
// tried before the whole-number one, since that 0 would otherwise hide it.
double SVGSelectedPanel::strokeWidthValue() const {
  if (svgElement && svgElement->attributes) {
    const SVGAttributes& a = *svgElement->attributes;
    if (a.stroke_width_exact) return *a.stroke_width_exact;
    if (stroke_width_multi) return *stroke_width_multi;
    if (a.stroke_width) return *a.stroke_width;
    return 0;
  }
  return stroke_width_multi.value_or(0);
}

namespace {

// Every optional on the way to the solid colour is tested, and a gap at any step falls through to
// the element's attribute. That attribute is returned as written, so the result need not be a hex
// colour. A solid colour that is an empty text still counts as found.
std::string hex_of(const std::optional<WexoPaintBoxModel>& box, bool fill, const std::optional<SVGElement>& element) {
  if (box) {
    const std::optional<SVGSinglePaintBoxInfoModel>& info = fill ? box->fill : box->stroke;
    if (info && info->paint && info->paint->solidColor) return *info->paint->solidColor;
  }
  if (element && element->attributes) {
    const std::optional<std::string>& attr = fill ? element->attributes->fill : element->attributes->stroke;
    if (attr) return *attr;
  }
  return "";
}

}  // namespace

std::string SVGSelectedPanel::fillHexString() const { return hex_of(paintbox, true, svgElement); }
std::string SVGSelectedPanel::strokeHexString() const { return hex_of(paintbox, false, svgElement); }

// Sets the tag and attributes only; `text` stays none and `children` stays empty. The attributes
// are set even for an empty list, with their whole-number fields at 0.
SVGElement SVGSelectedPanel::element_of_record(
    std::string_view tag, const std::vector<std::pair<std::string_view, std::string_view>>& attributes,
    const std::optional<WexoRect>& box) {
  SVGElement e;
  e.tag = std::string(tag);
  e.attributes = attributes_of_record(attributes, box);
  return e;
}

}  // namespace brenlow

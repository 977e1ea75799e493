/*
 * Finds, swaps and gathers the fill and stroke texts of node trees. A repaint starts in
 * recolor_brush_art, which gathers the normalised colours of all variants with collect_paints and,
 * when fewer than two come out, sends each top node through recolor_paints. That function asks
 * paint_of for the value and where it was found, then hands the same flag to set_paint, so a value
 * is replaced in the place it was read from. brush_paint_of supplies the other end, the paint of a
 * source tree.
 */
#include "vector-engine/effects/brush_art_paint.h"

#include <deque>
#include <utility>
#include <vector>

#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/style_declarations.h"

namespace svgscene {

namespace {

// Where a style declaration of the property sits: its ':' and its end.
struct DeclarationPlace {
  bool found = false;
  std::size_t colon = 0;
  std::size_t end = 0;
};

// Offsets are into the whole style text, not the piece, so set_paint can cut with them directly.
// Names in the style are lower-cased before the comparison, so the property must be passed in
// lower case.
DeclarationPlace find_declaration(std::string_view style, std::string_view property) {
  std::size_t start = 0;
  while (start <= style.size()) {
    const std::size_t end = declaration_end(style, start);
    const std::string_view piece = style.substr(start, end - start);
    const std::size_t colon = piece.find(':');
    if (colon != std::string_view::npos && trim_lower(piece.substr(0, colon)) == property) {
      return {true, start + colon, end};
    }
    if (end >= style.size()) break;
    start = end + 1;
  }
  return {};
}

// Works for const and mutable trees alike. The visitor may edit attributes but must not add or
// remove children, because the stack holds pointers into the child lists.
template <typename NodeT, typename Visit>
void each_element(NodeT& node, Visit visit) {
  std::vector<NodeT*> stack{&node};
  while (!stack.empty()) {
    NodeT* current = stack.back();
    stack.pop_back();
    if (current->type == NodeType::element) visit(*current);
    // Pushed in reverse so that the first child is popped first and elements are visited in
    // document order.
    for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) stack.push_back(&*it);
  }
}

}  // namespace

bool is_plain_paint(std::string_view value) {
  const std::string v = trim_lower(value);
  return !(v.empty() || v == "none" || v == "inherit" || v == "transparent" || v == "currentcolor" ||
           v.rfind("url(", 0) == 0);
}

std::string paint_of(const Node& node, std::string_view property, bool* from_style) {
  const std::string style = node.attr("style");
  std::size_t start = 0;
  while (!style.empty() && start <= style.size()) {
    const std::size_t end = declaration_end(style, start);
    const std::string_view piece = std::string_view(style).substr(start, end - start);
    const std::size_t colon = piece.find(':');
    if (colon != std::string_view::npos && trim_lower(piece.substr(0, colon)) == property) {
      std::string value = trim(piece.substr(colon + 1));
      if (value.empty()) break;
      if (from_style != nullptr) *from_style = true;
      return value;
    }
    if (end >= style.size()) break;
    start = end + 1;
  }
  // Also reached when the style names the property with an empty value; the attribute then
  // decides.
  if (from_style != nullptr) *from_style = false;
  return node.attr(property);
}

void set_paint(Node& node, std::string_view property, std::string_view value, bool in_style) {
  if (in_style) {
    for (Attr& attr : node.attrs) {
      if (local_name(attr.qname) != "style" || !attr.has_value) continue;
      const DeclarationPlace place = find_declaration(attr.value, property);
      if (!place.found) return;
      // Everything between the colon and the end of the declaration is replaced, leading spaces
      // included. In "fill: red;stroke:blue" the colon is at 4 and the end at 9, so writing "#000"
      // to fill gives "fill:#000;stroke:blue".
      attr.value = attr.value.substr(0, place.colon + 1) + std::string(value) + attr.value.substr(place.end);
      attr.dirty = true;
      return;
    }
    return;
  }
  if (Attr* attr = node.find_attr(property)) {
    attr->value = std::string(value);
    attr->has_value = true;
    // An attribute that had no quote character gets one, since the new value needs delimiting.
    if (attr->quote == 0) attr->quote = '"';
    attr->dirty = true;
    return;
  }
  node.attrs.push_back(make_attr(property, value));
}

std::string normalize_color(std::string_view value) {
  std::string v = trim_lower(value);
  // "#Abc" is lower-cased above and becomes "#aabbcc". Other notations stay as text, so "red" and
  // "#ff0000" count as two colours.
  if (v.size() == 4 && v[0] == '#') v = std::string{'#', v[1], v[1], v[2], v[2], v[3], v[3]};
  return v;
}

void collect_paints(const Node& node, std::set<std::string>& out) {
  each_element(node, [&](const Node& element) {
    for (std::string_view property : {"fill", "stroke"}) {
      const std::string value = paint_of(element, property);
      if (is_plain_paint(value)) out.insert(normalize_color(value));
    }
  });
}

void recolor_paints(Node& node, std::string_view fill, std::string_view stroke) {
  each_element(node, [&](Node& element) {
    const std::pair<std::string_view, std::string_view> sides[] = {{"fill", fill}, {"stroke", stroke}};
    for (const auto& [property, value] : sides) {
      bool from_style = false;
      if (is_plain_paint(paint_of(element, property, &from_style))) set_paint(element, property, value, from_style);
    }
  });
}

BrushPaint brush_paint_of(const Node& node) {
  BrushPaint paint;
  std::deque<const Node*> queue{&node};
  // Stops as soon as both sides are filled; the fill and the stroke may come from different
  // elements.
  while (!queue.empty() && (paint.fill.empty() || paint.stroke.empty())) {
    const Node* current = queue.front();
    queue.pop_front();
    if (current->type == NodeType::element) {
      if (paint.fill.empty()) {
        std::string fill = paint_of(*current, "fill");
        if (is_plain_paint(fill)) paint.fill = std::move(fill);
      }
      if (paint.stroke.empty()) {
        std::string stroke = paint_of(*current, "stroke");
        if (is_plain_paint(stroke)) paint.stroke = std::move(stroke);
      }
    }
    for (const Node& child : current->children) queue.push_back(&child);
  }
  return paint;
}

void recolor_brush_art(std::vector<std::vector<Node>>& variants, const BrushPaint* paint) {
  if (paint == nullptr || (paint->fill.empty() && paint->stroke.empty())) return;
  // One set for all variants together: two variants of one colour each, but not the same one,
  // already count as several colours.
  std::set<std::string> colours;
  for (const std::vector<Node>& art : variants) {
    for (const Node& node : art) collect_paints(node, colours);
  }
  if (colours.size() >= 2) return;
  const bool fill_plain = is_plain_paint(paint->fill);
  const bool stroke_plain = is_plain_paint(paint->stroke);
  std::string fill = "#000000";
  std::string stroke = "#000000";
  if (fill_plain && stroke_plain) {
    fill = paint->fill;
    stroke = paint->stroke;
  } else if (fill_plain) {
    // A single plain side paints both: a path with fill "none" and stroke "#f00" turns the art's
    // fills and strokes to "#f00". With neither side plain, black stays.
    fill = stroke = paint->fill;
  } else if (stroke_plain) {
    fill = stroke = paint->stroke;
  }
  for (std::vector<Node>& art : variants) {
    for (Node& node : art) {
      recolor_paints(node, fill, stroke);
      // Art without any plain paint gave recolor_paints nothing to replace. A top element that
      // sets neither side gets a fill attribute, which its children inherit; one with fill "none"
      // is left alone.
      if (colours.empty() && node.type == NodeType::element && paint_of(node, "fill").empty() &&
          paint_of(node, "stroke").empty()) {
        set_paint(node, "fill", fill, false);
      }
    }
  }
}

}  // namespace svgscene

/*
 * Reads and rewrites one presentation property that may stand in an element's style text or in an
 * attribute of the same name. Readers and the style writer share one scan that yields offsets into
 * the style text, so a rewrite replaces the value alone and keeps the bytes around it. The
 * in_style flag a reader reports is what set_style_or_attr takes, so that the new value lands
 * where the old one was found.
 */
#include "vector-engine/scene/inline_style.h"

#include <cstddef>

#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/style_declarations.h"

namespace svgscene {

namespace {

// Blanks of declaration values: space, tab, line feed and carriage return.
std::string_view trim_value(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Offsets rather than a copied value, because the reader cuts the value out while the writer keeps
// what lies on both sides of it.
struct Declaration {
  bool found = false;
  std::size_t value_start = 0;  // just after the ':'
  std::size_t value_end = 0;    // the ';' that ends it, or the text's end
};

// The first declaration of `property`. A name runs from the current place to
// the next ':', so a piece without one joins the declaration after it.
Declaration find_declaration(std::string_view text, std::string_view property) {
  // For "fill" in "color:red;fill:blue", the first colon is at 5 and its value ends at 9, so the
  // scan resumes at 10, finds the colon at 14 and returns the range 15 to 19.
  std::size_t p = 0;
  while (p <= text.size()) {
    const std::size_t colon = text.find(':', p);
    if (colon == std::string_view::npos) return {};
    const std::size_t end = declaration_end(text, colon + 1);
    if (trim_lower(text.substr(p, colon - p)) == property) return {true, colon + 1, end};
    if (end >= text.size()) return {};
    p = end + 1;
  }
  return {};
}

}  // namespace

std::string style_declaration_value(const Node& node, std::string_view property) {
  const Attr* style = node.find_attr("style");
  if (style == nullptr) return {};
  const Declaration d = find_declaration(style->value, property);
  if (!d.found) return {};
  return std::string(trim_value(std::string_view(style->value).substr(d.value_start, d.value_end - d.value_start)));
}

std::string style_or_attr(const Node& node, std::string_view property, bool* in_style) {
  std::string value = style_declaration_value(node, property);
  // A blank declaration such as "fill: ;" counts as absent here, so the attribute decides.
  if (in_style != nullptr) *in_style = !value.empty();
  if (!value.empty()) return value;
  return node.attr(property);
}

std::string style_or_attr_trimmed(const Node& node, std::string_view property, bool* in_style) {
  // Kept locally because in_style may be null, while the choice to trim depends on it.
  bool from_style = false;
  std::string value = style_or_attr(node, property, &from_style);
  if (in_style != nullptr) *in_style = from_style;
  return from_style ? value : std::string(trim_value(value));
}

std::string style_set_property(std::string_view style, std::string_view property, std::string_view value) {
  const Declaration d = find_declaration(style, property);
  std::string out;
  if (d.found) {
    out.append(style.substr(0, d.value_start));
    out.append(value);
    out.append(style.substr(d.value_end));
    return out;
  }
  out.append(style);
  // "fill:red" plus stroke blue becomes "fill:red;stroke:blue;"; without this separator the new
  // name would run into the old value.
  if (!out.empty() && out.back() != ';') out.push_back(';');
  out.append(property);
  out.push_back(':');
  out.append(value);
  out.push_back(';');
  return out;
}

void set_node_attr(Node& node, std::string_view name, std::string_view value) {
  if (Attr* attr = node.find_attr(name)) {
    attr->value = value;
    attr->has_value = true;
    attr->dirty = true;
    attr->raw.clear();
    // An unquoted entry gains quotes, since the new value may hold blanks that would end it early.
    if (attr->quote == 0) attr->quote = '"';
    if (attr->lead.empty()) attr->lead = " ";
    return;
  }
  // Appending can move the whole list, so Attr pointers obtained earlier must not be used
  // afterwards.
  node.attrs.push_back(make_attr(name, value));
}

void set_style_or_attr(Node& node, std::string_view property, std::string_view value, bool in_style) {
  if (!in_style) {
    set_node_attr(node, property, value);
    return;
  }
  set_node_attr(node, "style", style_set_property(node.attr("style"), property, value));
}

}  // namespace svgscene

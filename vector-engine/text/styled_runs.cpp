/*
 * Writes runs of equally styled characters into a line node and derives the matching font for area
 * layout. A writer gathers text in a pending run and flushes it; both flush functions end in
 * append_run, which picks a plain text child or a tspan from styled_tspan. area_font_for_style
 * reads the same style keys with the same script scale and tracking conversion, so a change to
 * either conversion affects both layout and stored markup.
 */
#include "vector-engine/text/styled_runs.h"

#include <utility>
#include <vector>

#include "vector-engine/scene/number_text.h"
#include "vector-engine/text/text_codecs.h"
#include "vector-engine/text/text_links.h"

namespace svgscene {

namespace {

// Shared by the written font-size and the layout font, which must shrink scripts alike.
constexpr double kScriptScale = 0.583;

// A missing key reads as an empty string, which wexo_append_css_decl then drops.
std::string value_of(const StyleMap& style, const char* key) {
  auto it = style.find(key);
  return it == style.end() ? std::string() : it->second;
}

bool is_script(const StyleMap& style) {
  const std::string shift = value_of(style, "bs");
  return shift == "super" || shift == "sub";
}

void append_run(Node& line, const std::string& signature, const std::string& text, const StyleMap& style,
                double base_size, bool edit_order) {
  // An empty signature stands for no style. The text is escaped here, once, as styled_tspan
  // expects it escaped already.
  if (signature.empty()) {
    line.children.push_back(make_text_node(xml_escape(text)));
  } else {
    line.children.push_back(styled_tspan(style, xml_escape(text), edit_order, base_size));
  }
}

}  // namespace

Node styled_tspan(const StyleMap& style, const std::string& escaped_text, bool edit_order, double base_size) {
  const bool has_size = style.contains("fs");
  const bool script = is_script(style);
  // The style's own size wins over the base size, and either is scaled for a script: 20 gives
  // 11.66px, and a base of 16 alone gives 9.33px. With neither an own size nor a script, no
  // font-size is written.
  std::string size;
  if (has_size) {
    size = format_2dp(leading_number(style.at("fs")) * (script ? kScriptScale : 1.0)) + "px";
  } else if (script) {
    size = format_2dp(base_size * kScriptScale) + "px";
  }
  std::string shift = value_of(style, "bs");
  // "super" and "sub" pass through as keywords; other values become points, so 3 gives "3pt", and
  // zero drops the declaration.
  if (!shift.empty() && !script) {
    const double v = leading_number(shift);
    shift = v != 0 ? format_2dp(v) + "pt" : std::string();
  }
  const std::string spacing = style.contains("ts") ? wexo_tracking_to_em(style.at("ts")) : std::string();

  std::string decls;
  const auto decl = [&](const char* name, const std::string& value) { wexo_append_css_decl(decls, name, value); };
  // Keep both sequences as they are, since stored bytes depend on them. In the edit order an own
  // size follows baseline-shift, while a size derived from the base follows font-style.
  if (edit_order) {
    decl("text-decoration", value_of(style, "td"));
    decl("baseline-shift", shift);
    if (has_size) decl("font-size", size);
    decl("font-variant", value_of(style, "fv"));
    decl("text-transform", value_of(style, "tt"));
    decl("font-family", value_of(style, "ff"));
    decl("font-weight", value_of(style, "fw"));
    decl("font-style", value_of(style, "fi"));
    if (!has_size) decl("font-size", size);
    decl("letter-spacing", spacing);
    decl("font-variation-settings", value_of(style, "vf"));
  } else {
    decl("font-family", value_of(style, "ff"));
    decl("font-weight", value_of(style, "fw"));
    decl("font-style", value_of(style, "fi"));
    decl("text-decoration", value_of(style, "td"));
    decl("text-transform", value_of(style, "tt"));
    decl("font-variant", value_of(style, "fv"));
    decl("baseline-shift", shift);
    decl("font-size", size);
    decl("letter-spacing", spacing);
    decl("font-variation-settings", value_of(style, "vf"));
  }

  std::vector<std::pair<std::string, std::string>> attrs;
  if (std::string fill = value_of(style, "fill"); !fill.empty()) attrs.emplace_back("fill", std::move(fill));
  if (std::string swatch = value_of(style, "fsw"); !swatch.empty()) attrs.emplace_back("se:fill-swatch", std::move(swatch));
  if (!decls.empty()) attrs.emplace_back("style", std::move(decls));
  attrs.emplace_back("xml:space", "preserve");
  Node span = make_container_element("tspan", attrs);
  if (!escaped_text.empty()) span.children.push_back(make_text_node(escaped_text));
  return span;
}

void flush_styled_run(StyledRunState& state) {
  if (!state.open) return;
  // Without a line the text is dropped, yet the run still closes.
  if (state.line != nullptr) append_run(*state.line, state.signature, state.text, state.style, state.base_size, true);
  state.text.clear();
  state.open = false;
}

void wexo_flush_text_run(bool& pending, const std::string& key, std::string& text, Node& line, const StyleMap& style,
                         double base_size) {
  // A second flush in a row does nothing. The key and style stay as they were, so the caller sets
  // them for its next run.
  if (!pending) return;
  append_run(line, key, text, style, base_size, false);
  text.clear();
  pending = false;
}

AreaFont area_font_for_style(const AreaFont& base, const StyleMap& style) {
  AreaFont font = base;
  const auto set = [&](const char* key, std::string& field) {
    if (std::string v = value_of(style, key); !v.empty()) field = std::move(v);
  };
  set("ff", font.family);
  if (const std::string fs = value_of(style, "fs"); !fs.empty()) {
    // A size that is zero, negative or unreadable keeps the base size.
    if (const double v = leading_number(fs); v > 0) font.size = v;
  }
  set("fw", font.weight);
  set("fi", font.style);
  // Must follow the size step, so that the style's own size is scaled too. Unlike the written
  // size, this one is not rounded: 16 gives 9.328.
  if (is_script(style)) font.size *= kScriptScale;
  if (const std::string ts = value_of(style, "ts"); !ts.empty()) font.letter_spacing = wexo_tracking_to_em(ts);
  set("vf", font.variation_settings);
  return font;
}

std::string wexo_tracking_to_em(const std::string& tracking) {
  if (tracking.empty()) return {};
  // Six decimals matter for small values: a tracking of 5 is 0.005em, which two decimals would
  // turn into 0.01em.
  return format_6dp(leading_number(tracking) / 1000) + "em";
}

void wexo_append_css_decl(std::string& style, const char* name, const std::string& value) {
  if (value.empty()) return;
  style += name;
  style += ':';
  style += value;
  style += ';';
}

void wexo_collect_text(const Node& node, std::string& out) {
  for_each_text_node(node, [&out](const Node& text) { out += text.text; });
}

}  // namespace svgscene

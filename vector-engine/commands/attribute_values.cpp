/*
 * Reads blend mode, opacity, knockout and stroke alignment back from a node's attributes and
 * inline style. For the last three, the readers that take a node fetch the texts and pass them to
 * the matching `_from` function, which holds the rule, so both routes give the same answer. Blend
 * mode works on the node directly and checks keywords against the renderer's table. Unreadable
 * settings give a default, not an error.
 */
#include "vector-engine/commands/attribute_values.h"

#include "vector-engine/render/blend_modes.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/style_declarations.h"

namespace svgscene {

namespace {

// The renderer's table names every keyword but "normal", each with the
// attribute that carries it.
bool blend_table_has(std::string_view attribute, std::string_view mode) {
  int count = 0;
  const renderer::BlendEntry* table = renderer::blend_table(&count);
  for (int i = 0; i < count; ++i) {
    if (table[i].attribute == attribute && table[i].name == mode) return true;
  }
  return false;
}

}  // namespace

bool is_css_blend_mode(std::string_view mode) { return mode == "normal" || blend_table_has("mix-blend-mode", mode); }

bool is_porter_duff_mode(std::string_view mode) { return blend_table_has("data-wexo-blend", mode); }

std::string effective_blend_mode(const Node& node) {
  std::string wexo = trim_lower(node.attr("data-wexo-blend"));
  // A keyword the table does not list is passed over here, while a "mix-blend-mode" text found
  // further down is returned without a table check.
  if (is_porter_duff_mode(wexo)) return wexo;
  for (const StyleDeclaration& d : parse_style_declarations(node.attr("style"))) {
    if (d.name == "mix-blend-mode" && !d.value.empty()) return ascii_lower(d.value);
  }
  std::string mix = trim_lower(node.attr("mix-blend-mode"));
  return mix.empty() ? std::string("normal") : mix;
}

namespace {

// The view points into the attribute's own storage, so it must not outlive a change to that
// attribute.
std::string_view setting_text(const Node& node, std::string_view name) {
  const Attr* a = node.find_attr(name);
  return a != nullptr ? std::string_view(a->value) : std::string_view();
}

}  // namespace

double effective_opacity(const Node& node) { return opacity_from(setting_text(node, "style"), setting_text(node, "opacity")); }

bool is_knockout_group(const Node& node) {
  return knockout_from(setting_text(node, "data-wexo-knockout"), setting_text(node, "data-knockout"));
}

std::string stroke_align_of(const Node& node) { return stroke_align_from(setting_text(node, "data-wexo-stroke-align")); }

double opacity_from(std::string_view style, std::string_view opacity) {
  double value = 1;
  if (!style.empty()) {
    for (const StyleDeclaration& d : parse_style_declarations(style)) {
      // A declaration without a leading number is skipped, so "opacity:inherit;opacity:.5" reads
      // as 0.5.
      if (d.name == "opacity" && parse_leading_number(d.value, &value)) return value;
    }
  }
  if (parse_leading_number(opacity, &value)) return value;
  return 1;
}

bool knockout_from(std::string_view wexo_knockout, std::string_view knockout) {
  std::string flag = trim_lower(wexo_knockout);
  // The older flag counts when the newer one is blank; "0" beside an older "1" stays off.
  if (flag.empty()) flag = trim_lower(knockout);
  return flag == "1" || flag == "true" || flag == "on";
}

std::string stroke_align_from(std::string_view wexo_stroke_align) {
  std::string align = trim_lower(wexo_stroke_align);
  return align == "inside" || align == "outside" ? align : std::string("center");
}

}  // namespace svgscene

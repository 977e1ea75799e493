#pragma once

// The blend modes an element can ask for, by name, and what Cairo does for
// each. One table holds both attributes' names.

#include <cairo.h>

#include <string_view>

#include "vector-engine/scene/node.h"

namespace svgscene::renderer {

enum class BlendMode : int {
  clear, src, dst, src_over, dst_over, src_in, dst_in, src_out, dst_out, src_atop, dst_atop, xor_, plus,
  modulate, multiply, screen, overlay, darken, lighten, color_dodge, color_burn, hard_light, soft_light,
  difference, exclusion, hue, saturation, color, luminosity
};

struct BlendEntry {
  std::string_view attribute;  // "data-wexo-blend" or "mix-blend-mode"
  std::string_view name;
  BlendMode mode;
  // Cairo's operator; modulate has none and is composited by our own kernel.
  cairo_operator_t op;
};

// Every entry, in table order.
const BlendEntry* blend_table(int* count);

// The Cairo operator of a "mix-blend-mode" name (lower-case), "normal"
// included; false for any other name.
bool mix_blend_operator(std::string_view name, cairo_operator_t* out);

// True when the element needs a blend layer, with its mode: a
// "data-wexo-blend" name wins (src-over meaning no layer); otherwise
// "mix-blend-mode" from the style declarations or the attribute, where
// "normal" means no layer.
bool blendMode(const Node& element, BlendMode* out);

}  // namespace svgscene::renderer

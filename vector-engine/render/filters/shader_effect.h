#pragma once

// The closing stage a `filter` element may ask for with "data-wexo-sksl":
// duotone, film grain or a halftone screen over the filter's result. Each
// runs per pixel on the CPU in 32-bit floats, in row bands.

#include <cstdint>

#include "vector-engine/render/filters/premultiplied_kernels.h"
#include "vector-engine/scene/node.h"

namespace svgscene::filters {

enum class ShaderEffectMode { none = 0, duotone = 1, grain = 2, halftone = 3 };

// Colours are 32-bit ARGB (alpha in the top byte), unpremultiplied.
struct ShaderEffect {
  ShaderEffectMode mode = ShaderEffectMode::none;
  std::uint32_t shadow = 0xff000000u;
  std::uint32_t highlight = 0xffffffffu;
  std::uint32_t ink = 0xff000000u;
  double amount = 0.35;  // 0..1
  double seed = 0;
  double cell = 6;  // at least 1
  double angle = 45;  // degrees
};

// The stage the filter element names, read anew at every build. An unknown
// non-empty name sets *unsupported and gives mode none.
ShaderEffect read_shader_effect(const Node& filter_node, bool* unsupported);

// The attribute trimmed and read as a CSS colour; `fallback` when empty or
// unreadable.
std::uint32_t colorAttr(const Node& node, std::string_view name, std::uint32_t fallback);

// Runs the stage over premultiplied pixels in Cairo's native ARGB32 order.
// Pixel (x, y) of the view is evaluated at p = (origin_x + x + 0.5,
// origin_y + y + 0.5), the canvas position of its centre.
void apply_shader_effect(const ShaderEffect& effect, const Argb32View& image, double origin_x, double origin_y);

}  // namespace svgscene::filters

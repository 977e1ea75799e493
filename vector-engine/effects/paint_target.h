#pragma once

// Which paint of an element a command changes, and the presentation
// attribute that holds it. Gradient, mesh-gradient, colour and swatch
// commands all map targets through this one function.

#include <cstdint>
#include <string_view>

namespace svgscene {

enum class PaintTarget : std::int32_t { fill = 0, stroke = 1 };

// "stroke" for the stroke target; "fill" for fill and for any other value a
// caller casts in.
std::string_view paint_target_name(PaintTarget target);

}  // namespace svgscene

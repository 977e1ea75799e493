#pragma once

// The undo label of a step that changes one attribute: "fill" gives
// "Fill Color", "stroke-width" "Stroke Weight". Every vector command that
// records an attribute change names its step with it.

#include <string>
#include <string_view>

namespace svgscene {

// Looked up after trimming bytes up to 32 and lower-casing; an unknown name
// becomes its title-cased words ("data-wexo-inset" gives "Inset",
// "xlink:title" gives "Title"); an empty one gives "Change".
std::string attr_undo_label(std::string_view name);

}  // namespace svgscene

#pragma once

// What the commands that draw freehand strokes share: how a stroke's paint,
// width and opacities resolve, the path element they build, and the
// override of its attributes by name.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vector-engine/scene/node.h"

namespace svgscene {

struct StrokeStyle {
  std::string paint;            // the preferred stroke colour
  std::string alternate_paint;  // used when the preferred one paints nothing
  double width = 1;             // document units
  double stroke_opacity = 1;
  double opacity = 1;
};

struct ResolvedStroke {
  std::string paint;
  double width = 1;
  double stroke_opacity = 1;
  double opacity = 1;
};

// Empty, "none" or "transparent", trimmed and in any case.
bool is_no_paint(std::string_view paint);

// The preferred paint, else the alternate, else "#000000" (as written, not
// trimmed); a width not above 0 becomes 1, an opacity outside (0, 1] becomes 1.
ResolvedStroke pencil_stroke_style(const StrokeStyle& style);

// A self-closing "path": id, d, no fill, the stroke with round caps and
// joins, its opacities, and "pointer-events:inherit" as style.
Node stroke_path_element(std::string id, std::string d, const ResolvedStroke& style);

// Each pair replaces the value of the attribute whose qualified name is
// exactly its name, or is appended.
void apply_attr_pairs(Node& element, const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace svgscene

#pragma once

// The pencil's freehand stroke as one smooth path: the pointer positions
// fitted with cubics within 2.5 screen pixels, stroked with round caps and
// joins and no fill, inserted as one undo step. A redraw puts the new path in
// place of an existing one and carries that one's attributes over.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vector-engine/commands/stroke_elements.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct StrokeReplace {
  std::uint64_t id = 0;  // the element the new path replaces; 0 for none
  std::vector<std::pair<std::string, std::string>> attributes;  // carried over onto the new path
  std::string label;     // the step's label; empty means "Pencil Stroke"
};

struct StrokeResult {
  bool ok = false;
  std::uint64_t id = 0;  // the new path
  std::string d;
  std::string label;
};

// `points` in document coordinates; `zoom` screen pixels per document unit
// (0 or less counts as 1). Nothing changes, and ok is false, when the fit
// gives no path or the parent does not exist.
StrokeResult pencil_stroke(Scene& scene, std::uint64_t parent_id, std::size_t index, const std::vector<Point>& points,
                           const StrokeStyle& style, const IdSource& make_id, bool select,
                           const std::optional<StrokeReplace>& replace, double zoom);

}  // namespace svgscene

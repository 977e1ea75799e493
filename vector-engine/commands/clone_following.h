#pragma once

// A clone (a use element) shows its original, so a command that moves or
// transforms an original and its clone together would change the clone
// twice: once carried by the original, once on its own. Inkscape's default,
// which users expect, is that the clone changes once, with the selection.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "vector-engine/scene/scene.h"

namespace svgscene {

// Calls `change(unit, carried_x, carried_y)` once for each unit (a list of
// nodes that change together), in order, inside the caller's transaction:
// first every unit that holds no clone, with nothing carried; then each unit
// that holds one, with how far the changes before it carried its visual box.
// The caller takes that offset off its own change.
using UnitChange = std::function<void(std::size_t unit, double carried_x, double carried_y)>;
void change_clones_last(Scene& scene, const std::vector<std::vector<std::uint64_t>>& units, const UnitChange& change);

// The same for units of one node each.
void change_clones_last(Scene& scene, const std::vector<std::uint64_t>& ids, const UnitChange& change);

}  // namespace svgscene

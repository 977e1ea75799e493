#pragma once

// A clone (a use element) shows its original, so a command that moves or
// transforms an original and its clone together would change the clone
// twice: once carried by the original, once on its own. Inkscape's default,
// which users expect, is that the clone changes once, with the selection.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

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

// The matrix form, for steps that turn, scale, mirror or slant: an offset
// cannot undo what a turned original carries. `change()` makes the whole
// step inside `tx`; `world_change(unit)` is what the step does to the
// unit's drawing, a matrix of the root's coordinates. Then every clone
// inside a unit whose original the step changed too (the original inside a
// unit) takes, in front of its own transform, the inverse of what its
// original carried into it, so it ends as if transformed alone.
using UnitWorldChange = std::function<Mat3(std::size_t unit)>;
void change_clones_once(Scene& scene, Transaction& tx, const std::vector<std::vector<std::uint64_t>>& units,
                        const UnitWorldChange& world_change, const std::function<void()>& change);
void change_clones_once(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& ids,
                        const UnitWorldChange& world_change, const std::function<void()>& change);

// The world matrix of the node's parent (identity at the top): what a
// matrix put in front of the node's own transform is read through.
Mat3 parent_world(Scene& scene, std::uint64_t id);

}  // namespace svgscene

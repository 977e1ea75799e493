/*
 * Keeps use elements from being changed twice when a step changes both them and the originals they
 * draw. `change_clones_last` changes the units without clones first, measures how far that moved
 * the others, and passes the offset to their change. `change_clones_once` lets the caller make the
 * whole step, then puts a correcting matrix in front of the affected clones' transforms. The
 * overloads for lists and for single ids adapt their input to one shared template per form. State
 * from before the step has to be captured before the first change runs.
 */
#include "vector-engine/commands/clone_following.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/render/element_bounds.h"

namespace svgscene {

namespace {

bool subtree_holds_clone(const Node& node) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* at = stack.back();
    stack.pop_back();
    if (at->type != NodeType::element) continue;
    if (at->kind == ElementKind::use) return true;
    for (const Node& child : at->children) stack.push_back(&child);
  }
  return false;
}

template <class Ids>
bool unit_holds_clone(Scene& scene, const Ids& ids) {
  for (std::uint64_t id : ids) {
    if (const Node* node = scene.find(id); node != nullptr && subtree_holds_clone(*node)) return true;
  }
  return false;
}

// Ids that are not found add nothing, so a unit with no nodes left gives an empty box, which the
// caller treats as no offset.
template <class Ids>
Rect unit_box(Scene& scene, VisualMeasure& measure, const Ids& ids) {
  Rect box;
  for (std::uint64_t id : ids) {
    if (const Node* node = scene.find(id)) box.unite(measure(*node));
  }
  return box;
}

// Suppose unit 0 is a clone of the shape in unit 1 and both move right by 10. Unit 1 changes
// first, which carries the clone's box from x = 100 to 110; unit 0 is then called with carried_x =
// 10, and its own move shrinks to 0.
template <class UnitIds>
void change_in_order(Scene& scene, std::size_t count, const UnitIds& unit_ids, const UnitChange& change) {
  std::vector<bool> later(count, false);
  std::vector<std::size_t> clones;
  for (std::size_t i = 0; i < count; ++i) {
    if (unit_holds_clone(scene, unit_ids(i))) {
      later[i] = true;
      clones.push_back(i);
    }
  }
  // Indexed by position in `clones`, not by unit number, as is `carried` below.
  std::vector<Rect> before;
  if (!clones.empty()) {
    VisualMeasure measure(scene);
    for (std::size_t i : clones) before.push_back(unit_box(scene, measure, unit_ids(i)));
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!later[i]) change(i, 0, 0);
  }
  if (clones.empty()) return;
  // Measured together before any of them changes: the changes may move the
  // ids the measure's map points into.
  std::vector<Point> carried(clones.size(), Point{0, 0});
  {
    VisualMeasure measure(scene);
    for (std::size_t k = 0; k < clones.size(); ++k) {
      const Rect now = unit_box(scene, measure, unit_ids(clones[k]));
      // The offset is taken from the top-left corner, so it describes a shift and not a change of
      // size. An empty box on either side leaves it at zero.
      if (!now.empty() && !before[k].empty()) carried[k] = {now.x0 - before[k].x0, now.y0 - before[k].y0};
    }
  }
  for (std::size_t k = 0; k < clones.size(); ++k) change(clones[k], carried[k].x, carried[k].y);
}

// Clones below a unit's nodes, depth first; a deep tree ends the walk.
constexpr int kMaxCloneDepth = 256;

template <class Ids>
void clones_below(Scene& scene, const Ids& ids, std::vector<std::uint64_t>& out) {
  std::vector<std::pair<const Node*, int>> stack;
  for (std::uint64_t id : ids) {
    if (const Node* node = scene.find(id)) stack.emplace_back(node, 0);
  }
  while (!stack.empty()) {
    const auto [at, depth] = stack.back();
    stack.pop_back();
    // A unit's own nodes have depth 0, so elements up to 256 levels below them are still searched.
    if (at->type != NodeType::element || depth > kMaxCloneDepth) continue;
    if (at->kind == ElementKind::use) out.push_back(at->id);
    for (const Node& child : at->children) stack.emplace_back(&child, depth + 1);
  }
}

// A clone whose original the step changes: what the original's parent
// mapped to the world before the step, and the unit that holds it.
struct CarriedClone {
  std::uint64_t clone = 0;
  std::uint64_t original_parent = 0;
  std::size_t unit = 0;
  // Has to be recorded before the step, since the step may change the parent's matrix too.
  Mat3 parent_before;
};

bool near_identity(const Mat3& m) {
  // Products of a matrix and its inverse leave rounding behind.
  constexpr double kTolerance = 1e-9;
  return std::abs(m.a - 1) < kTolerance && std::abs(m.b) < kTolerance && std::abs(m.c) < kTolerance &&
         std::abs(m.d - 1) < kTolerance && std::abs(m.e) < kTolerance && std::abs(m.f) < kTolerance;
}

// Runs in two halves around `change()`. The first finds the clones whose originals lie in a unit
// and stores ids and matrices, not node pointers, because the step may move nodes. The second
// reads the scene again and corrects those clones. When no unit holds a clone, `change()` simply
// runs.
template <class UnitIds>
void change_once(Scene& scene, Transaction& tx, std::size_t count, const UnitIds& unit_ids,
                 const UnitWorldChange& world_change, const std::function<void()>& change) {
  std::vector<std::vector<std::uint64_t>> clones(count);
  bool any = false;
  for (std::size_t i = 0; i < count; ++i) {
    clones_below(scene, unit_ids(i), clones[i]);
    any = any || !clones[i].empty();
  }
  std::vector<CarriedClone> carried;
  if (any) {
    std::unordered_map<std::uint64_t, std::size_t> unit_of;
    for (std::size_t i = 0; i < count; ++i) {
      // An id listed in several units keeps the first of them.
      for (std::uint64_t id : unit_ids(i)) unit_of.emplace(id, i);
    }
    const ElementIdMap elements(scene.root);
    for (std::size_t i = 0; i < count; ++i) {
      for (std::uint64_t clone : clones[i]) {
        const Node* use = scene.find(clone);
        std::string ref = use != nullptr ? use->href() : std::string();
        if (!ref.empty() && ref.front() == '#') ref.erase(0, 1);
        const Node* original = ref.empty() ? nullptr : elements.find(ref);
        if (original == nullptr || original == use) continue;
        // The original carries the clone only when a unit holds it: a
        // change above a unit's node reaches no clone of it.
        std::optional<std::size_t> unit;
        std::uint64_t parent = 0;
        std::size_t index = 0;
        // Climbs from the original towards the root and stops at the nearest node that belongs to
        // a unit, so with nested units the innermost one supplies the world change.
        for (std::uint64_t at = original->id;; at = parent) {
          if (const auto it = unit_of.find(at); it != unit_of.end()) {
            unit = it->second;
            break;
          }
          if (!scene.find_parent_index(at, &parent, &index)) break;
        }
        // A clone inside its own original draws nothing to correct.
        bool circular = false;
        for (std::uint64_t at = clone; !circular && scene.find_parent_index(at, &parent, &index); at = parent) {
          circular = parent == original->id;
        }
        if (!unit || circular) continue;
        std::uint64_t original_parent = 0;
        scene.find_parent_index(original->id, &original_parent, &index);
        carried.push_back({clone, original_parent, *unit,
                           original_parent != 0 ? world_transform(scene, original_parent) : Mat3{}});
      }
    }
  }
  change();
  for (const CarriedClone& c : carried) {
    // The original is drawn through `world_change` now; what it carried
    // into its own drawing, seen from its parent after the step:
    const Mat3 parent_after = c.original_parent != 0 ? world_transform(scene, c.original_parent) : Mat3{};
    // A parent matrix without an inverse, such as a scale of zero, leaves the clone uncorrected.
    const std::optional<Mat3> into_parent = renderer::inverse_of(parent_after);
    if (!into_parent) continue;
    // Read right to left: from the old parent to the world, through the step, and back into the
    // new parent. If the parent itself moved with the step, the product is the identity and the
    // clone needs nothing; if the parent stayed at the identity and the original moved by 10, the
    // product is that move by 10.
    const Mat3 inside = *into_parent * world_change(c.unit) * c.parent_before;
    if (near_identity(inside)) continue;
    // Looked up after the step, so the transform read below already includes the clone's own
    // change, which the correction must keep.
    const Node* use = scene.find(c.clone);
    if (use == nullptr) continue;
    // The clone shows the original through its own transform and x, y:
    // the inverse of the carried change, seen through them.
    const Mat3 shown = use->transform() * Mat3::translate(use->num_attr("x", 0), use->num_attr("y", 0));
    const std::optional<Mat3> shown_inverse = renderer::inverse_of(shown);
    const std::optional<Mat3> inside_inverse = renderer::inverse_of(inside);
    if (!shown_inverse || !inside_inverse) continue;
    // In front of `shown`, this product cancels `inside` and leaves `shown` alone. With a clone
    // scaled by 2 and a carried move of 10, it is a move by -20, because the clone shows that 10
    // as 20.
    const Mat3 undo = shown * *inside_inverse * *shown_inverse;
    if (near_identity(undo)) continue;
    const std::string old = use->attr("transform");
    const std::string matrix = format_matrix(undo);
    // The leftmost matrix applies last, so the correction must precede the old text, which is kept
    // as written.
    tx.set_attr(c.clone, "transform", old.empty() ? matrix : matrix + " " + old);
  }
}

}  // namespace

Mat3 parent_world(Scene& scene, std::uint64_t id) {
  std::uint64_t parent = 0;
  std::size_t index = 0;
  return scene.find_parent_index(id, &parent, &index) ? world_transform(scene, parent) : Mat3{};
}

void change_clones_once(Scene& scene, Transaction& tx, const std::vector<std::vector<std::uint64_t>>& units,
                        const UnitWorldChange& world_change, const std::function<void()>& change) {
  // The explicit reference return type keeps the lambda from copying the unit's id list on each
  // call.
  change_once(scene, tx, units.size(), [&](std::size_t i) -> const std::vector<std::uint64_t>& { return units[i]; },
              world_change, change);
}

void change_clones_once(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& ids,
                        const UnitWorldChange& world_change, const std::function<void()>& change) {
  // A one-element array lets a single id pass as a unit without a heap allocation. It is a
  // temporary, so the template must use it within one call or loop and not store a reference to
  // it.
  change_once(scene, tx, ids.size(), [&](std::size_t i) { return std::array<std::uint64_t, 1>{ids[i]}; },
              world_change, change);
}

void change_clones_last(Scene& scene, const std::vector<std::vector<std::uint64_t>>& units, const UnitChange& change) {
  change_in_order(scene, units.size(), [&](std::size_t i) -> const std::vector<std::uint64_t>& { return units[i]; },
                  change);
}

// The unit number given to `change` is the position in `ids`, though calls may come out of that
// order when clones are present.
void change_clones_last(Scene& scene, const std::vector<std::uint64_t>& ids, const UnitChange& change) {
  change_in_order(scene, ids.size(), [&](std::size_t i) { return std::array<std::uint64_t, 1>{ids[i]}; }, change);
}

}  // namespace svgscene

#include "vector-engine/commands/clone_following.h"

#include <array>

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

template <class Ids>
Rect unit_box(Scene& scene, VisualMeasure& measure, const Ids& ids) {
  Rect box;
  for (std::uint64_t id : ids) {
    if (const Node* node = scene.find(id)) box.unite(measure(*node));
  }
  return box;
}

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
      if (!now.empty() && !before[k].empty()) carried[k] = {now.x0 - before[k].x0, now.y0 - before[k].y0};
    }
  }
  for (std::size_t k = 0; k < clones.size(); ++k) change(clones[k], carried[k].x, carried[k].y);
}

}  // namespace

void change_clones_last(Scene& scene, const std::vector<std::vector<std::uint64_t>>& units, const UnitChange& change) {
  change_in_order(scene, units.size(), [&](std::size_t i) -> const std::vector<std::uint64_t>& { return units[i]; },
                  change);
}

void change_clones_last(Scene& scene, const std::vector<std::uint64_t>& ids, const UnitChange& change) {
  change_in_order(scene, ids.size(), [&](std::size_t i) { return std::array<std::uint64_t, 1>{ids[i]}; }, change);
}

}  // namespace svgscene

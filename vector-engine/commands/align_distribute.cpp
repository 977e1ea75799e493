/*
 * Lines up or evenly spreads units of elements by moving them. Both commands measure the units,
 * work out one offset for each, then move them in a single transaction through move_units and
 * commit it. All measuring ends before the first move, so every offset rests on the boxes as they
 * were. For each element, translate_in_tx chooses between rewritten geometry and an added
 * transform.
 */
#include "vector-engine/commands/align_distribute.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "vector-engine/commands/clone_following.h"
#include "vector-engine/render/element_bounds.h"
#include "vector-engine/geometry/element_rewrite.h"

namespace svgscene {

namespace {

// Clamped because an unmeasured group has an inverted box (x0 = 1, x1 = 0), which would otherwise
// give a width of -1.
double width(const AlignGroup& u) { return std::max(u.x1 - u.x0, 0.0); }
double height(const AlignGroup& u) { return std::max(u.y1 - u.y0, 0.0); }

// The union of the members' visual boxes; false when none measures.
bool measure(Scene& scene, VisualMeasure& visual, AlignGroup& unit) {
  Rect box;
  for (std::uint64_t id : unit.ids) {
    // An id that is not in the scene adds nothing; the unit is measured by its other members.
    if (const Node* node = scene.find(id)) box.unite(visual(*node));
  }
  if (box.empty()) return false;
  unit.x0 = box.x0;
  unit.y0 = box.y0;
  unit.x1 = box.x1;
  unit.y1 = box.y1;
  return true;
}

// The coordinate units are sorted by and, except for the gap types, spaced by. The default case
// serves both the top edge and vertical gaps.
double anchor(const AlignGroup& u, int type) {
  switch (type) {
    case kDistributeLeft:
    case kDistributeHorizontalGaps: return u.x0;
    case kDistributeCenter: return u.x0 + width(u) * 0.5;
    case kDistributeRight: return u.x1;
    case kDistributeMiddle: return u.y0 + height(u) * 0.5;
    case kDistributeBottom: return u.y1;
    default: return u.y0;
  }
}

bool is_horizontal(int type) {
  return type == kDistributeLeft || type == kDistributeCenter || type == kDistributeRight ||
         type == kDistributeHorizontalGaps;
}

void move_unit(Scene& scene, const ElementIdMap& ids, Transaction& tx, const AlignGroup& unit, double dx, double dy) {
  // Writing nothing for a zero move lets the transaction stay empty, so the command can report
  // that nothing changed.
  if (dx == 0 && dy == 0) return;
  for (std::uint64_t id : unit.ids) translate_in_tx(scene, ids, tx, id, dx, dy);
}

// Moves each unit by its offset, in one transaction; a clone chosen with its
// original moves only by what its original has not already carried it.
void move_units(Scene& scene, Transaction& tx, const std::vector<AlignGroup>& units,
                const std::vector<std::pair<double, double>>& offsets) {
  const ElementIdMap ids(scene.root);
  std::vector<std::vector<std::uint64_t>> members;
  members.reserve(units.size());
  for (const AlignGroup& unit : units) members.push_back(unit.ids);
  // Offsets are matched to units by index. If a clone's unit should move by 10 and its original
  // has already carried it by 4, it moves by 6; if carried by 10, it is not touched.
  change_clones_last(scene, members, [&](std::size_t i, double carried_x, double carried_y) {
    move_unit(scene, ids, tx, units[i], offsets[i].first - carried_x, offsets[i].second - carried_y);
  });
}

bool commit_changed(Scene& scene, Transaction& tx) {
  // Asked before the transaction is handed over, so the answer does not depend on what commit does
  // with it. An empty transaction is committed too.
  const bool changed = !tx.changes.changes.empty();
  scene.commit(tx);
  return changed;
}

}  // namespace

std::vector<AlignGroup> singleton_groups(const std::vector<std::uint64_t>& ids) {
  std::vector<AlignGroup> units;
  units.reserve(ids.size());
  // Only the ids are filled in; the box stays inverted until measure sets it.
  for (std::uint64_t id : ids) units.push_back({{id}});
  return units;
}

bool align(Scene& scene, std::vector<AlignGroup> units, int type, int reference, double x0, double y0, double x1,
           double y1) {
  VisualMeasure visual(scene);
  // Done first, so that the offsets below have the same indices as the units that are left, and
  // units.front() exists.
  std::erase_if(units, [&](AlignGroup& u) { return !measure(scene, visual, u); });
  if (units.empty()) return false;
  AlignGroup ref;
  if (reference == kAlignToRectangle) {
    ref = {{}, x0, y0, x1, y1};
  } else if (reference == kAlignToSelection) {
    // Starts from a real unit, not from the default box, whose x0 of 1 would pull the minimum to 1
    // for units that all lie further right.
    ref = units.front();
    for (const AlignGroup& u : units) {
      ref.x0 = std::min(ref.x0, u.x0);
      ref.y0 = std::min(ref.y0, u.y0);
      ref.x1 = std::max(ref.x1, u.x1);
      ref.y1 = std::max(ref.y1, u.y1);
    }
  } else {
    const bool across_x = type == kAlignLeft || type == kAlignCenter || type == kAlignRight;
    auto size = [&](const AlignGroup& u) { return across_x ? width(u) : height(u); };
    ref = units.front();
    for (const AlignGroup& u : units) {
      // Strict comparisons, so among units of equal size the first one given is the reference.
      if (reference == kAlignToSmallest ? size(u) < size(ref) : size(u) > size(ref)) ref = u;
    }
  }
  std::vector<std::pair<double, double>> offsets;
  offsets.reserve(units.size());
  for (const AlignGroup& u : units) {
    double dx = 0;
    double dy = 0;
    switch (type) {
      case kAlignLeft: dx = ref.x0 - u.x0; break;
      // With a reference from 0 to 100 and a unit from 10 to 30, the offset is 50 - 20 = 30, which
      // puts the unit at 40 to 60.
      case kAlignCenter: dx = (ref.x0 + ref.x1) * 0.5 - (u.x0 + width(u) * 0.5); break;
      case kAlignRight: dx = ref.x1 - (u.x0 + width(u)); break;
      case kAlignTop: dy = ref.y0 - u.y0; break;
      case kAlignMiddle: dy = (ref.y0 + ref.y1) * 0.5 - (u.y0 + height(u) * 0.5); break;
      case kAlignBottom: dy = ref.y1 - (u.y0 + height(u)); break;
      // An unknown type leaves both offsets at zero, so nothing moves.
      default: break;
    }
    offsets.emplace_back(dx, dy);
  }
  Transaction tx = scene.begin("position");
  move_units(scene, tx, units, offsets);
  return commit_changed(scene, tx);
}

bool distribute(Scene& scene, std::vector<AlignGroup> units, int type) {
  VisualMeasure visual(scene);
  for (AlignGroup& u : units) {
    if (u.ids.empty() || !measure(scene, visual, u)) return false;
  }
  // The outer two units stay where they are, so at least one more is needed between them. This
  // also keeps the divisor n - 1 above zero.
  if (units.size() < 3) return false;
  // Stable, so units with equal anchors keep the order they were given in. From here on, front and
  // back are the fixed outer units.
  std::stable_sort(units.begin(), units.end(),
                   [&](const AlignGroup& a, const AlignGroup& b) { return anchor(a, type) < anchor(b, type); });
  const std::size_t n = units.size();
  const bool horizontal = is_horizontal(type);
  std::vector<double> offsets(n, 0);
  if (type == kDistributeHorizontalGaps || type == kDistributeVerticalGaps) {
    auto start = [&](const AlignGroup& u) { return horizontal ? u.x0 : u.y0; };
    auto end = [&](const AlignGroup& u) { return horizontal ? u.x1 : u.y1; };
    auto size = [&](const AlignGroup& u) { return horizontal ? width(u) : height(u); };
    double total = 0;
    for (const AlignGroup& u : units) total += size(u);
    // Units at 0 to 10, 20 to 50 and 90 to 100 have a total size of 50, so the gap is (100 - 0 -
    // 50) / 2 = 25. The middle unit then starts at 10 + 25 = 35 and moves by 15. When the units
    // take more room than the span, the gap is negative and they overlap evenly.
    const double gap = (end(units.back()) - start(units.front()) - total) / static_cast<double>(n - 1);
    double pos = end(units.front());
    for (std::size_t i = 1; i + 1 < n; ++i) {
      pos += gap;
      offsets[i] = pos - start(units[i]);
      pos += size(units[i]);
    }
  } else {
    const double a = anchor(units.front(), type);
    const double b = anchor(units.back(), type);
    for (std::size_t i = 1; i + 1 < n; ++i) {
      // Anchors 0, 10 and 100 give a step of 50, so the middle unit moves by 50 - 10 = 40.
      offsets[i] = a + (b - a) / static_cast<double>(n - 1) * static_cast<double>(i) - anchor(units[i], type);
    }
  }
  std::vector<std::pair<double, double>> moves;
  moves.reserve(n);
  // The moves follow the sorted order, as the units do, so the indices still match.
  for (double offset : offsets) moves.emplace_back(horizontal ? offset : 0, horizontal ? 0 : offset);
  Transaction tx = scene.begin("position");
  move_units(scene, tx, units, moves);
  return commit_changed(scene, tx);
}

bool align_ids(Scene& scene, const std::vector<std::uint64_t>& ids, int type, int reference, double x0, double y0,
               double x1, double y1) {
  return align(scene, singleton_groups(ids), type, reference, x0, y0, x1, y1);
}

bool distribute_ids(Scene& scene, const std::vector<std::uint64_t>& ids, int type) {
  return distribute(scene, singleton_groups(ids), type);
}

void translate_in_tx(Scene& scene, const ElementIdMap& ids, Transaction& tx, std::uint64_t id, double dx, double dy) {
  const RewriteResult result = translate_nodes(scene, ids, tx, {id}, dx, dy);
  const std::unordered_set<std::uint64_t> left(result.needs_transform.begin(), result.needs_transform.end());
  for (std::uint64_t unmoved : result.needs_transform) {
    // An element inside a group that takes the translation itself moves with it.
    bool covered = false;
    std::uint64_t parent = 0;
    std::size_t index = 0;
    // Climbs from parent to parent until one is in the set or there is no parent left. If a group
    // and a path inside it are both listed, only the group gets the transform; giving it to the
    // path as well would move the path twice.
    for (std::uint64_t at = unmoved; !covered && scene.find_parent_index(at, &parent, &index); at = parent) {
      covered = left.contains(parent);
    }
    if (!covered) translate_by_transform(scene, tx, unmoved, dx, dy);
  }
}

}  // namespace svgscene

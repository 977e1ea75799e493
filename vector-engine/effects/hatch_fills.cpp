#include "vector-engine/effects/hatch_fills.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vector-engine/scene/transaction.h"

namespace svgscene {

namespace {

// Equal in what the document says, node ids and source formatting aside.
bool same_markup(const Node& a, const Node& b) {
  if (a.type != b.type || a.kind != b.kind || a.attrs.size() != b.attrs.size() ||
      a.children.size() != b.children.size() || a.self_closing != b.self_closing || a.tag != b.tag ||
      a.text != b.text) {
    return false;
  }
  for (std::size_t i = 0; i < a.attrs.size(); ++i) {
    const Attr& x = a.attrs[i];
    const Attr& y = b.attrs[i];
    if (x.has_value != y.has_value || x.value != y.value || x.qname != y.qname) return false;
  }
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!same_markup(a.children[i], b.children[i])) return false;
  }
  return true;
}

// A cell as the plan makes it, whatever its transform.
bool is_plan_cell(const Node& cell, const Node& shape, const HatchGroupPlan& plan) {
  if (cell.type != NodeType::element || cell.attrs.size() != 1 || cell.attrs[0].qname != "transform" ||
      cell.children.size() != plan.elements.size() || cell.tag != shape.tag ||
      cell.self_closing != shape.self_closing) {
    return false;
  }
  for (std::size_t i = 0; i < cell.children.size(); ++i) {
    if (!same_markup(cell.children[i], plan.elements[i])) return false;
  }
  return true;
}

// Rebuilding a group whose cells hold the same motif changes only the cell
// transforms, the cell count and the group's attributes: the step then holds
// those edits instead of the whole old group, and no cell is copied again.
// False, with nothing recorded, when the group is not laid out as the plan
// would lay it out (the motif changed, cells were edited).
bool rebuild_in_place(Transaction& tx, Scene& scene, std::uint64_t id, HatchGroupPlan& plan) {
  const Node* group = scene.find(id);
  if (group == nullptr || group->children.empty() || !same_markup(group->children[0], plan.clip)) return false;
  const Node shape = make_container_element("g", {{"transform", std::string()}});
  const std::size_t old_cells = group->children.size() - 1;
  for (std::size_t i = 1; i < group->children.size(); ++i) {
    if (!is_plan_cell(group->children[i], shape, plan)) return false;
  }

  std::vector<Attr> attrs;
  attrs.reserve(plan.group_attrs.size() + group->attrs.size());
  for (const auto& [name, value] : plan.group_attrs) attrs.push_back(make_attr(name, value));
  // Attributes the plan does not write (the application's own) stay.
  for (const Attr& a : group->attrs) {
    const std::string_view local = local_name(a.qname);
    if (std::none_of(plan.group_attrs.begin(), plan.group_attrs.end(),
                     [&](const auto& p) { return local_name(p.first) == local; })) {
      attrs.push_back(a);
    }
  }
  const bool same_attrs = std::equal(attrs.begin(), attrs.end(), group->attrs.begin(), group->attrs.end(),
                                     [](const Attr& a, const Attr& b) { return a.qname == b.qname && a.value == b.value; });
  std::vector<std::uint64_t> cells;
  cells.reserve(old_cells);
  for (std::size_t i = 1; i < group->children.size(); ++i) cells.push_back(group->children[i].id);
  if (!same_attrs) tx.set_attrs(id, std::move(attrs));

  const std::size_t kept = std::min(old_cells, plan.transforms.size());
  for (std::size_t i = 0; i < kept; ++i) {
    const Node* cell = scene.find(cells[i]);
    // The whole list set: a step of plain replacements, not thousands of
    // attribute changes to merge and pack.
    if (cell != nullptr && cell->attrs[0].value != plan.transforms[i]) {
      tx.set_attrs(cells[i], {make_attr("transform", plan.transforms[i])});
    }
  }
  // Surplus cells leave and new ones arrive at the end, each as one batch.
  tx.remove_each(std::vector<std::uint64_t>(cells.begin() + static_cast<std::ptrdiff_t>(kept), cells.end()));
  std::vector<std::pair<std::size_t, Node>> added;
  added.reserve(plan.transforms.size() - kept);
  for (std::size_t i = kept; i < plan.transforms.size(); ++i) added.emplace_back(i + 1, hatch_cell(plan, plan.transforms[i]));
  tx.insert_each(id, std::move(added));
  return true;
}

}  // namespace

HatchApplyResult apply_hatch(Scene& scene, const std::vector<HatchTarget>& targets, const HatchBox& tile,
                             const HatchSpec& spec, const IdSource& next_id, const std::string& label) {
  HatchApplyResult result;
  result.label = label.empty() ? "Apply Hatch" : label;
  if (targets.empty() || !next_id) return result;
  Transaction tx = scene.begin(result.label);
  // New groups go in after their sources as one batch at the end, numbered
  // on the way as one insert after another would number them.
  std::vector<std::pair<std::uint64_t, Node>> above;
  std::unordered_set<std::uint64_t> sources;
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const HatchTarget& target = targets[t];
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (target.node == 0 || !scene.find_parent_index(target.node, &parent, &index)) {
      ++result.skipped;
      continue;
    }
    HatchGroupPlan plan = plan_hatch_group(target.outline, target.box, tile, spec, next_id, &target.attrs);
    if (!plan.ok) {
      if (result.refusal.empty()) result.refusal = std::move(plan.error);
      ++result.skipped;
      continue;
    }
    // A group that goes away must first get the ones made over it.
    if (target.existing && sources.count(target.node) != 0) {
      tx.insert_after_each(std::exchange(above, {}));
      sources.clear();
    }
    if (target.existing && rebuild_in_place(tx, scene, target.node, plan)) {
      result.ids.push_back(target.node);
      result.targets.push_back(t);
      result.cells += static_cast<std::int64_t>(plan.transforms.size());
      continue;
    }
    HatchGroupBuild build = assemble_hatch_group(std::move(plan));
    std::uint64_t made = 0;
    if (target.existing) {
      made = tx.replace(target.node, std::move(build.group));
      if (made == 0) {
        ++result.skipped;
        continue;
      }
    } else {
      tx.assign_ids(build.group);
      made = build.group.id;
      sources.insert(target.node);
      above.emplace_back(target.node, std::move(build.group));
    }
    result.ids.push_back(made);
    result.targets.push_back(t);
    result.cells += build.cells;
  }
  tx.insert_after_each(std::move(above));
  result.ok = scene.commit_selecting(tx, !result.ids.empty(), result.ids);
  return result;
}

HatchRemoveResult remove_hatch(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& label) {
  HatchRemoveResult result;
  result.label = label.empty() ? "Remove Hatch" : label;
  std::vector<std::uint64_t> kept;
  std::unordered_set<std::uint64_t> kept_set;
  for (const std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node != nullptr && is_hatch_group(*node) && kept_set.insert(id).second) kept.push_back(id);
  }
  if (kept.empty()) return result;
  std::unordered_set<std::uint64_t> sources;
  for (const std::uint64_t id : kept) {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!scene.find_parent_index(id, &parent, &index) || index == 0) continue;
    const Node* parent_node = scene.find(parent);
    if (parent_node == nullptr || index >= parent_node->children.size()) continue;
    const std::uint64_t below = parent_node->children[index - 1].id;
    if (below == 0 || kept_set.count(below) != 0 || !sources.insert(below).second) continue;
    result.ids.push_back(below);
  }
  Transaction tx = scene.begin(result.label);
  // One batch, so each sibling list is renumbered once, not once per group.
  result.removed = static_cast<std::int32_t>(tx.remove_each(kept));
  if (result.removed == 0) result.ids.clear();
  result.ok = scene.commit_selecting(tx, result.removed > 0, result.ids);
  return result;
}

}  // namespace svgscene

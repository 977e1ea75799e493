/*
 * Groups the targets by the gradient their paint names, then recolours one stop in each of those
 * gradients inside a single transaction. The grouping comes first because gradient_to_edit needs
 * the full list of edited uses to tell whether anything else shares the definition. A pass that
 * sets no stop is rolled back.
 */
#include "vector-engine/effects/gradient_stop_edits.h"

#include <algorithm>
#include <memory>

#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/effects/gradient_sharing.h"
#include "vector-engine/effects/pattern_fills.h"
#include "vector-engine/scene/attribute_labels.h"

namespace svgscene {

std::vector<GradientStop> gradient_stops(const Node& gradient) {
  std::vector<GradientStop> out;
  for (const Node& child : gradient.children) {
    if (child.type != NodeType::element || local_name(child.tag) != "stop") continue;
    GradientStop stop{child.attr("offset"), child.attr("stop-color"), child.attr("stop-opacity")};
    if (stop.color.empty()) stop.color = "#000000";
    if (stop.opacity.empty()) stop.opacity = "1";
    out.push_back(std::move(stop));
  }
  return out;
}

bool set_gradient_stop_color(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target,
                             int stop_index, std::string_view colour) {
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.empty() || colour.empty()) return false;
  const std::string value = colour.front() == '#' ? std::string(colour) : "#" + std::string(colour);
  // The selection as given stays in kept and is selected again at the end; targets is the list
  // whose paint is read and changed.
  const std::vector<std::uint64_t> targets = paint_targets(scene, kept, target);
  if (targets.empty()) return false;
  std::vector<std::uint64_t> gradients;
  collect_by_kind(scene.root, ElementKind::linear_gradient, gradients);
  collect_by_kind(scene.root, ElementKind::radial_gradient, gradients);

  // Each gradient once, in the order the targets name them, with the uses
  // this edit means to change.
  const std::string property(paint_target_name(target));
  std::vector<std::uint64_t> order;
  std::vector<std::vector<ServerUse>> uses;
  for (std::uint64_t t : targets) {
    const Node* node = scene.find(t);
    const Attr* paint = node != nullptr ? node->find_attr(property) : nullptr;
    if (paint == nullptr) continue;
    const std::string& text = paint->value;
    // A value holding several url( references is left alone, since no single gradient stands for
    // it.
    if (text.compare(0, 4, "url(") != 0 || text.find("url(", 4) != std::string::npos) continue;
    const std::string ref = paint_url_id(text);
    if (ref.empty()) continue;
    auto found = std::find_if(gradients.begin(), gradients.end(), [&](std::uint64_t g) {
      const Node* gn = scene.find(g);
      return gn != nullptr && gn->attr("id") == ref;
    });
    if (found == gradients.end()) continue;
    auto at = std::find(order.begin(), order.end(), *found);
    // The two lists run in parallel: uses[i] holds the targets painted by order[i], so two shapes
    // sharing a gradient yield one entry with two uses.
    if (at == order.end()) {
      order.push_back(*found);
      uses.emplace_back();
      at = order.end() - 1;
    }
    uses[static_cast<std::size_t>(at - order.begin())].push_back({t, property});
  }

  Transaction tx = scene.begin(attr_undo_label(property));
  std::unique_ptr<IdAllocator> fresh_ids;
  bool changed = false;
  for (std::size_t g = 0; g < order.size(); ++g) {
    const Node* gradient = scene.find(order[g]);
    if (gradient == nullptr) continue;
    const std::size_t count = gradient_stops(*gradient).size();
    // A gradient without stops is skipped before a copy is made, which also keeps the clamp below
    // from getting an upper bound of -1.
    if (count == 0) continue;
    const std::uint64_t edit = gradient_to_edit(scene, tx, order[g], uses[g], fresh_ids);
    const Node* edited = scene.find(edit);
    if (edited == nullptr) continue;
    // With three stops, index 7 becomes 2 and index -1 becomes 0.
    const auto index = static_cast<std::size_t>(std::clamp(stop_index, 0, static_cast<int>(count) - 1));
    std::size_t seen = 0;
    for (const Node& child : edited->children) {
      if (child.type != NodeType::element || local_name(child.tag) != "stop") continue;
      // Only stop elements advance the counter, so the index agrees with gradient_stops even when
      // other children lie between them.
      if (seen++ == index) {
        tx.set_attr(child.id, "stop-color", value);
        changed = true;
        break;
      }
    }
  }
  if (!changed) {
    tx.rollback();
    return false;
  }
  tx.set_selection(kept);
  scene.commit(tx);
  return true;
}

}  // namespace svgscene

// Hide and show, lock and unlock, and element ids to nids.

#include "SkiaBridge/vector-facade/visibility.h"

#include <optional>
#include <unordered_set>

#include "SkiaBridge/master/master_node_rules.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/master/selection_rules.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/style_declarations.h"

namespace skiabridge {

using svgscene::Node;
using svgscene::NodeType;

namespace {

// Every element below the root in pre-order, parents first.
std::vector<const Node*> all_elements(const svgscene::Scene& scene) {
  std::vector<const Node*> out;
  std::vector<const Node*> stack{&scene.root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->type == NodeType::element) out.push_back(n);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

std::vector<std::uint64_t> ids_for_element_ids(const svgscene::Scene& scene, const std::vector<std::string>& ids) {
  std::vector<std::uint64_t> out;
  for (const std::string& id : ids) {
    if (id.empty()) continue;
    if (const Node* node = svgscene::find_element_by_id(scene.root, id)) out.push_back(node->id);
  }
  return out;
}

// Shows one element: "visibility" whatever it holds, "display" "none", and
// hiding declarations of "style".
void show_element(svgscene::Transaction& tx, const Node& node) {
  if (node.find_attr("visibility") != nullptr) tx.set_attr(node.id, "visibility", std::nullopt);
  if (node.attr("display") == "none") tx.set_attr(node.id, "display", std::nullopt);
  const std::string style = node.attr("style");
  if (style.empty()) return;
  const std::string cleaned = wexo_style_without_hiding(style);
  if (cleaned == style) return;
  if (cleaned.empty()) {
    tx.set_attr(node.id, "style", std::nullopt);
  } else {
    tx.set_attr(node.id, "style", cleaned);
  }
}

// A style's "visibility" wins over the attribute (older editors write
// "visibility:visible" into every style), so it goes before the attribute
// hides the element.
void hide_element(svgscene::Transaction& tx, std::uint64_t id) {
  svgscene::remove_style_property(tx, id, "visibility");
  tx.set_attr(id, "visibility", "hidden");
}

bool commit_if_changed(svgscene::Scene& scene, svgscene::Transaction& tx) {
  if (tx.changes.changes.empty()) {
    tx.rollback();
    return false;
  }
  scene.commit(tx);
  return true;
}

}  // namespace

svgscene::Scene* VectorVisibility::master() const { return session_.masterScene(); }

bool VectorVisibility::hideSelection(const std::vector<std::string>& nids) {
  if (master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return false;
    svgscene::Transaction tx = master()->begin("Hide");
    for (const std::uint64_t id : ids) hide_element(tx, id);
    tx.set_selection({});
    return commit_if_changed(*master(), tx);
  });
}

bool VectorVisibility::showAll() {
  if (master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    std::unordered_set<std::uint64_t> layers;
    for (const svgscene::LayerInfo& layer : svgscene::list_layers(*master())) layers.insert(layer.id);
    const std::vector<ShowAllRecord> records = collect_show_all(master()->root, layers);
    if (records.empty()) return false;
    svgscene::Transaction tx = master()->begin("Show All");
    for (const ShowAllRecord& record : records) {
      if (record.hidden_by_visibility) tx.set_attr(record.id, "visibility", std::nullopt);
      if (record.hidden_by_display) tx.set_attr(record.id, "display", std::nullopt);
      if (record.new_style) {
        tx.set_attr(record.id, "style", record.new_style->empty() ? std::nullopt : std::optional(*record.new_style));
      }
    }
    return commit_if_changed(*master(), tx);
  });
}

bool VectorVisibility::setElementsVisible(const std::vector<std::string>& element_ids, bool visible) {
  if (master() == nullptr || element_ids.empty()) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = ids_for_element_ids(*master(), element_ids);
    if (ids.empty()) return false;
    svgscene::Transaction tx = master()->begin(visible ? "Show" : "Hide");
    for (const std::uint64_t id : ids) {
      if (!visible) {
        hide_element(tx, id);
      } else if (const Node* node = master()->find(id)) {
        show_element(tx, *node);
      }
    }
    return commit_if_changed(*master(), tx);
  });
}

bool VectorVisibility::lockSelection(const std::vector<std::string>& nids) {
  if (master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return false;
    svgscene::Transaction tx = master()->begin("Lock");
    for (const std::uint64_t id : ids) {
      tx.set_attr(id, "se:locked", "1");
      tx.set_attr(id, "pointer-events", "none");
    }
    tx.set_selection({});
    return commit_if_changed(*master(), tx);
  });
}

bool VectorVisibility::unlockAll() {
  if (master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    std::vector<std::uint64_t> element_locks;
    std::vector<std::uint64_t> layer_locks;
    for (const Node* node : all_elements(*master())) {
      if (node->attr("locked") == "1") element_locks.push_back(node->id);
      if (node->attr("data-wexo-locked") == "true" || node->attr("data-locked") == "true") {
        layer_locks.push_back(node->id);
      }
    }
    if (element_locks.empty() && layer_locks.empty()) return false;
    svgscene::Transaction tx = master()->begin("Unlock All");
    for (const std::uint64_t id : element_locks) {
      tx.set_attr(id, "se:locked", std::nullopt);
      tx.set_attr(id, "pointer-events", std::nullopt);
    }
    for (const std::uint64_t id : layer_locks) {
      tx.set_attr(id, "data-wexo-locked", std::nullopt);
      tx.set_attr(id, "data-locked", std::nullopt);
    }
    return commit_if_changed(*master(), tx);
  });
}

bool VectorVisibility::setElementsLocked(const std::vector<std::string>& element_ids, bool locked) {
  if (master() == nullptr || element_ids.empty()) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = ids_for_element_ids(*master(), element_ids);
    if (ids.empty()) return false;
    svgscene::Transaction tx = master()->begin(locked ? "Lock" : "Unlock");
    for (const std::uint64_t id : ids) {
      if (locked) {
        tx.set_attr(id, "se:locked", "1");
        tx.set_attr(id, "pointer-events", "none");
        continue;
      }
      for (const char* name : {"se:locked", "pointer-events", "data-wexo-locked", "data-locked"}) {
        tx.set_attr(id, name, std::nullopt);
      }
    }
    return commit_if_changed(*master(), tx);
  });
}

std::vector<std::string> VectorVisibility::nidsForElementIds(const std::vector<std::string>& element_ids) {
  if (master() == nullptr || element_ids.empty()) return {};
  wexo_dedupe_nids(master()->root, wexo_max_nid(master()->root, 0));
  std::vector<std::uint64_t> found;
  std::unordered_set<std::uint64_t> seen;
  const Node* top = master()->svg_root();
  for (const std::string& id : element_ids) {
    if (id.empty()) continue;
    std::vector<const Node*> stack{&master()->root};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->type == NodeType::element) {
        if (n != top && !wexo_is_selectable(*n)) continue;
        if (n->attr_opt("id") == id) {
          if (seen.insert(n->id).second) found.push_back(n->id);
          break;
        }
      }
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
  }
  return nids_array(*master(), found);
}

}  // namespace skiabridge

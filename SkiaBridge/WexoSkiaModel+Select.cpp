// Select All and Select Same of the vector facade, on the master's nids.

#include <unordered_set>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/master/selection_rules.h"
#include "vector-engine/commands/layers.h"

namespace skiabridge {

using svgscene::Node;

std::vector<std::string> WexoSkiaModel::masterSelectAllNids(std::optional<std::string_view> layer) {
  if (!master_) return {};
  const std::uint64_t id = wexo_target_layer(*master_, layer.value_or(std::string_view()), currentLayer());
  const Node* layer_node = id ? master_->find(id) : nullptr;
  const Node* root = master_->svg_root();
  if (!layer_node && !root) return {};
  // Numbers given below come after every nid already in the document,
  // repeated ones included.
  wexo_dedupe_nids(master_->root, wexo_max_nid(master_->root, 0));
  std::vector<std::uint64_t> ids;
  const auto collect = [&ids](const Node& child) {
    if (wexo_is_selectable(child)) ids.push_back(child.id);
  };
  if (!layer_node) {
    for (const Node& child : root->children) collect(child);
    return nids_array(*master_, ids);
  }
  for (const Node& child : layer_node->children) collect(child);
  // What stands beside the layers (a file's top-level switch or link) is
  // artwork too.
  if (root) {
    std::unordered_set<std::uint64_t> layers;
    for (const svgscene::LayerInfo& info : svgscene::list_layers(*master_)) layers.insert(info.id);
    for (const Node& child : root->children) {
      if (!layers.count(child.id)) collect(child);
    }
  }
  return nids_array(*master_, ids);
}

std::optional<std::vector<std::string>> WexoSkiaModel::masterSelectAdvanced(std::string_view criterion,
                                                                            const std::vector<std::string>& nids) {
  if (!master_ || criterion.empty()) return std::nullopt;
  std::vector<std::uint64_t> current = wexo_node_ids_for_nids(*master_, nids);
  if (current.empty()) current = master_->selection;
  std::vector<std::uint64_t> found;
  if (!wexo_select_advanced(*master_, criterion, current, &found)) return std::nullopt;
  return nids_array(*master_, found);
}

}  // namespace skiabridge

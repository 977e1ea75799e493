// Select All and Select Same of the vector facade, on the master's nids.

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/master/selection_rules.h"

namespace skiabridge {

using svgscene::Node;

std::vector<std::string> WexoSkiaModel::masterSelectAllNids(std::optional<std::string_view> layer) {
  if (!master_) return {};
  const std::uint64_t id = wexo_target_layer(*master_, layer.value_or(std::string_view()), currentLayer());
  const Node* node = id ? master_->find(id) : master_->svg_root();
  if (!node) return {};
  std::vector<std::uint64_t> ids;
  for (const Node& child : node->children) {
    if (wexo_is_selectable(child)) ids.push_back(child.id);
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

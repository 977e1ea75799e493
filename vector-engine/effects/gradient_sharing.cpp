/*
 * Collects the uses of the gradient's id across the scene and copies the definition only if one of
 * them falls outside the edited list, then points the edited uses at the copy within the same
 * transaction.
 */
#include "vector-engine/effects/gradient_sharing.h"

#include <algorithm>
#include <string>

#include "vector-engine/geometry/paint_adjustments.h"

namespace svgscene {

std::uint64_t gradient_to_edit(Scene& scene, Transaction& tx, std::uint64_t gradient,
                               const std::vector<ServerUse>& edited, std::unique_ptr<IdAllocator>& ids) {
  const Node* node = scene.find(gradient);
  if (node == nullptr) return gradient;
  const std::string id = node->attr("id");
  if (id.empty()) return gradient;
  std::vector<ServerUse> uses;
  collect_server_users(scene.root, id, uses);
  // A use matches by node and property together, so an element whose stroke has the gradient while
  // only its fill is edited counts as another user.
  const bool shared = std::any_of(uses.begin(), uses.end(), [&](const ServerUse& use) {
    return std::none_of(edited.begin(), edited.end(), [&](const ServerUse& e) {
      return e.node == use.node && e.property == use.property;
    });
  });
  if (!shared) return gradient;
  if (!ids) ids = std::make_unique<IdAllocator>(scene.root);
  std::string copy_id;
  const std::uint64_t copy = copy_paint_server(scene.root, tx, gradient, *ids, &copy_id);
  if (copy == 0) return gradient;
  for (const ServerUse& use : edited) tx.set_attr(use.node, use.property, "url(#" + copy_id + ")");
  return copy;
}

}  // namespace svgscene

#pragma once

// The layer tree of one document. Callers address layers by id, never by
// position; every layer is owned by exactly one list.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/layer.h"

namespace photodoc {

class LayerStack {
 public:
  // Where a layer sits: its list, its parent group (null at the root) and
  // its index in the list. `list` is null when nothing was found.
  struct Location {
    LayerList* list = nullptr;
    GroupLayer* parent = nullptr;
    std::int32_t index = -1;
    explicit operator bool() const { return list != nullptr; }
  };

  LayerList roots;            // index 0 is the bottom
  std::uint64_t last_id = 0;  // highest id handed out or seen

  Location locate(std::uint64_t id);
  Layer* find(std::uint64_t id);
  const Layer* find(std::uint64_t id) const;
  GroupLayer* parent_of(std::uint64_t id);
  std::int32_t index_of(std::uint64_t id);

  // Inserts under group `parent_id` (0: the root list) at `index` (negative
  // or past the end: the top). A layer without an id gets the next one.
  // Returns the layer's id, or 0 when the parent is missing or not a group;
  // the layer then stays with the caller.
  std::uint64_t insert(std::unique_ptr<Layer>& layer, std::uint64_t parent_id, std::int32_t index);
  std::uint64_t insert(std::unique_ptr<Layer>&& layer, std::uint64_t parent_id, std::int32_t index);
  // Detaches the layer; the layers above it move down one place.
  std::unique_ptr<Layer> take(std::uint64_t id);
  // True when group `ancestor_id` holds layer `id` at any depth.
  bool is_descendant(std::uint64_t id, std::uint64_t ancestor_id);
  // Moves the layer under `parent_id` at `index` (counted after the removal);
  // refuses to put a group inside itself or under a layer that is no group.
  bool move(std::uint64_t id, std::uint64_t parent_id, std::int32_t index);

  // Every layer, bottom to top, each group right after its content.
  void for_each(const std::function<void(Layer&)>& visit);
  void for_each(const std::function<void(const Layer&)>& visit) const;
  std::vector<Layer*> flatten_order();
  std::vector<const Layer*> flatten_order() const;
  std::int32_t count() const;
  // Visible layers, not looking inside hidden groups.
  std::int32_t visible_count() const;
};

}  // namespace photodoc

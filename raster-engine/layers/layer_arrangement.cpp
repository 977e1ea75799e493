/*
 * Changes the place of layers in the tree. The four arrange commands only work out a parent and an
 * index and leave the checks and the history step to move_layer_to. Grouping inserts an empty
 * group and then moves layers into it, while ungrouping moves the children out before it removes
 * the group. Throughout, parent id 0 stands for the roots and index 0 is the bottom of a list.
 */
#include "raster-engine/layers/layer_arrangement.h"

#include <memory>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/layer_tree_queries.h"

namespace photodoc {

bool set_active_layer(DivuzDocument& document, std::uint64_t id, std::string* error) {
  // 0 skips the lookup, since it names no layer and clears the active one.
  if (id != 0 && document.layers.find(id) == nullptr) {
    set_error(error, "layer not found");
    return false;
  }
  document.active_layer = id;
  return true;
}

namespace layer_ops {

namespace {

bool has_background(DivuzDocument& document) { return document.background_layer() != nullptr; }

std::uint64_t parent_id(const LayerStack::Location& at) { return at.parent != nullptr ? at.parent->id : 0; }

}  // namespace

bool move_layer_to(DivuzDocument& document, History& history, std::uint64_t id, std::uint64_t parent,
                   std::int32_t index, std::string* error) {
  Layer* layer = require_layer(document, id, error);
  if (layer == nullptr || !require_no_open_step(history, error)) return false;
  if (is_background_layer(*layer)) return refuse(error, "the Background cannot be moved; convert it to a layer first");
  if (parent == id) return refuse(error, "a group cannot be moved into itself");
  const Layer* destination = parent != 0 ? document.layers.find(parent) : nullptr;
  if (parent != 0 && (destination == nullptr || !destination->is_group()))
    return refuse(error, "the destination is not a group");
  // Asks whether the destination lies below the moved layer. Such a move would make the group its
  // own ancestor and cut the branch off from the roots.
  if (parent != 0 && document.layers.is_descendant(parent, id))
    return refuse(error, "a group cannot be moved into its own descendants");

  const LayerStack::Location at = document.layers.locate(id);
  const bool same_parent = parent_id(at) == parent;
  const LayerList& list = parent != 0 ? static_cast<const GroupLayer*>(destination)->children : document.layers.roots;
  // The highest index once the layer has been taken out: among 4 siblings it is 3 for a move
  // within the list, but 4 for a layer coming from another parent.
  const auto top = static_cast<std::int32_t>(list.size()) - (same_parent ? 1 : 0);
  if (index < 0 || index > top) index = top;
  // Comes after the limit to the top, so a request for 0 at the roots becomes 1 and the Background
  // keeps index 0.
  if (parent == 0 && has_background(document)) index = std::max(index, 1);
  // Within one list the two numbers can be compared directly: a layer at index i has i siblings
  // below it, with or without itself in the count.
  if (same_parent && index == at.index) return true;
  PixelTx tx(history, document, "Layer Order");
  tx.apply(make_reorder_change(document, id, parent, index));
  tx.commit();
  return true;
}

bool bring_forward(DivuzDocument& document, History& history, std::uint64_t id, std::string* error) {
  const LayerStack::Location at = document.layers.locate(id);
  if (!at) return refuse(error, "layer not found");
  // Being on top already counts as success and leaves no step.
  if (at.index + 1 >= static_cast<std::int32_t>(at.list->size())) return true;
  // In A, B, C with B at 1 this asks for 2. Counted without B the list is A, C, so B lands above
  // C.
  return move_layer_to(document, history, id, parent_id(at), at.index + 1, error);
}

bool send_backward(DivuzDocument& document, History& history, std::uint64_t id, std::string* error) {
  const LayerStack::Location at = document.layers.locate(id);
  if (!at) return refuse(error, "layer not found");
  // The lowest index a root layer may take. The Background itself, at 0, is under this floor and
  // gets true here, without reaching the refusal in move_layer_to.
  const std::int32_t floor = at.parent == nullptr && has_background(document) ? 1 : 0;
  if (at.index <= floor) return true;
  return move_layer_to(document, history, id, parent_id(at), at.index - 1, error);
}

bool bring_to_front(DivuzDocument& document, History& history, std::uint64_t id, std::string* error) {
  const LayerStack::Location at = document.layers.locate(id);
  if (!at) return refuse(error, "layer not found");
  // -1 is out of range, which move_layer_to reads as the top.
  return move_layer_to(document, history, id, parent_id(at), -1, error);
}

bool send_to_back(DivuzDocument& document, History& history, std::uint64_t id, std::string* error) {
  const LayerStack::Location at = document.layers.locate(id);
  if (!at) return refuse(error, "layer not found");
  std::int32_t index = 0;
  if (at.parent == nullptr) {
    const PixelLayer* background = document.background_layer();
    // For the Background itself the index stays 0 and move_layer_to answers with its refusal.
    if (background != nullptr && background->id != id) index = 1;
  }
  return move_layer_to(document, history, id, parent_id(at), index, error);
}

std::uint64_t group_layers(DivuzDocument& document, History& history, const std::vector<std::uint64_t>& ids,
                           const std::string& name, std::string* error) {
  if (!require_layered_mode(document, error)) return 0;
  if (ids.empty()) {
    set_error(error, "no layers to group");
    return 0;
  }
  if (!require_no_open_step(history, error)) return 0;
  // Every id is checked before anything changes, so one bad id refuses the whole request.
  for (std::uint64_t id : ids) {
    const Layer* layer = require_layer(document, id, error);
    if (layer == nullptr) return 0;
    if (is_background_layer(*layer)) {
      set_error(error, "the Background cannot be grouped; convert it to a layer first");
      return 0;
    }
  }
  const std::vector<std::uint64_t> roots = listed_roots(document, ids);
  if (roots.empty()) {
    set_error(error, "no layers to group");
    return 0;
  }
  // The last root is the topmost one. Its place is read before the insertion, and the group goes
  // in above it, so the listed layers keep their positions until they are moved.
  const LayerStack::Location anchor = document.layers.locate(roots.back());
  auto group = std::make_unique<GroupLayer>();
  group->passThrough = true;
  group->name = name.empty() ? unique_layer_name(document, "Group") : name;

  PixelTx tx(history, document, "Group Layers");
  const std::uint64_t group_id = insert_in_tx(tx, std::move(group), parent_id(anchor), anchor.index + 1);
  if (group_id == 0) return 0;
  // The group must already be in the tree, as the moves name it by id. Going from bottom to top
  // and putting each layer on top keeps their order: 4 then 7 stays 4 below 7.
  for (std::uint64_t root : roots) tx.apply(make_reorder_change(document, root, group_id, -1));
  activate_in_tx(tx, document, group_id);
  tx.commit();
  return group_id;
}

bool ungroup(DivuzDocument& document, History& history, std::uint64_t id, std::string* error) {
  Layer* layer = require_layer(document, id, error);
  if (layer == nullptr) return false;
  if (!layer->is_group()) {
    set_error(error, "'" + layer->name + "' is not a group");
    return false;
  }
  if (!require_no_open_step(history, error)) return false;
  const LayerStack::Location at = document.layers.locate(id);
  const std::uint64_t parent = parent_id(at);
  // The ids are copied first because each move takes a child out of the very list that would be
  // walked.
  std::vector<std::uint64_t> children;
  for (const auto& child : static_cast<GroupLayer*>(layer)->children) children.push_back(child->id);

  PixelTx tx(history, document, "Ungroup Layers");
  // Each child goes in at the group's place and pushes the group up. With the group at 2, its two
  // children go to 2 and 3 and the group ends at 4.
  for (std::size_t i = 0; i < children.size(); ++i)
    tx.apply(make_reorder_change(document, children[i], parent, at.index + static_cast<std::int32_t>(i)));
  // The topmost child takes over as active, or the parent if the group was empty, which is 0 and
  // so no layer at the roots. Done before the removal, so the active id does not name a layer that
  // is gone.
  if (document.active_layer == id) activate_in_tx(tx, document, children.empty() ? parent : children.back());
  // The group is empty by now; removed earlier, it would take its children along.
  tx.apply(make_remove_change(document, id));
  tx.commit();
  return true;
}

}  // namespace layer_ops

}  // namespace photodoc

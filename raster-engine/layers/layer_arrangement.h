#pragma once

// Where layers sit in the tree: the active layer, moving a layer to a parent
// and index, the four arrange commands, Group Layers and Ungroup. The
// Background never moves, never enters a group and never gets a layer
// below it.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

// Makes `id` (0: none) the active layer, without a step; "layer not found"
// for an id that names no layer.
bool set_active_layer(DivuzDocument& document, std::uint64_t id, std::string* error);

namespace layer_ops {

// Step "Layer Order": the layer into group `parent` (0: the roots) at
// `index` counted without the layer itself (negative or past the top: on
// top; at the roots never below the Background). True without a step when
// the layer is already there.
bool move_layer_to(DivuzDocument& document, History& history, std::uint64_t id, std::uint64_t parent,
                   std::int32_t index, std::string* error);

// Within the layer's own sibling list, through move_layer_to.
bool bring_forward(DivuzDocument& document, History& history, std::uint64_t id, std::string* error);
bool send_backward(DivuzDocument& document, History& history, std::uint64_t id, std::string* error);
bool bring_to_front(DivuzDocument& document, History& history, std::uint64_t id, std::string* error);
bool send_to_back(DivuzDocument& document, History& history, std::uint64_t id, std::string* error);

// Step "Group Layers": a new group, passing through, named `name` (empty:
// "Group n") directly above the topmost listed root, holding the listed
// roots in their stacking order; it becomes active. Returns its id.
std::uint64_t group_layers(DivuzDocument& document, History& history, const std::vector<std::uint64_t>& ids,
                           const std::string& name, std::string* error);
// Step "Ungroup Layers": the group's children take its place in order and
// the group goes.
bool ungroup(DivuzDocument& document, History& history, std::uint64_t id, std::string* error);

}  // namespace layer_ops

}  // namespace photodoc

#pragma once

// Removing layers: Delete Layer, Delete Layers, Delete Hidden Layers, and
// the questions that prepare a removal. The working routines run inside a
// step the caller opened; the command forms open their own.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc::layer_ops {

// Removes the layer with its content. The last root layer cannot go. When
// the active layer goes, the sibling below, else above, else the parent
// group becomes active.
bool delete_layer(DivuzDocument& document, PixelTx& tx, std::uint64_t id, std::string* error);
// Removes the roots of `ids`; refuses to remove every root layer.
bool delete_layers(DivuzDocument& document, PixelTx& tx, const std::vector<std::uint64_t>& ids, std::string* error);

// The listed layers that exist and have no listed ancestor.
std::vector<std::uint64_t> delete_layer_roots(DivuzDocument& document, const std::vector<std::uint64_t>& ids);
// Hidden layers whole (a hidden group once), found by entering visible
// groups only.
std::vector<std::uint64_t> hidden_layer_roots(const DivuzDocument& document);
// Something is hidden and some root layer stays visible.
bool can_delete_hidden(const DivuzDocument& document);

// Command forms: steps "Delete Layer", "Delete Layers" (a single root
// handed over to Delete Layer) and "Delete Hidden Layers".
bool delete_layer(DivuzDocument& document, History& history, std::uint64_t id, std::string* error);
bool delete_layers(DivuzDocument& document, History& history, const std::vector<std::uint64_t>& ids,
                   std::string* error);
bool delete_hidden_layers(DivuzDocument& document, History& history, std::string* error);
// The body of the last two: one step `label` over the roots of `ids`; with
// `hand_over_single` a single id or root goes to the Delete Layer command.
bool run_delete_layers(DivuzDocument& document, History& history, const std::vector<std::uint64_t>& ids,
                       const std::string& label, bool hand_over_single, std::string* error);

}  // namespace photodoc::layer_ops

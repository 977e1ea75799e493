#pragma once

// Copies of layers: Duplicate Layer (also moved by an offset, as the Move
// tool's copy-drag makes it) and Duplicate All Layers. The working routines
// run inside a step the caller opened; the command forms open their own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc::layer_ops {

// A deep copy of the layer (a group with all its content) with fresh ids
// from the stack's counter, children before their group. Never the
// Background: a Background copy gets an opaque alpha plane. 16-bit twins
// in step with their proxies are copied along. Null when memory runs out.
std::unique_ptr<Layer> clone_layer(LayerStack& stack, const Layer& layer);

// An exact copy of the document (same layers, ids, Background, channels
// and selection; planes copied in row bands on the pool) that a writer can
// read on another thread while the document changes. Its own serial. Null
// when memory runs out.
std::unique_ptr<DivuzDocument> copy_document(const DivuzDocument& document);

// The copy named `name` (empty: "<name> copy", numbered when taken) moved
// by (dx columns, dy rows), directly above the source, made active.
// Returns its id, 0 on failure.
std::uint64_t duplicate_layer(DivuzDocument& document, PixelTx& tx, std::uint64_t id, const std::string& name,
                              std::int32_t dx, std::int32_t dy, std::string* error);
// Each root layer followed by its copy; the copy of the topmost is made
// active and returned. Every copy's id goes to `new_ids` when given.
std::uint64_t duplicate_all_layers(DivuzDocument& document, PixelTx& tx, std::vector<std::uint64_t>* new_ids,
                                   std::string* error);

// Command forms: steps "Duplicate Layer" and "Duplicate All Layers".
std::uint64_t duplicate_layer(DivuzDocument& document, History& history, std::uint64_t id, const std::string& name,
                              std::string* error);
std::uint64_t duplicate_layer(DivuzDocument& document, History& history, std::uint64_t id, std::int32_t dx,
                              std::int32_t dy, std::string* error);
std::uint64_t duplicate_all_layers(DivuzDocument& document, History& history, std::string* error);

}  // namespace photodoc::layer_ops

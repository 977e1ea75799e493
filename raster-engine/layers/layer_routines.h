#pragma once

// What the layer commands share: their opening checks, the planes of a new
// pixel layer, where a new layer goes, the one-step insertion, the active
// layer inside a step, property records and the factories of the tree
// records.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/layer_props_change.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc::layer_ops {

// Bitmap and Indexed documents hold only their Background: false with
// "<mode> documents hold a single Background layer; convert the mode first".
bool require_layered_mode(const DivuzDocument& document, std::string* error);
// The layer anywhere in the tree, else null with "layer not found".
Layer* require_layer(DivuzDocument& document, std::uint64_t id, std::string* error);
// False with "a History step is already open" while the History has one.
bool require_no_open_step(const History& history, std::string* error);

// The document's Background: a pixel layer with its Background flag.
bool is_background_layer(const Layer& layer);

// Colour planes of a new pixel layer: 1, 1, 1, 3, 4, 3 from Bitmap to Lab;
// in Multichannel the count of the first pixel layer with planes (walking
// bottom up, content before its group), at least 1.
std::int32_t document_channels(const DivuzDocument& document);
// Plane i becomes the mode's white byte for plane i.
void fill_planes_white(const DivuzDocument& document, std::vector<Plane8>& planes);

// Where a new layer goes for `target` (0: the active layer): on top of a
// group's content, directly above any other layer, on top of the roots when
// there is no such layer. An index of -1 means on top.
void insertion_point(DivuzDocument& document, std::uint64_t target, std::uint64_t& parent, std::int32_t& index);

// One step `label`: inserts the layer at the insertion point of `target`
// and makes it active. The caller has made every check; returns the id.
std::uint64_t insert_new_layer(DivuzDocument& document, History& history, std::unique_ptr<Layer>& layer,
                               std::uint64_t target, const std::string& label);
// One step `label`: inserts the layer at (parent, index), runs `also` in
// the step (when given), makes the layer active and commits. Returns the
// id, 0 (nothing recorded) when the tree refused the layer.
std::uint64_t insert_layer_step(DivuzDocument& document, History& history, std::unique_ptr<Layer> layer,
                                std::uint64_t parent, std::int32_t index, const std::string& label,
                                const std::function<void(PixelTx&)>& also = {});
// Applies a LayerInsertChange owning `layer` at (parent, index) in the
// open step; the layer's id, 0 when the tree refused it (the step then
// holds nothing of it).
std::uint64_t insert_in_tx(PixelTx& tx, std::unique_ptr<Layer> layer, std::uint64_t parent, std::int32_t index);
// Makes `id` (0: none) the active layer inside the open step.
void activate_in_tx(PixelTx& tx, DivuzDocument& document, std::uint64_t id);

// Records `wanted` as one step `label` when it differs from the layer's
// current properties; no step otherwise. Callers test for an open step.
void apply_layer_props(DivuzDocument& document, History& history, Layer& layer, const LayerProps& wanted,
                       const std::string& label);

std::unique_ptr<RasterChange> make_props_change(std::uint64_t id, const LayerProps& before, const LayerProps& after);
std::unique_ptr<RasterChange> make_remove_change(DivuzDocument& document, std::uint64_t id);
std::unique_ptr<RasterChange> make_reorder_change(DivuzDocument& document, std::uint64_t id, std::uint64_t parent,
                                                  std::int32_t index);

// The roots among `ids`: listed layers that exist and have no listed
// ancestor, in walking order (content before its group, bottom up).
std::vector<std::uint64_t> listed_roots(DivuzDocument& document, const std::vector<std::uint64_t>& ids);

}  // namespace photodoc::layer_ops

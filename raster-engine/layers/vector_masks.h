#pragma once

// A layer's vector mask: a reference by id to one of the document's paths,
// with an enabled flag; the geometry stays with the paths. Every command
// records a layer-properties step and changes no pixels. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::layer_ops {

// One step `label` ("Add Vector Mask" when null) that makes the path the
// layer's enabled vector mask; no step when nothing changes. Refuses an
// empty id and an id that names no path of the document's paths text.
bool set_vector_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, const std::string& path_id,
                     const char* label, std::string* error = nullptr);
// One step "Delete Vector Mask".
bool delete_vector_mask(DivuzDocument& document, History& history, std::uint64_t layer_id,
                        std::string* error = nullptr);
// One step "Enable Vector Mask" or "Disable Vector Mask".
bool enable_vector_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, bool enabled,
                        std::string* error = nullptr);
// Makes `path_id` the layer's enabled vector mask inside the caller's open
// step, which may be the one that creates the path: the id is not looked up.
bool bind_vector_mask(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id, const std::string& path_id,
                      std::string* error = nullptr);
// Removes the layer's vector mask inside the caller's open step.
bool drop_vector_mask(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id, std::string* error = nullptr);
// Removes, inside the caller's open step, the vector mask of every layer
// whose mask names one of `path_ids`; returns how many were removed.
std::size_t drop_vector_masks_of_paths(DivuzDocument& document, PixelTx& tx, const std::vector<std::string>& path_ids);

// The vector-mask path ids (present and not empty) of each root and, for a
// group, everything below it: a layer before its children, children in
// order. Roots that name no layer are skipped.
std::vector<std::string> vector_mask_paths_under(DivuzDocument& document, const std::vector<std::uint64_t>& roots);
// The same walk, collecting the layers themselves.
std::vector<Layer*> vector_masked_layers_under(DivuzDocument& document, const std::vector<std::uint64_t>& roots);

// Ids of the layers whose vector mask names `path_id`, in walking order.
std::vector<std::uint64_t> layers_masked_by_path(DivuzDocument& document, const std::string& path_id);

}  // namespace photodoc::layer_ops

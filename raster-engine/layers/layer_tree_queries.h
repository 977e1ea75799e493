#pragma once

// Read-only questions about a document's layer tree: the layers panel rows,
// neighbours, free names and one layer pixel as display colour.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/compositor/layer_composite.h"  // layer_extent
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/layers/layer_info.h"

namespace photodoc {

// Every layer in layers-panel order: top sibling first, each group followed
// by its content.
std::vector<LayerInfo> layer_tree_of(const DivuzDocument& document);
// The row of layer `id`; false, `out` untouched, when no layer has it.
bool layer_info_of(const DivuzDocument& document, std::uint64_t id, LayerInfo& out);

// The sibling directly below (above) the layer in its own list; 0 when there
// is none or no layer has the id.
std::uint64_t layer_below(DivuzDocument& document, std::uint64_t id);
std::uint64_t layer_above(DivuzDocument& document, std::uint64_t id);

// The layer's pixel at (row, col) of its own planes, which the caller keeps
// inside them, as display RGBA.
void layer_pixel_rgba(const DivuzDocument& document, const PixelLayer& layer, std::int32_t row, std::int32_t col,
                      std::uint8_t out[4]);

// The smart-object source kinds 0 to 4 as "svg", "pdf", "ai", "tiff",
// "image"; empty for any other value.
const char* smart_kind_name(std::int32_t source_kind);

namespace layer_ops {

// True when some layer bears exactly `name` (byte for byte).
bool name_in_use(const DivuzDocument& document, const std::string& name);
// "base 1", "base 2", ...: the first that no layer bears. Never `base` alone.
std::string unique_layer_name(const DivuzDocument& document, const std::string& base);
// "name copy", then "name copy 2", "name copy 3", ...
std::string unique_copy_name(const DivuzDocument& document, const std::string& name);

}  // namespace layer_ops

}  // namespace photodoc

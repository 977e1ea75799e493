#pragma once

// What the layered files keep of a vector mask and a shape layer. A PSD
// keeps a vector mask as its own block ("vmsk", the path with its flags)
// beside the layer's own mask, as peers read it. Where a file cannot (a
// shape layer, whose fill is written as its pixels, and TIFF's layer
// blocks), a layer's enabled vector mask is multiplied into the mask the
// file keeps, so that the file reopens looking as the document looked. A
// vector mask the compositor would not draw (no such path, unreadable data)
// is left out here too.

#include <optional>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/psd/layer_info_reader.h"
#include "raster-formats/psd/layer_raster.h"

namespace phototiff {

// The "vmsk" block's data of `layer`'s vector mask, enabled or not; none
// when it has none or its path gives no outline.
std::optional<Bytes> vector_mask_block(const photodoc::DivuzDocument& document, const photodoc::Layer& layer);

// Gives each layer the vector mask its record carried (`cross_ref` of the
// layers' read): its path joins the document's paths, of the vector-mask
// kind. Blocks without an outline are passed over.
void attach_vector_masks(photodoc::DivuzDocument& document, const LayrCrossRef& cross_ref);

// Rewrites `raster` for `layer`; false (raster unchanged) when memory runs
// out or the document is too wide for a coverage plane.
bool bake_vector_mask(const photodoc::DivuzDocument& document, const photodoc::Layer& layer, LayerRaster& raster);

}  // namespace phototiff

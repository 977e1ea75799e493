#pragma once

// What the layered files keep of a vector mask and a shape layer: until
// they carry both as they are, a layer's enabled vector mask is multiplied
// into the mask the file keeps and a shape layer's fill is written as its
// pixels, so that the file reopens looking as the document looked. A
// vector mask the compositor would not draw (no such path, unreadable data)
// is left out here too.

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/psd/layer_raster.h"

namespace phototiff {

// Rewrites `raster` for `layer`; false (raster unchanged) when memory runs
// out or the document is too wide for a coverage plane.
bool bake_vector_mask(const photodoc::DivuzDocument& document, const photodoc::Layer& layer, LayerRaster& raster);

}  // namespace phototiff

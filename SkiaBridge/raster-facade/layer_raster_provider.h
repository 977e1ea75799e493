#pragma once

// The pixels of each layer that the layered writers (TIFF, PSD) store.

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/psd/layer_raster.h"

namespace skiabridge {

// Plain layers give their planes; smart objects are rendered from their
// source at the document's resolution in its mode, and one that cannot be
// rendered so fails the save with a sentence naming it.
phototiff::RasterProvider layer_raster_provider(const photodoc::DivuzDocument& document);

}  // namespace skiabridge

#pragma once

// Background From Layer and Layer From Background, each one step. A
// Background sits at the bottom of the roots, canvas-sized, opaque and
// without a layer mask. Main thread only.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/layers/layer_merging.h"

namespace photodoc::layer_ops {

// The layer drawn (opacity and mask included) over the mode's white
// becomes the Background; its mask goes, its name becomes "Background".
bool background_from_layer(DivuzDocument& document, History& history, std::uint64_t layer_id, std::string* error,
                           const CompositeFn& composite = {}, std::string* notice = nullptr);
// The Background becomes an ordinary layer named `name` ("Layer 0" when
// empty) with an opaque alpha plane; it keeps its id, pixels and place.
bool layer_from_background(DivuzDocument& document, History& history, std::uint64_t layer_id,
                           const std::string& name, std::string* error);

}  // namespace photodoc::layer_ops

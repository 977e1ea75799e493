#pragma once

// Seamless Clone: the active pixel layer blended into the pixel layer
// directly below it. Inside the layer's opaque (and selected) part its
// colours are re-solved so that they keep the layer's own gradients while
// the border takes the values of the layer below; one history step.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::layer_ops {

// mode 1: mixed gradients; 2: monochrome (the gradients of one grey guide
// plane); any other value: the layer's own gradients. Only the active
// layer's colour planes inside its bounds cut to the canvas and the
// selection, plus a one-pixel ring, change. False with a sentence and the
// document untouched.
bool seamless_clone(DivuzDocument& document, History& history, std::int32_t mode, std::string* error);

// True when the active layer is a pixel layer directly above a pixel layer
// with as many colour planes: what Seamless Clone blends into is there.
bool seamless_clone_has_target(DivuzDocument& document);

}  // namespace photodoc::layer_ops

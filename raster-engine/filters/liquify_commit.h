#pragma once

// Liquify committed into the pixels also removes the layer's Liquify filter
// effects, in the same step, so that the mesh already in the pixels is not
// applied a second time by the effect.

#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc::filters {

// Records and applies the removal in the open transaction; nothing when the
// layer carries no "liquify" effect. The kept effects close up and the
// stacking order follows them.
void drop_liquify_effects(PixelTx& tx, PixelLayer& layer);

}  // namespace photodoc::filters

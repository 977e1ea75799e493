#pragma once

// The before-rules by which swatch libraries are reordered. Each is meant
// for a stable sort: what the rule does not separate keeps its order.

#include "Brenlow/models/swatch-library/WexoSwatch.h"

namespace brenlow {

// Names in the user's collation, case aside, digits as characters.
bool swatchNameOrder(const WexoSwatch& a, const WexoSwatch& b);
// None first; chromatic colours by hue, darker first; neutrals (saturation
// below 2 %) from black to white.
bool swatchHueOrder(const WexoSwatch& a, const WexoSwatch& b);
// None, CMYK, RGB, gradients.
bool swatchKindOrder(const WexoSwatch& a, const WexoSwatch& b);

}  // namespace brenlow

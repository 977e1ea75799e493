#pragma once

// The blend module's surface back end: a solid colour composited over one
// band of one to three planes by Cairo's blend operators. Cairo's image
// surfaces hold 8 bits a channel, so 16-bit bands are blended here with the
// module's own 16-bit formulas instead, keeping every bit.

#include <cstdint>
#include <string>

#include "raster-engine/compositor/plane_blend.h"

namespace photodoc::fast {

// The hook itself (a photodoc::blend::Hook): replaces every sample of the
// band by blend(backdrop, colour); Darken, Lighten, Multiply, Screen and
// Color, any other mode a plain fill. False, with a sentence, when Cairo
// refuses a surface of the band's size; the planes are then untouched.
// Holds nothing between calls, so bands may run at once.
bool surface_blend(blend::Mode mode, const blend::PlanesRect& band, const std::uint32_t* colour,
                   std::string* error);

// Puts surface_blend in the blend module's hook slot.
void set_surface_blend_hook();

}  // namespace photodoc::fast

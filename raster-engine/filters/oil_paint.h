#pragma once

// Oil Paint: an anisotropic Kuwahara filter with eight weighted sectors on
// elliptical neighbourhoods that follow the local structure, optionally
// followed by a relief pass that lights the painted surface and streaks it
// with bristle texture. Runs on the painterly frame (stylize_frame.h).

#include <cstdint>
#include <string>

#include "raster-engine/filters/painterly_args.h"
#include "raster-engine/filters/stylize_frame.h"

namespace photodoc::fast {

// Pixels of context read on every side of the rect.
std::int32_t oil_paint_halo(const OilPaintOptions& options);

// Filters `count` (1..8) planes jointly; the message of a failure starts
// with "Oil Paint" (or is the plane check's). A failed call leaves the
// destinations untouched; out-of-range options are clamped, never refused.
bool oil_paint_planes(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                      const OilPaintOptions& options, StylizeSpace space, std::string* error);

}  // namespace photodoc::fast

#pragma once

// Cartoon, Line Art and Watercolor: the painterly filters that follow Oil
// Paint on the same frame (stylize_frame.h). Each filters `count` (1..8)
// byte planes jointly, reads its halo of context around the rect and writes
// the rect into rect-sized destinations. A failed call leaves the
// destinations untouched; out-of-range options are clamped, never refused.

#include <cstdint>
#include <string>

#include "raster-engine/filters/painterly_args.h"
#include "raster-engine/filters/stylize_frame.h"

namespace photodoc::fast {

// Pixels of context each kernel reads on every side of the rect.
std::int32_t cartoon_halo(const CartoonOptions& options);
std::int32_t xdog_halo(const XDoGOptions& options);
std::int32_t watercolor_halo(const WatercolorOptions& options);

// Flat colour from a luminance-guided bilateral smoothing, the luminance
// cut into soft bands and the dark side of edges inked.
bool cartoon_planes(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                    const CartoonOptions& options, StylizeSpace space, std::string* error);

// An extended difference of Gaussians on the luminance, thresholded in one
// of four styles; every plane gets the grey (a and b of Lab get 128).
bool xdog_planes(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                 const XDoGOptions& options, StylizeSpace space, std::string* error);

// Guided smoothing, a noise wobble, darkened edges and paper grain.
bool watercolor_planes(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                       const WatercolorOptions& options, StylizeSpace space, std::string* error);

}  // namespace photodoc::fast

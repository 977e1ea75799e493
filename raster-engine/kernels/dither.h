#pragma once

// Dither: reduces one plane to `levels` evenly spaced levels by plain
// rounding, an ordered threshold pattern aligned to the plane, or error
// diffusion (on the calling thread, 16.16 fixed point) with an adjustable
// strength and an optional serpentine scan.

#include <string>

#include "raster-engine/kernels/dither_methods.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// levels 2..256; amount is clamped to 0..100.
template <typename View>
bool dither_impl(const View& source, const View& destination, const IRect& rect, DitherMethod method, int levels,
                 int amount, bool serpentine, std::string* error);

bool dither_u8(const View8& source, const View8& destination, const IRect& rect, DitherMethod method, int levels,
               int amount, bool serpentine, std::string* error);
bool dither_u16(const View16& source, const View16& destination, const IRect& rect, DitherMethod method, int levels,
                int amount, bool serpentine, std::string* error);

}  // namespace photodoc::fast

#pragma once

// Palettize: gathers one to four planes of a rect into pixels, builds a
// palette of the asked kind, maps the pixels onto it and writes the mapped
// colours back, with an optional index plane and palette for the caller.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/dither_methods.h"
#include "raster-engine/kernels/kernel_views.h"
#include "raster-engine/kernels/palette.h"

namespace photodoc::fast {

enum class PaletteKind : int { Adaptive = 0, Uniform = 1, Web = 2, Grayscale = 3 };

// Plane k is channel k. method is the quantiser method of adaptive
// palettes (also the fallback of uniform and web). Nothing is written to
// the destinations, index_out or palette_out unless the whole call succeeds.
bool palettize(const View8* sources, const View8* destinations, unsigned planes, const IRect& rect, int colours,
               int palette_kind, int method, DitherMethod dither, int amount, bool serpentine, Palette* palette_out,
               std::uint8_t* index_out, int index_stride, std::string* error);

}  // namespace photodoc::fast

#pragma once

// Two single-plane Stylize kernels: Halftone Pattern's two-tone screen of
// rings, dots or lines whose coverage follows the tone, and Long Shadow's
// hard shadow of a coverage plane cast along one direction and composited
// behind the pixels.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

enum class HalftoneShape : std::int32_t { circle = 0, dot = 1, line = 2 };

// size 1..12 px, contrast 0..50; dark tones take more ink.
bool halftone_pattern_u8(const View8& source, const View8& destination, const IRect& rect, int size, double contrast,
                         HalftoneShape shape, std::uint8_t ink, std::uint8_t paper, std::string* error);

// The shadow of `coverage` (the source's size) over `length` px at `angle`
// degrees (315 falls to the lower right) in `color` at `opacity` %; with
// coverage_out the result is the combined coverage, else the source over the
// shadow in straight alpha.
bool long_shadow_u8(const View8& coverage, const View8& source, const View8& destination, const IRect& rect,
                    double angle, int length, std::uint8_t color, int opacity, bool coverage_out, std::string* error);

}  // namespace photodoc::fast

#pragma once

// Colour filters of live adjustment previews and adjustment layers: 4 x 5
// colour matrices (saturation, hue rotation, colourise, lightness) and
// per-channel byte tables. They work on unpremultiplied colour, as the
// adjustments do, and leave alpha alone. Null means "no filter".

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "raster-engine/compositor/color_filter.h"
#include "raster-engine/document/mode.h"

namespace photodoc {

// Rows R, G, B, A; each four multipliers of R, G, B, A (0..1) and an offset.
using ColorMatrix = std::array<float, 20>;

ColorFilterRef matrix_color_filter(const ColorMatrix& matrix);
// Percent -100..100: -100 gives the grey 0.3 R + 0.59 G + 0.11 B.
ColorFilterRef saturation_filter(double percent);
ColorFilterRef hue_rotation_filter(double degrees);
// Every channel becomes the hue's tint times the luminance.
ColorFilterRef colourise_filter(double hue_degrees, double saturation_percent);
// Null for 0; +100 gives white, -100 black.
ColorFilterRef lightness_filter(double percent);
// Three 256-byte tables (red, green, blue); Bitmap, Grayscale and
// Multichannel use the first for all three channels.
ColorFilterRef mode_table_filter(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
                                 Mode mode);
// v -> 255 - v on red, green and blue.
ColorFilterRef invert_filter();
// An 8-bit colour operation on n pixels of three rows in place (an
// adjustment command's own row function); called from several workers at
// once, so it keeps no state of its own.
using ByteRowFn = std::function<void(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n)>;
// Runs `fn` on each pixel's unpremultiplied bytes, so an opaque pixel takes
// exactly the bytes the command writes; transparent pixels stay. Null for an
// empty function.
ColorFilterRef byte_row_filter(ByteRowFn fn);
// Selective Color on 0..1 colour: each family's weight times its clamped
// change, summed; greys belong only to Whites, Neutrals and Blacks. The
// amounts and method of pixel_ops::SelectiveColorParams, which the
// adjustments above the compositor own.
ColorFilterRef selective_color_filter(const std::int32_t (&adjust)[9][4], bool relative);
// One hue range of Hue/Saturation: `rows` is a 3 x 4 matrix (three
// coefficients and an offset per output channel), `band` the range's centre,
// full-strength half-width and end half-width in turns. Colours inside the
// full width take the matrix, those up to the end a mix, greys and all else
// stay. Null when the end is not beyond the full width.
ColorFilterRef hue_range_filter(const std::array<float, 12>& rows, const std::array<float, 3>& band);

// The matrices themselves, for tests and for callers that fold them.
ColorMatrix saturation_matrix(double percent);
ColorMatrix hue_rotation_matrix(double degrees);
ColorMatrix colourise_matrix(double hue_degrees, double saturation_percent);

}  // namespace photodoc

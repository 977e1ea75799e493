#pragma once

// Color Balance: moves the colour of a layer along the cyan-red,
// magenta-green and yellow-blue axes separately in the shadows, midtones and
// highlights, optionally keeping each pixel's luminance. RGB, CMYK (the C, M
// and Y planes through the red, green and blue curves) and Indexed (the
// colour table) documents; one History step "Color Balance".

#include <cstddef>
#include <cstdint>
#include <string>

#include "raster-engine/adjustments/color_balance_fn.h"
#include "raster-engine/adjustments/table_road.h"

namespace photodoc::pixel_ops {

using ColorBalanceParams = fast::ColorBalanceSpec;

// All nine shifts 0 add no step. Fails with "Color Balance is available for
// RGB, CMYK and Indexed documents", "Color Balance needs the C, M and Y
// planes" or the sentences of the roads it takes.
bool color_balance(DivuzDocument& document, History& history, std::uint64_t layer_id, const ColorBalanceParams& params,
                   std::string* err = nullptr);

// The red, green and blue tables of the clamped shifts (no luminance).
TableSet color_balance_tables(const ColorBalanceParams& params);

// The 8-bit operation on n pixels of three rows in place: the tables, then
// with preserve_luminosity each channel moved by the byte luminance lost.
void color_balance_row(const ColorBalanceParams& params, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                       std::size_t n);

}  // namespace photodoc::pixel_ops

#pragma once

// Three small Stylize kernels of one 8-bit plane: Emboss (a directional
// difference around mid-grey), Solarize (a fixed tone table) and Glowing
// Edges (a box-smoothed gradient magnitude scaled by a brightness). Samples
// beyond the plane repeat its edge samples.

#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// angle in degrees (finite, -360..360), height 1..100 px, amount 1..500 %.
// The output is 128 + amount/100 * (the sample `height` px back along the
// angle minus the one ahead), rounded and limited.
bool emboss_u8(const View8& source, const View8& destination, const IRect& rect, double angle, int height,
               double amount, std::string* error);

// Every sample v becomes |2v - 255|.
bool solarize_u8(const View8& source, const View8& destination, const IRect& rect, std::string* error);

// edge_width 1..14 px (the gradient's reach), brightness 0..20 (8 keeps the
// magnitude's scale), smoothness 1..15 (box side 2 smoothness - 1).
bool glowing_edges_u8(const View8& source, const View8& destination, const IRect& rect, int edge_width,
                      double brightness, int smoothness, std::string* error);

}  // namespace photodoc::fast

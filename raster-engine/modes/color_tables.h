#pragma once

// The colour tables the engine makes by itself (the four presets and the
// uniform tables), their interleaved byte form, the two-colour ramp, and the
// distinct-colour counter that decides whether an RGB image fits an exact
// table.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "raster-engine/document/color_table.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc {

void gray_color_table(ColorTable& table);
// Black rising through red and yellow to white.
void black_body_color_table(ColorTable& table);
// A 6 x 6 x 6 colour cube without black, ten-step red, green, blue and grey
// ramps, and black last.
void system_color_table(ColorTable& table);
// The open hue circle from red.
void spectrum_color_table(ColorTable& table);

// The presets as the colour-table commands address them.
struct ColorTablePreset {
  std::int32_t id;
  const char* name;
  void (*fill)(ColorTable& table);
};
std::span<const ColorTablePreset> color_table_presets();

// The 2^bits colours of an even R, G, B grid (G gets the most levels, B the
// fewest), R slowest; later entries repeat the last (white). False, writing
// nothing, unless 3 <= bits <= 8. level_counts, when given, receives the R,
// G and B level counts.
bool uniform_color_table(std::int32_t bits, ColorTable& table, std::int32_t* level_counts);

// Planar to 768 interleaved bytes (R, G, B per entry) and back; the reader
// takes 768 or 772 bytes (the last four ignored) and fails, leaving the
// table alone, on anything else.
void color_table_to_bytes(const ColorTable& table, std::uint8_t* bytes);
bool color_table_from_bytes(const std::uint8_t* bytes, std::size_t size, ColorTable& table);

// Entries first..last (inclusive) blend from colour_a to colour_b (packed
// 0x00RRGGBB), exactly A first and B last. False when a bound lies outside
// 0..255; true and nothing written when last < first.
bool fill_color_table_ramp(ColorTable& table, std::int32_t first, std::int32_t last, std::uint32_t colour_a,
                           std::uint32_t colour_b);

namespace fast {

using ColorTable256 = ColorTable;

// One bit per 24-bit colour 0xRRGGBB (2 MiB).
using ColourSet = std::vector<std::uint64_t>;

inline bool colour_set_has(const ColourSet& set, std::uint32_t colour) {
  return (set[colour >> 6] >> (colour & 63)) & 1u;
}

// Zeroes the set, enters black and white (always counted), then scans rows
// top to bottom adding each new colour (runs of one colour are skipped).
// Returns the number of distinct colours, or -1 when a new colour turns up
// with `limit` already counted, or when a plane is unusable or smaller than
// the first. Throws std::bad_alloc when the set cannot be allocated.
std::int32_t collect_colors(const PlaneRef8 rgb[3], std::int32_t limit, ColourSet& set);

// collect_colors over a set of its own; -1 also when the set cannot be
// allocated.
std::int32_t count_colors_upto(const PlaneRef8 rgb[3], std::int32_t limit);

}  // namespace fast

}  // namespace photodoc

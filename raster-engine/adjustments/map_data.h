#pragma once

// Arbitrary Map data as files hold it: 256 bytes (the master map), 768
// bytes (red, green, blue) or 1,024 bytes (master, red, green, blue), with
// no header.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster-engine/adjustments/tone_tables.h"

namespace photodoc {

// Four maps from file data; maps the data leaves out are the identity. For a
// grey target (bit 0 of `colour_flags` clear) the colour maps are folded
// into the master by byte luminance. False, with `out` untouched, for a
// length other than 256, 768 or 1,024.
bool map_tables_from_data(const std::uint8_t* data, std::size_t length, std::int32_t colour_flags, MapTables* out);

// The shortest data that reads back to `maps`: the master alone when the
// colour maps are the identity, the three colour maps when the master is,
// else all four.
std::vector<std::uint8_t> map_data_from_tables(const MapTables& maps);

}  // namespace photodoc

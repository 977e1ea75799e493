#pragma once

// Threshold: black and white at a level. RGB layers decide once per pixel by
// its luminance and write all three planes; Indexed documents threshold
// their colour table; other modes threshold each edited plane on its own.

#include <cstddef>
#include <cstdint>
#include <string>

#include "raster-engine/adjustments/table_road.h"

namespace photodoc::pixel_ops {

// The threshold table of `level` (clamped to 1..255) in all three tables.
TableSet threshold_table(std::int32_t level);
// One step "Threshold".
bool threshold(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t level,
               std::string* err = nullptr);
// Each of n pixels becomes (255, 255, 255) when its luminance reaches the
// clamped level, else (0, 0, 0). No heap memory.
void threshold_row_u8(std::int32_t level, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n);

}  // namespace photodoc::pixel_ops

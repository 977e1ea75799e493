#pragma once

// Posterize: every edited plane (or the colour table) reduced to a number of
// evenly spaced levels.

#include <cstdint>
#include <string>

#include "raster-engine/adjustments/table_road.h"

namespace photodoc::pixel_ops {

// The posterize table of `levels` (clamped to 2..255) in all three tables.
TableSet posterize_table(std::int32_t levels);
// One step "Posterize" on every colour plane in every mode.
bool posterize(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t levels,
               std::string* err = nullptr);

}  // namespace photodoc::pixel_ops

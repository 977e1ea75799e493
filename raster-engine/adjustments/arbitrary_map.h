#pragma once

// Arbitrary Map: freely drawn 256-entry maps, a master map for every edited
// plane and, in RGB and Indexed documents, one map per colour channel
// applied after it.

#include <cstdint>
#include <string>

#include "raster-engine/adjustments/table_road.h"
#include "raster-engine/adjustments/tone_tables.h"

namespace photodoc::pixel_ops {

// red[master[i]], green[master[i]], blue[master[i]].
TableSet arbitrary_map_tables(const MapTables& maps);
// One step "Arbitrary Map". Modes other than RGB and Indexed use the master
// map alone, on the mode's tonal plane.
bool arbitrary_map(DivuzDocument& document, History& history, std::uint64_t layer_id, const MapTables& maps,
                   std::string* err = nullptr);
// One step "Arbitrary Map" of a single 256-entry map on `channel`
// (negative: the mode's tonal plane).
bool arbitrary_map_channel(DivuzDocument& document, History& history, std::uint64_t layer_id,
                           const std::uint8_t* map, std::int32_t channel, std::string* err = nullptr);
// Box smoothing with point reflection at both ends; radius clamped to
// 0..255, negative passes count as none.
void smooth_map(std::uint8_t* map, std::int32_t radius, std::int32_t passes);

}  // namespace photodoc::pixel_ops

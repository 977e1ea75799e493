/*
 * Applies freely drawn level maps to a layer through the shared table route. Colour modes get
 * three combined tables, other modes a single map on their tonal plane.
 */
#include "raster-engine/adjustments/arbitrary_map.h"

#include <algorithm>

namespace photodoc::pixel_ops {

TableSet arbitrary_map_tables(const MapTables& maps) {
  TableSet tables;
  remap_color_table(maps, &tables);
  return tables;
}

bool arbitrary_map(DivuzDocument& document, History& history, std::uint64_t layer_id, const MapTables& maps,
                   std::string* err) {
  // Only these modes have separate red, green and blue tables; elsewhere the colour maps are
  // ignored.
  if (document.mode == Mode::Indexed || document.mode == Mode::RGB)
    return apply_tables(document, history, layer_id, arbitrary_map_tables(maps), "Arbitrary Map", err, -1, false);
  return apply_tables(document, history, layer_id, uniform_tables(maps.master), "Arbitrary Map", err,
                      tonal_plane_for_mode(document.mode), false);
}

bool arbitrary_map_channel(DivuzDocument& document, History& history, std::uint64_t layer_id,
                           const std::uint8_t* map, std::int32_t channel, std::string* err) {
  if (channel < 0) channel = tonal_plane_for_mode(document.mode);
  return apply_tables(document, history, layer_id, uniform_tables(map), "Arbitrary Map", err, channel, false);
}

void smooth_map(std::uint8_t* map, std::int32_t radius, std::int32_t passes) {
  // Both limits are applied before the call, so a radius of 300 works as 255.
  smooth_table_u8(map, std::clamp(radius, 0, 255), std::max(passes, 0), false);
}

}  // namespace photodoc::pixel_ops

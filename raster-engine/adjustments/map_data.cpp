/*
 * Converts between raw map bytes and four 256-entry maps, folding colour into the master for grey
 * targets on reading and dropping identity maps on writing.
 */
#include "raster-engine/adjustments/map_data.h"

#include <cstring>

#include "raster-colour/colour_arithmetic.h"

namespace photodoc {

namespace {

bool is_identity(const std::uint8_t* table) {
  for (int i = 0; i < 256; ++i)
    if (table[i] != i) return false;
  return true;
}

}  // namespace

bool map_tables_from_data(const std::uint8_t* data, std::size_t length, std::int32_t colour_flags, MapTables* out) {
  if (data == nullptr || (length != 256 && length != 768 && length != 1024)) return false;
  MapTables maps;
  identity_map_tables_u8(&maps);
  if (length == 256) std::memcpy(maps.master, data, 256);
  if (length == 768) {
    std::memcpy(maps.r, data, 256);
    std::memcpy(maps.g, data + 256, 256);
    std::memcpy(maps.b, data + 512, 256);
  }
  // Relies on MapTables being laid out as master, red, green, blue without gaps; the writer below
  // makes the same assumption.
  if (length == 1024) std::memcpy(&maps, data, 1024);
  if ((colour_flags & 1) == 0) {
    MapTables grey;
    identity_map_tables_u8(&grey);
    for (int i = 0; i < 256; ++i) {
      // The master acts first, so the colour maps are read at its output m, not at i.
      const std::uint8_t m = maps.master[i];
      grey.master[i] = color::byte_luminance(maps.r[m], maps.g[m], maps.b[m]);
    }
    maps = grey;
  }
  *out = maps;
  return true;
}

std::vector<std::uint8_t> map_data_from_tables(const MapTables& maps) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&maps);
  // Tested first, so four identity maps shrink to 256 bytes, not 768.
  if (is_identity(maps.r) && is_identity(maps.g) && is_identity(maps.b))
    return {maps.master, maps.master + 256};
  if (is_identity(maps.master)) return {bytes + 256, bytes + 1024};
  return {bytes, bytes + 1024};
}

}  // namespace photodoc

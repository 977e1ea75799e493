#pragma once

// Lookup tables behind the tone adjustments. An 8-bit table has 256 entries,
// a 16-bit table 65,536; entry i is the output level for input level i.
// Table sets use the layout of ColorTable (red, green, blue). Every builder
// is a pure function of its arguments and writes only into the caller's
// buffers, so any thread may call it.

#include <cstdint>
#include <vector>

#include "raster-engine/document/color_table.h"

namespace photodoc {

inline constexpr std::size_t kTable16Size = 65536;

// One band of Levels. Valid when 0 <= black <= 253, black + 2 <= white <=
// 255, black < gray < white, 0 <= low <= high <= 255 and 10 <= gamma_x100
// <= 9999. `gray` is only validated; the table does not read it.
struct LevelsBand {
  std::int32_t black = 0;         // input black level
  std::int32_t gray = 128;        // input level mapped to mid-output
  std::int32_t white = 255;       // input white level
  std::int32_t low = 0;           // output black level
  std::int32_t high = 255;        // output white level
  std::int32_t gamma_x100 = 100;  // gamma x 100
  bool operator==(const LevelsBand&) const = default;
};

// Four 8-bit maps back to back: master, red, green, blue. The effective
// table of a colour channel is the channel's map after the master.
struct MapTables {
  std::uint8_t master[256] = {};
  std::uint8_t r[256] = {};
  std::uint8_t g[256] = {};
  std::uint8_t b[256] = {};
  bool operator==(const MapTables&) const = default;
};
static_assert(sizeof(MapTables) == 1024);

// The 16-bit twin of a table set: three tables of kTable16Size entries.
struct TableSet16 {
  std::vector<std::uint16_t> r, g, b;
  bool empty() const { return r.empty(); }
};

void default_levels_band(LevelsBand* band);
bool levels_band_valid(const LevelsBand& band);

// False, with `out` untouched, for an invalid band.
bool levels_table_u8(const LevelsBand& band, std::uint8_t* out);
// Bands 1, 2, 3 (when count reaches them) give red, green and blue, each
// applied after the master of band 0; bands past the fourth are ignored.
// False, with `out` untouched, for a null array, a count below 1 or an
// invalid band among those used.
bool levels_rgb_tables_u8(const LevelsBand* bands, std::int32_t count, ColorTable* out);
// The same over four default bands with the first min(count, 4) copied in.
bool levels_band_tables_u8(const LevelsBand* bands, std::int32_t count, ColorTable* out);

void identity_table_u8(std::uint8_t* out);
void identity_rgb_tables_u8(ColorTable* out);
void identity_map_tables_u8(MapTables* out);
void invert_rgb_tables_u8(ColorTable* out);
// out.c[i] = maps.c[maps.master[i]] for red, green and blue.
void remap_color_table(const MapTables& maps, ColorTable* out);
// Box smoothing of a table in place, `passes` times with radius min(radius,
// 255); the ends continue by wrap-around or by odd reflection about the end
// values. Nothing for a radius or pass count below 1.
void smooth_table_u8(std::uint8_t* table, std::int32_t radius, std::int32_t passes, bool wrap);

// Posterize to `levels` (clamped to 2..255) evenly spaced levels.
void posterize_table_u8(std::int32_t levels, std::uint8_t* out);
void posterize_table_u16(std::int32_t levels, std::uint16_t* out);
// Full intensity at or above `level` (clamped to 1..255), else 0; the 16-bit
// cut lies at level x 257 - 128.
void threshold_table_u8(std::int32_t level, std::uint8_t* out);
void threshold_table_u16(std::int32_t level, std::uint16_t* out);
// Spreads the 256 counts evenly over 0..255. False, with the identity in
// `out`, when nothing is counted or every count sits in one level.
bool equalize_table_u8(const std::uint64_t* counts, std::uint8_t* out);
// Brightness shift and contrast pivot around `midpoint` (negative: 128).
void brightness_contrast_table_u8(std::int32_t midpoint, std::int32_t brightness, std::int32_t contrast,
                                  std::uint8_t* out);

// 16-bit tables from the same defining formulas, the levels of the 8-bit
// arguments scaled by 257, so 16-bit documents keep their precision.
bool levels_table_u16(const LevelsBand& band, std::uint16_t* out);
// Four bands (master, red, green, blue) as levels_band_tables_u8; empty on
// the same failures.
TableSet16 levels_band_tables_u16(const LevelsBand* bands, std::int32_t count);
void invert_table_u16(std::uint16_t* out);
void brightness_contrast_table_u16(std::int32_t midpoint, std::int32_t brightness, std::int32_t contrast,
                                   std::uint16_t* out);
// out.c[v] = c[master[v]] for the four 16-bit tables.
TableSet16 compose_tables_u16(const std::uint16_t* master, const std::uint16_t* red, const std::uint16_t* green,
                              const std::uint16_t* blue);

}  // namespace photodoc

// The tone computations of the adjustment dialogs: plain numbers and byte
// blocks in, tables and statistics out, through the engine's tone tables.
#include <algorithm>
#include <cstring>
#include <limits>

#include "SkiaBridge/WexoDivuzModel.h"
#include "raster-engine/adjustments/curves.h"
#include "raster-engine/adjustments/histogram_stats.h"
#include "raster-engine/adjustments/map_data.h"
#include "raster-engine/adjustments/tone_tables.h"
#include "raster-engine/colour/colour_arithmetic.h"

namespace skiabridge {

namespace {

std::int32_t clamp_to_int32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Six numbers from `at` as one band.
photodoc::LevelsBand band_from(const std::vector<std::int64_t>& numbers, std::size_t at) {
  return {clamp_to_int32(numbers[at]),     clamp_to_int32(numbers[at + 1]), clamp_to_int32(numbers[at + 2]),
          clamp_to_int32(numbers[at + 3]), clamp_to_int32(numbers[at + 4]), clamp_to_int32(numbers[at + 5])};
}

std::vector<std::uint8_t> bytes_of(const photodoc::ColorTable& tables) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&tables);
  return {p, p + sizeof tables};
}

}  // namespace

std::uint8_t WexoDivuzModel::toneGrayRed(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return photodoc::color::byte_luminance(red, green, blue);
}

std::vector<std::uint8_t> WexoDivuzModel::toneLevelsBandTable(const std::vector<std::int64_t>& band) {
  if (band.size() < 6) return {};
  std::vector<std::uint8_t> table(256);
  if (!photodoc::levels_table_u8(band_from(band, 0), table.data())) return {};
  return table;
}

std::vector<std::uint8_t> WexoDivuzModel::toneLevelsRGBTables(const std::vector<std::int64_t>& bands) {
  if (bands.size() < 6) return {};
  const std::size_t count = std::min<std::size_t>(bands.size() / 6, 4);
  photodoc::LevelsBand four[4];
  for (std::size_t i = 0; i < count; ++i) four[i] = band_from(bands, 6 * i);
  photodoc::ColorTable tables;
  if (!photodoc::levels_rgb_tables_u8(four, 4, &tables)) return {};
  return bytes_of(tables);
}

std::vector<std::uint8_t> WexoDivuzModel::toneSmoothedTable(const std::vector<std::uint8_t>& table,
                                                            std::int64_t radius, std::int64_t passes, bool wrap) {
  if (table.size() != 256) return table;
  std::vector<std::uint8_t> smoothed = table;
  photodoc::smooth_table_u8(smoothed.data(), clamp_to_int32(radius), clamp_to_int32(passes), wrap);
  return smoothed;
}

std::vector<std::uint8_t> WexoDivuzModel::toneCurveTable(const std::vector<std::int64_t>& points) {
  photodoc::pixel_ops::Curve curve;
  for (std::size_t i = 0; i + 1 < points.size(); i += 2)
    curve.push_back({clamp_to_int32(points[i]), clamp_to_int32(points[i + 1])});
  std::vector<std::uint8_t> table(256);
  photodoc::pixel_ops::curve_table_from_points(curve, table.data());
  return table;
}

std::vector<std::uint8_t> WexoDivuzModel::toneArbitraryMapsFromFileData(const std::vector<std::uint8_t>& data,
                                                                        bool isColor) {
  photodoc::MapTables maps;
  if (!photodoc::map_tables_from_data(data.data(), data.size(), isColor ? 1 : 0, &maps)) return {};
  const auto* p = reinterpret_cast<const std::uint8_t*>(&maps);
  return {p, p + sizeof maps};
}

std::vector<std::uint8_t> WexoDivuzModel::toneFileDataFromArbitraryMaps(const std::vector<std::uint8_t>& maps) {
  photodoc::MapTables tables;
  if (maps.size() == sizeof tables)
    std::memcpy(&tables, maps.data(), sizeof tables);
  else
    photodoc::identity_map_tables_u8(&tables);
  return photodoc::map_data_from_tables(tables);
}

std::map<std::string, std::uint64_t> WexoDivuzModel::toneHistogramStatistics(const std::vector<std::uint64_t>& counts,
                                                                             std::int64_t level) {
  std::uint64_t bins[256] = {};
  std::copy_n(counts.begin(), std::min<std::size_t>(counts.size(), 256), bins);
  const auto asked = level >= 0 && level <= 255 ? static_cast<std::uint32_t>(level) : 256u;
  const photodoc::HistogramStats s = photodoc::histogram_stats(bins, asked);
  std::map<std::string, std::uint64_t> out{{"total", s.total}};
  if (s.has_mean) out["mean"] = static_cast<std::uint64_t>(s.mean_x100);
  if (s.has_median) out["median"] = static_cast<std::uint64_t>(s.median);
  if (s.has_stddev) out["stdDev"] = static_cast<std::uint64_t>(s.stddev_x100);
  if (s.has_level_count) out["levelCount"] = s.level_count;
  if (s.has_percentile) out["percentile"] = static_cast<std::uint64_t>(s.percentile_x100);
  return out;
}

}  // namespace skiabridge

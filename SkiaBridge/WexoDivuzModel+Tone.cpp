// The tone computations of the adjustment dialogs live with the tonal job.
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"

namespace skiabridge {

// Gives the adjustment dialogs their tone tables and histogram figures by passing each call to a
// free function of the tonal job. None of these methods touches a member, so they need no open
// document and their results depend on the arguments alone. Tables come back as new byte vectors,
// which the caller owns and may change freely.
std::uint8_t WexoDivuzModel::toneGrayRed(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return tone_gray_red(red, green, blue);
}

std::vector<std::uint8_t> WexoDivuzModel::toneLevelsBandTable(const std::vector<std::int64_t>& band) {
  return tone_levels_band_table(band);
}

// Takes the values of several bands in one flat list, where toneLevelsBandTable takes those of a
// single band.
std::vector<std::uint8_t> WexoDivuzModel::toneLevelsRGBTables(const std::vector<std::int64_t>& bands) {
  return tone_levels_rgb_tables(bands);
}

// The input table is left as it was and the smoothed one returned, so a dialog can start again
// from the original instead of smoothing a result twice.
std::vector<std::uint8_t> WexoDivuzModel::toneSmoothedTable(const std::vector<std::uint8_t>& table,
                                                            std::int64_t radius, std::int64_t passes, bool wrap) {
  return tone_smoothed_table(table, radius, passes, wrap);
}

std::vector<std::uint8_t> WexoDivuzModel::toneCurveTable(const std::vector<std::int64_t>& points) {
  return tone_curve_table(points);
}

// isColor tells how the bytes are to be read and cannot be left to this method, which does not
// look at the data. toneFileDataFromArbitraryMaps goes the other way.
std::vector<std::uint8_t> WexoDivuzModel::toneArbitraryMapsFromFileData(const std::vector<std::uint8_t>& data,
                                                                        bool isColor) {
  return tone_arbitrary_maps_from_file_data(data, isColor);
}

std::vector<std::uint8_t> WexoDivuzModel::toneFileDataFromArbitraryMaps(const std::vector<std::uint8_t>& maps) {
  return tone_file_data_from_arbitrary_maps(maps);
}

// Counts are 64-bit, so large images do not overflow them. The figures are looked up by name; use
// find or at, because operator[] would add a zero entry for a misspelt key.
std::map<std::string, std::uint64_t> WexoDivuzModel::toneHistogramStatistics(const std::vector<std::uint64_t>& counts,
                                                                             std::int64_t level) {
  return tone_histogram_statistics(counts, level);
}

}  // namespace skiabridge

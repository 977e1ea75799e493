/*
 * Builds the JSON parameter bytes of adjustment layers from dialog values, and reads such
 * parameters back. The writers end in adjustmentArgsJSON, which adds the kind and mode; on the way
 * back adjustmentParamsObject parses the bytes, and the readers pick their keys from the object it
 * gives. Missing or ill-typed values fall back to defaults. The helpers differ in strictness:
 * numbers cuts fractions off, while whole refuses them. Arrays carry meaning by position alone, so
 * the writer and reader of a kind must keep the same order.
 */
#include "Brenlow/models/adjustments/adjustment_layer_params.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "Brenlow/models/adjustments/curve_tables.h"

namespace brenlow {

namespace {

using nlohmann::json;

// Dumping throws when a string is not valid UTF-8. The result is then empty, which
// adjustmentParamsObject reads back as null.
std::vector<std::uint8_t> bytes_of(const json& object) {
  try {
    const std::string text = object.dump();
    return {text.begin(), text.end()};
  } catch (const json::exception&) {
    return {};
  }
}

// The value is clamped while still a double, since casting one that int64 cannot hold is
// undefined. -3.9 gives -3, 1e20 gives 2147483647, and NaN or an infinity gives 0.
std::int64_t cut(double v) {
  if (!std::isfinite(v)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<std::int32_t>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int64_t>(std::clamp(std::trunc(v), lo, hi));
}

// Any numbers, cut toward zero; anything but an array of numbers gives none.
std::vector<std::int64_t> numbers(const json& value) {
  std::vector<std::int64_t> out;
  if (!value.is_array()) return out;
  for (const json& v : value) {
    if (!v.is_number()) return {};
    out.push_back(cut(v.get<double>()));
  }
  return out;
}

std::vector<std::int64_t> numbers_at(const json& params, const char* key) {
  if (!params.is_object()) return {};
  auto it = params.find(key);
  return it == params.end() ? std::vector<std::int64_t>{} : numbers(*it);
}

// Takes 12 and 12.0 but not 12.5. A whole number beyond int32 is held at the limit, not refused.
std::optional<std::int64_t> whole(const json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
  return cut(d);
}

std::optional<std::int64_t> whole_at(const json& params, const char* key) {
  if (!params.is_object()) return std::nullopt;
  auto it = params.find(key);
  return it == params.end() ? std::nullopt : whole(*it);
}

// Whole numbers only; one that is not makes the array missing.
std::vector<std::int64_t> wholes_at(const json& params, const char* key) {
  if (!params.is_object()) return {};
  auto it = params.find(key);
  std::vector<std::int64_t> out;
  if (it == params.end() || !it->is_array()) return out;
  for (const json& v : *it) {
    const std::optional<std::int64_t> n = whole(v);
    if (!n) return {};
    out.push_back(*n);
  }
  return out;
}

// Numbers are not taken for Booleans: a stored 1 reads as missing, and the caller's default
// applies.
std::optional<bool> bool_at(const json& params, const char* key) {
  if (!params.is_object()) return std::nullopt;
  auto it = params.find(key);
  if (it == params.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// Rows of an array of arrays of numbers; none when it is not one.
std::vector<std::vector<std::int64_t>> rows_at(const json& params, const char* key) {
  std::vector<std::vector<std::int64_t>> rows;
  if (!params.is_object()) return rows;
  auto it = params.find(key);
  if (it == params.end() || !it->is_array()) return rows;
  for (const json& row : *it) {
    if (!row.is_array()) return {};
    std::vector<std::int64_t> n = numbers(row);
    // An empty result from numbers may mean a bad entry or an empty row; comparing the sizes tells
    // them apart. One bad row drops them all, because a row's position says which band it belongs
    // to.
    if (n.size() != row.size()) return {};
    rows.push_back(std::move(n));
  }
  return rows;
}

// Holds the value at the int32 limits: 3000000000 gives 2147483647, where a bare cast would turn
// negative.
std::int32_t to_int32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// The entries of params are written over the first two, so a params key named kind or mode wins.
// Params that are not an object add nothing.
std::vector<std::uint8_t> adjustmentArgsJSON(const std::string& kind, int mode, const nlohmann::json& params) {
  json object = {{"kind", kind}, {"mode", mode}};
  if (params.is_object())
    for (auto it = params.begin(); it != params.end(); ++it) object[it.key()] = it.value();
  return bytes_of(object);
}

std::vector<std::uint8_t> levelsBandRows(const WexoLevelsValues& values, int mode, std::size_t bandCount) {
  std::vector<WexoAdjLevelsBandValue> bands = values.bands;
  if (bands.empty()) bands.push_back(values.bandValue());
  // There are at least four rows, or bandCount when that is larger, with default-built bands
  // filling the gap. One band with a bandCount of 3 gives four rows; six bands with a bandCount of
  // 5 lose the last.
  bands.resize(std::max<std::size_t>(4, bandCount));
  json rows = json::array();
  for (const WexoAdjLevelsBandValue& b : bands)
    rows.push_back({b.blackLevel, b.grayLevel, b.whiteLevel, b.lowLevel, b.highLevel, b.gamma});
  // The doubled braces make an object with one key. A single pair would make an array of two,
  // which adjustmentArgsJSON would leave out.
  return adjustmentArgsJSON("levels", mode, {{"bands", rows}});
}

std::vector<std::uint8_t> curvesParamsJSON(const WexoCurvesValues& values, bool hasComposite, int mode) {
  json rows = json::array();
  // Without a composite, the straight line from (0, 0) to (255, 255) takes row 0, so the band
  // curves start at row 1. curveBands takes that row off again and must be given the same
  // hasComposite.
  if (!hasComposite) rows.push_back({0, 0, 255, 255});
  for (const std::vector<std::int32_t>& row : curveBandNumbers(values.bands)) rows.push_back(row);
  return adjustmentArgsJSON("curves", mode, {{"bands", rows}});
}

// Turns one row per range into one array per quantity: a row of 10, -5, 3 adds 10 to rangeHue, -5
// to rangeSaturation and 3 to rangeLightness. A missing entry is written as 0, which keeps the
// three arrays equally long and their indexes in step.
std::vector<std::uint8_t> hueSaturationParamsJSON(const WexoHueSaturationValues& values, int mode) {
  json hue = json::array(), saturation = json::array(), lightness = json::array();
  for (const std::vector<std::int64_t>& row : values.rangeValues) {
    hue.push_back(row.size() > 0 ? row[0] : 0);
    saturation.push_back(row.size() > 1 ? row[1] : 0);
    lightness.push_back(row.size() > 2 ? row[2] : 0);
  }
  return adjustmentArgsJSON("hue-saturation", mode,
                            {{"hue", values.hue},
                             {"saturation", values.saturation},
                             {"lightness", values.lightness},
                             {"colorize", values.colorize},
                             {"rangeHue", hue},
                             {"rangeSaturation", saturation},
                             {"rangeLightness", lightness}});
}

// The mean is stored beside the two levels, and brightnessContrastConfiguration prefers the stored
// one to the mean it is passed.
std::vector<std::uint8_t> brightnessContrastParamsJSON(std::int64_t brightness, std::int64_t contrast,
                                                       std::int64_t mean, int mode) {
  return adjustmentArgsJSON("brightness-contrast", mode,
                            {{"brightness", brightness}, {"contrast", contrast}, {"mean", mean}, {"channel", -1}});
}

std::vector<std::uint8_t> colorBalanceParamsJSON(const std::vector<std::vector<std::int64_t>>& levels, bool preserve,
                                                 int mode) {
  // The array holds nine numbers whatever the shape of levels, which meets the size test in
  // colorBalanceConfiguration.
  const std::array<std::int32_t, 9> nine = normalizedColorBalanceLevels(levels);
  return adjustmentArgsJSON("color-balance", mode,
                            {{"levels", std::vector<std::int32_t>(nine.begin(), nine.end())}, {"preserve", preserve}});
}

std::vector<std::uint8_t> selectiveColorParamsJSON(const std::vector<std::vector<std::int64_t>>& adjust, bool relative,
                                                   int mode) {
  // The rows are joined in order without padding. With rows of four, row 2 column 1 lands at index
  // 9, which is where selectiveColorAdjust looks for it.
  json flat = json::array();
  for (const std::vector<std::int64_t>& row : adjust)
    for (std::int64_t v : row) flat.push_back(to_int32(v));
  return adjustmentArgsJSON("selective-color", mode, {{"adjust", flat}, {"relative", relative}});
}

nlohmann::json adjustmentParamsObject(const std::vector<std::uint8_t>& bytes) {
  // The last argument turns exceptions off: bad text gives a discarded value, which is not an
  // object, so null is returned. The readers treat null as an object with every key missing.
  json parsed = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  return parsed.is_object() ? parsed : json();
}

std::vector<WexoAdjLevelsBandValue> levelsBandValues(const nlohmann::json& params, std::size_t count) {
  std::vector<WexoAdjLevelsBandValue> bands;
  for (const std::vector<std::int64_t>& row : rows_at(params, "bands")) {
    if (row.size() < 6) continue;
    bands.push_back({to_int32(row[0]), to_int32(row[1]), to_int32(row[2]), to_int32(row[3]), to_int32(row[4]),
                     to_int32(row[5])});
  }
  // The caller gets exactly count bands: surplus rows are dropped and missing ones are
  // default-built.
  bands.resize(count);
  return bands;
}

std::vector<std::vector<WexoCurvePoint>> curveBands(const nlohmann::json& params, bool hasComposite,
                                                    std::size_t count) {
  std::vector<std::vector<std::int64_t>> rows = rows_at(params, "bands");
  if (!hasComposite && !rows.empty()) rows.erase(rows.begin());
  std::vector<std::vector<WexoCurvePoint>> curves;
  for (const std::vector<std::int64_t>& row : rows) {
    // A row without one full pair becomes the identity curve instead of being skipped, so the
    // curves after it keep their bands.
    if (row.size() < 2) {
      curves.push_back(identityCurve());
      continue;
    }
    std::vector<WexoCurvePoint> knots;
    // The numbers are input and output in turn, and an odd one at the end is left out: 0, 10, 255,
    // 240, 7 gives the knots (0, 10) and (255, 240).
    for (std::size_t i = 0; i + 1 < row.size(); i += 2)
      knots.push_back({std::clamp<std::int64_t>(row[i], 0, 255), std::clamp<std::int64_t>(row[i + 1], 0, 255)});
    curves.push_back(std::move(knots));
  }
  curves.resize(count, identityCurve());
  return curves;
}

WexoHueSaturationConfiguration hueSaturationConfiguration(const nlohmann::json& params) {
  WexoHueSaturationConfiguration configuration;
  const std::vector<std::int64_t> hue = wholes_at(params, "rangeHue");
  const std::vector<std::int64_t> saturation = wholes_at(params, "rangeSaturation");
  const std::vector<std::int64_t> lightness = wholes_at(params, "rangeLightness");
  std::vector<std::vector<std::int64_t>> ranges;
  // Gathers the three arrays back into six rows, with 0 past the end of an array. A bad number
  // empties its whole array in wholes_at, so it resets that quantity in all six ranges and leaves
  // the other two quantities alone.
  for (std::size_t i = 0; i < 6; ++i)
    ranges.push_back({i < hue.size() ? hue[i] : 0, i < saturation.size() ? saturation[i] : 0,
                      i < lightness.size() ? lightness[i] : 0});
  configuration.rangeValues = normalizedHueSaturationRanges(ranges);
  configuration.hue = whole_at(params, "hue").value_or(0);
  configuration.saturation = whole_at(params, "saturation").value_or(0);
  configuration.lightness = whole_at(params, "lightness").value_or(0);
  configuration.colorize = bool_at(params, "colorize").value_or(false);
  configuration.range = 100;
  configuration.title = "Hue/Saturation";
  return configuration;
}

WexoBrightnessContrastConfiguration brightnessContrastConfiguration(const nlohmann::json& params, std::int64_t mean) {
  WexoBrightnessContrastConfiguration configuration;
  // The mean passed in is used only when the parameters hold no whole number for it.
  configuration.mean = whole_at(params, "mean").value_or(mean);
  configuration.brightnessLevel = whole_at(params, "brightness").value_or(0);
  configuration.contrastLevel = whole_at(params, "contrast").value_or(0);
  configuration.range = 100;
  configuration.title = "Brightness/Contrast";
  return configuration;
}

WexoColorBalanceConfiguration colorBalanceConfiguration(const nlohmann::json& params) {
  WexoColorBalanceConfiguration configuration;
  configuration.levels = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  configuration.preserveLuminosity = false;
  const std::vector<std::int64_t> levels = numbers_at(params, "levels");
  // The levels are taken all together or not at all. With fewer than nine, the zeros set above
  // stay, and so does false for preserveLuminosity, even if preserve is stored as true.
  if (levels.size() >= 9) {
    configuration.levels = {{levels[0], levels[1], levels[2]}, {levels[3], levels[4], levels[5]},
                            {levels[6], levels[7], levels[8]}};
    configuration.preserveLuminosity = bool_at(params, "preserve").value_or(false);
  }
  configuration.selectedBand = ColorBalanceAdjustmentBand::midtones;
  configuration.range = 100;
  configuration.title = "Color Balance";
  return configuration;
}

std::vector<std::vector<std::int64_t>> selectiveColorAdjust(const nlohmann::json& params) {
  std::vector<std::vector<std::int64_t>> rows(9, std::vector<std::int64_t>(4, 0));
  const std::vector<std::int64_t> adjust = numbers_at(params, "adjust");
  // Fewer than 36 numbers leave every row at zero, and numbers past the 36th are ignored. Index 13
  // goes to row 13 / 4 = 3, column 13 % 4 = 1.
  if (adjust.size() >= 36)
    for (std::size_t i = 0; i < 36; ++i) rows[i / 4][i % 4] = adjust[i];
  return rows;
}

// A missing or non-Boolean value counts as true here, whereas colorize and preserve fall back to
// false.
bool selectiveColorRelative(const nlohmann::json& params) { return bool_at(params, "relative").value_or(true); }

}  // namespace brenlow

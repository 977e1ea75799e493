/*
 * Reads the separation values kept in the user defaults, brings them into range, and copies them
 * into conversion options. One constant ink table supplies both the fallback densities and their
 * limits. On a read, each setting is looked up with its fallback, clamped and gathered in a
 * SeparationValues, which is then copied field by field into the options. Storing writes the
 * values as given, because the limits are applied on every read.
 */
#include "Brenlow/models/settings/separation_settings.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// A stored number as an integer, saturated to 32 bits; nothing for other values.
std::optional<std::int64_t> whole_value(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) return static_cast<std::int64_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), INT64_MAX));
  return std::nullopt;
}

std::int32_t clamped(std::int64_t value, std::int32_t low, std::int32_t high) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, low, high));
}

}  // namespace

const std::array<SeparationInk, 7>& separationInks() {
  static const std::array<SeparationInk, 7> inks = {{
      {"Cyan", 80, 70, 100},
      {"Magenta", 80, 70, 100},
      {"Yellow", 100, 70, 100},
      {"Red (M+Y)", 100, 70, 100},
      {"Green (C+Y)", 80, 70, 100},
      {"Blue (C+M)", 100, 70, 100},
      {"Gray (C+M+Y)", 50, 30, 70},
  }};
  return inks;
}

std::array<std::int32_t, 7> storedInkDensities(const platform::UserDefaults& defaults) {
  std::array<std::int32_t, 7> inks{};
  // Filled first, so that each early return below hands back the complete built-in table.
  for (std::size_t i = 0; i < inks.size(); ++i) inks[i] = separationInks()[i].builtIn;
  const nlohmann::json stored = defaults.get_json(kSeparationInkKey);
  if (!stored.is_array() || stored.size() != inks.size()) return inks;
  std::array<std::int32_t, 7> read{};
  for (std::size_t i = 0; i < inks.size(); ++i) {
    const std::optional<std::int64_t> value = whole_value(stored[i]);
    // One entry that is not an integer, such as 80.5, discards the whole array; stored and
    // built-in densities are never mixed.
    if (!value) return inks;
    // A stored Gray of 90 comes out as 70, and one of 10 as 30.
    read[i] = clamped(*value, separationInks()[i].low, separationInks()[i].high);
  }
  return read;
}

SeparationValues storedSeparationValues(const platform::UserDefaults& defaults) {
  SeparationValues values;
  const auto stored = [&](const char* key, std::int64_t fallback) {
    return defaults.contains(key) ? defaults.get_int_reading(key, fallback) : fallback;
  };
  values.gammaX100 = clamped(stored(kSeparationGammaKey, 140), 100, 220);
  const std::int64_t limit = stored(kSeparationInkMaxKey, 300);
  // Zero lies outside the range but is a value of its own, so it bypasses the clamp: 0 stays 0,
  // while 150 becomes 200 and 450 becomes 400.
  values.inkMaximum = limit == 0 ? 0 : clamped(limit, 200, 400);
  values.ucaPercent = clamped(stored(kSeparationUCAKey, 0), 0, 100);
  values.inkPercent = storedInkDensities(defaults);
  return values;
}

void fillSeparationInkPercent(skiabridge::WexoDivuzConvertOptions& options, const std::array<std::int32_t, 7>& inks) {
  std::copy(inks.begin(), inks.end(), options.sepInkPercent.begin());
}

void applySeparationValues(skiabridge::WexoDivuzConvertOptions& options, const SeparationValues& values) {
  fillSeparationInkPercent(options, values.inkPercent);
  options.sepGammaX100 = values.gammaX100;
  options.sepInkMaximum = values.inkMaximum;
  options.sepUCAPercent = values.ucaPercent;
}

void resetStoredSeparationSetup(platform::UserDefaults& defaults) {
  for (const char* key : {kSeparationInkKey, kSeparationGammaKey, kSeparationInkMaxKey, kSeparationUCAKey})
    defaults.remove(key);
}

void storeSeparationValues(platform::UserDefaults& defaults, const SeparationValues& values) {
  defaults.set(kSeparationGammaKey, values.gammaX100);
  defaults.set(kSeparationInkMaxKey, values.inkMaximum);
  defaults.set(kSeparationUCAKey, values.ucaPercent);
  // Becomes a JSON array of seven integers, the only shape storedInkDensities accepts.
  defaults.set(kSeparationInkKey, nlohmann::json(values.inkPercent));
}

}  // namespace brenlow

/*
 * Loads and saves two clip percentages, passing each through limited both ways, so an out-of-range
 * number in the defaults is corrected on load and one set in a field is corrected on save.
 */
#include "Brenlow/models/adjustments/WexoLevelsAutoOptions.h"

#include <cmath>

#include "platform/user_defaults.h"

namespace brenlow {

namespace {

double read_percent(const platform::UserDefaults& defaults, const char* key) {
  const nlohmann::json value = defaults.get_json(key);
  if (!value.is_number()) return WexoLevelsAutoOptions::kDefault;
  return WexoLevelsAutoOptions::limited(value.get<double>());
}

}  // namespace

double WexoLevelsAutoOptions::limited(double percent) {
  // NaN compares false with everything, so without its own test it would pass both limits and be
  // returned.
  if (std::isnan(percent) || percent <= 0) return 0;
  return percent > kMax ? kMax : percent;
}

WexoLevelsAutoOptions WexoLevelsAutoOptions::load(const platform::UserDefaults& defaults) {
  return {read_percent(defaults, kBlackKey), read_percent(defaults, kWhiteKey)};
}

void WexoLevelsAutoOptions::save(platform::UserDefaults& defaults) const {
  defaults.set(kBlackKey, limited(blackClipPercent));
  defaults.set(kWhiteKey, limited(whiteClipPercent));
}

}  // namespace brenlow

/*
 * Converts between zoom percentages, their text and the slider's integer ticks. The slider works
 * in log2 of the percentage, so equal travel multiplies the zoom by an equal factor. parse() does
 * not apply the range; clamped() does that separately.
 */
#include "Brenlow/models/palettes/WexoNavigatorZoom.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace brenlow {

std::string WexoNavigatorZoom::label(double percent) {
  const double rounded = std::round(percent);
  if (!std::isfinite(rounded)) return "100%";
  // Something like -0.4 rounds to negative zero, which is replaced by plain 0 so that no minus
  // sign can show.
  return platform::format_fixed(rounded == 0 ? 0 : rounded, 0) + "%";
}

std::optional<double> WexoNavigatorZoom::clamped(double percent) {
  if (!std::isfinite(percent)) return std::nullopt;
  return std::clamp(percent, kMinPercent, kMaxPercent);
}

std::optional<double> WexoNavigatorZoom::parse(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    // Drops "%" wherever it stands, so "67 %" leaves "67 " for the trimming below.
    if (c != '%') kept.push_back(c);
  }
  const std::size_t first = kept.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = kept.find_last_not_of(" \t");
  double value = 0;
  if (!platform::parse_double(std::string_view(kept).substr(first, last - first + 1), &value)) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

double WexoNavigatorZoom::slider_min() { return std::log2(kMinPercent); }
double WexoNavigatorZoom::slider_max() { return std::log2(kMaxPercent); }

double WexoNavigatorZoom::slider_value(double percent) {
  // Negated so that NaN goes to the top end instead of into log2.
  if (!(percent < kMaxPercent)) return slider_max();
  return std::log2(std::max(percent, kMinPercent));
}

double WexoNavigatorZoom::slider_percent(double value) { return std::exp2(value); }

int WexoNavigatorZoom::slider_tick(double value) { return static_cast<int>(std::lround(value * kSliderSteps)); }

double WexoNavigatorZoom::tick_value(int tick) {
  // The ends map exactly, so the slider's ends give 6 and 1600.
  if (tick <= slider_tick(slider_min())) return slider_min();
  // 1600 % rounds to tick 106439; plain division would give 10.6439, slightly more than 1600 %.
  if (tick >= slider_tick(slider_max())) return slider_max();
  return static_cast<double>(tick) / kSliderSteps;
}

}  // namespace brenlow

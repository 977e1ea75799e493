#pragma once

// The Navigator's zoom controls as numbers: the 6 … 1600 % range, the
// zoom-out and zoom-in factors, the logarithmic slider's mapping and the
// percentage field's text, which is read with "." whatever the locale.

#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

struct WexoNavigatorZoom {
  static constexpr double kMinPercent = 6;
  static constexpr double kMaxPercent = 1600;
  static constexpr double kOutFactor = 0.75;
  static constexpr double kInFactor = 1.25;
  // The slider is an integer slider over log2(percent) times this.
  static constexpr int kSliderSteps = 10000;

  // Rounded to a whole number, halves away from zero, then "%": "67%".
  static std::string label(double percent);
  // None for a percentage that is not finite; else clamped into the range.
  static std::optional<double> clamped(double percent);
  // The field's text without "%" and surrounding spaces and tabs, read as a
  // whole decimal number; none when it is not one (or is not finite).
  static std::optional<double> parse(std::string_view text);

  static double slider_min();  // log2(6)
  static double slider_max();  // log2(1600)
  // The slider value that shows `percent`.
  static double slider_value(double percent);
  // The percentage a slider value sets.
  static double slider_percent(double value) ;
  static int slider_tick(double value);
  static double tick_value(int tick);
};

}  // namespace brenlow

#pragma once

// The White Balance dialog's values: a puck on the global colour wheel
// (and four grade values passed through), carried out as a Color Wheels
// grade of the 29 numbers of `parameterVector()`. The dialog also shows the
// puck in polar form: a hue angle (0 straight up, growing counter-clockwise)
// and a strength in percent.

#include <array>
#include <cstdint>

namespace brenlow {

struct WexoWhiteBalanceValues {
  double globalX = 0;
  double globalY = 0;
  double temperature = 0;
  double tint = 0;
  double brightness = 0;
  double saturation = 1;

  bool operator==(const WexoWhiteBalanceValues&) const = default;
  bool isNeutral() const;
  std::array<double, 29> parameterVector() const;

  // The puck's distance from the centre in percent, 0 to 100.
  std::int64_t strength() const;
  // The puck's angle in whole degrees, 0 to 359; `memo` while the puck sits
  // at the centre.
  std::int64_t hue(std::int64_t memo) const;
  // Places the puck by angle and strength (rounded to three decimals).
  void setPolar(std::int64_t hue, std::int64_t strength);
};

}  // namespace brenlow

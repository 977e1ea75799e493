/*
 * Stores the puck as x and y and converts it to a hue and strength, and to the grade's number
 * vector. hue() and setPolar() share a quarter-turn shift that puts 0 straight up, so a change to
 * one needs the same in the other.
 */
#include "Brenlow/models/dialogs/WexoWhiteBalanceValues.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

constexpr double kPi = 3.14159265358979323846;

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// The remainder keeps the sign in C++, so 360 is added: -90 becomes 270.
std::int64_t wrap_degrees(std::int64_t degrees) { return ((degrees % 360) + 360) % 360; }

}  // namespace

bool WexoWhiteBalanceValues::isNeutral() const {
  return globalX == 0 && globalY == 0 && temperature == 0 && tint == 0 && brightness == 0 && saturation == 1;
}

std::array<double, 29> WexoWhiteBalanceValues::parameterVector() const {
  // Slots not assigned below stay 0. Limits apply to this copy and leave the members as they are.
  std::array<double, 29> v{};
  double x = globalX;
  double y = globalY;
  const double length = std::hypot(x, y);
  if (length > 1) {
    // Dividing both by the length keeps the direction: (3, 4) becomes (0.6, 0.8).
    x /= length;
    y /= length;
  }
  v[3] = x;
  v[7] = y;
  v[11] = std::clamp(brightness, -2.0, 2.0);
  v[16] = v[17] = v[18] = 1;
  v[19] = std::clamp(saturation, 0.0, 4.0);
  v[20] = 0.12;
  v[21] = 0.22;
  v[22] = 0.22;
  v[23] = std::clamp(temperature, -100.0, 100.0);
  v[24] = std::clamp(tint, -100.0, 100.0);
  v[26] = 1;
  return v;
}

std::int64_t WexoWhiteBalanceValues::strength() const {
  const double percent = std::round(std::hypot(globalX, globalY) * 100.0);
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(percent), 0, 100);
}

std::int64_t WexoWhiteBalanceValues::hue(std::int64_t memo) const {
  // Below this distance strength() rounds to 0 and the angle would be noise.
  if (std::hypot(globalX, globalY) < 0.005) return memo;
  // A puck at (1, 0) gives 0 - 90 = -90, which wraps to 270.
  const double degrees = std::atan2(globalY, globalX) * 180.0 / kPi - 90.0;
  return wrap_degrees(static_cast<std::int64_t>(std::round(degrees)));
}

void WexoWhiteBalanceValues::setPolar(std::int64_t hue, std::int64_t strength) {
  const std::int64_t h = wrap_degrees(hue);
  const double s = static_cast<double>(std::clamp<std::int64_t>(strength, 0, 100));
  const double theta = static_cast<double>(h + 90) * kPi / 180.0;
  // Rounding also removes trigonometric residue: hue 0 at strength 50 gives exactly 0 and 0.5.
  globalX = round3(std::cos(theta) * s / 100.0);
  globalY = round3(std::sin(theta) * s / 100.0);
  // -0 reads as 0 in every field that shows it.
  if (globalX == 0) globalX = 0;
  if (globalY == 0) globalY = 0;
}

}  // namespace brenlow

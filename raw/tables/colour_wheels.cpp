/*
 * Turns a flat array of floats into clamped colour wheel settings: four x, four y, four luma, four
 * sat, then three ranges. A missing or non-finite number takes its fallback, so a short or null
 * array still gives a full result.
 */
#include <algorithm>
#include <cmath>

#include "raw/raw_engine.h"

namespace korvi::raw {

void HeskColorWheelsFromArray(const float* numbers, int count, HeskColorWheels* out) {
  if (!out) return;
  HeskColorWheels w;
  auto at = [&](int i, float fallback) {
    return numbers && i < count && std::isfinite(numbers[i]) ? numbers[i] : fallback;
  };
  for (int i = 0; i < 4; ++i) {
    w.x[i] = std::clamp(at(i, 0), -1.0f, 1.0f);
    w.y[i] = std::clamp(at(4 + i, 0), -1.0f, 1.0f);
    w.luma[i] = std::clamp(at(8 + i, 0), -2.0f, 2.0f);
    w.sat[i] = std::clamp(at(12 + i, 1), 0.0f, 4.0f);
  }
  // With fewer than 17 numbers the ranges stay as a fresh HeskColorWheels has them.
  if (count >= 17) {
    w.range[0] = std::clamp(at(16, 0.12f), 0.05f, 0.45f);
    w.range[1] = std::clamp(at(17, 0.22f), 0.05f, 0.45f);
    w.range[2] = std::clamp(at(18, 0.22f), 0.05f, 0.45f);
  }
  *out = w;
}

void HeskCopyColorWheels(const HeskColorWheels& from, HeskColorWheels* to) {
  if (to) *to = from;
}

}  // namespace korvi::raw

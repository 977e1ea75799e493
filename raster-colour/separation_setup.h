#pragma once

// The press settings that Separation Setup edits.

#include <cstdint>

namespace photodoc::mode_ops {

// Ten integers in this order; default-constructed it is the default press.
struct SeparationSetup {
  // Relative density in percent of the built-in ink, one per overprint:
  // Cyan, Magenta, Yellow, Red (M+Y), Green (C+Y), Blue (C+M), Gray (C+M+Y).
  std::int32_t ink_percent[7] = {80, 80, 100, 100, 80, 100, 50};
  // Display gamma times 100; the press model never reads it.
  std::int32_t gamma_x100 = 140;
  // Total ink limit in percent; 0 (or below 1) means no limit.
  std::int32_t ink_maximum = 300;
  // Under-colour addition in percent.
  std::int32_t uca_percent = 0;

  friend bool operator==(const SeparationSetup&, const SeparationSetup&) = default;
};

}  // namespace photodoc::mode_ops

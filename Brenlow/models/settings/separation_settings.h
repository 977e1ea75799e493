#pragma once

// Separation Setup's stored press values, read by every user of them (Image
// ▸ Mode ▸ CMYK Color, the CMYK print composites, the dialog itself): the
// keys, their built-in values and the ranges the dialog accepts. Values
// outside a range are brought to it, so what reaches a conversion is what
// the dialog could have stored.

#include <array>
#include <cstdint>
#include <string>

#include "SkiaBridge/values/WexoDivuzConvertOptions.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

inline constexpr const char* kSeparationGammaKey = "wexo_sep_gamma";
inline constexpr const char* kSeparationInkMaxKey = "wexo_sep_inkmax";
inline constexpr const char* kSeparationUCAKey = "wexo_sep_uca";
inline constexpr const char* kSeparationInkKey = "wexo_sep_ink";

struct SeparationInk {
  const char* name;
  std::int32_t builtIn;
  std::int32_t low;
  std::int32_t high;
};

// The seven inks in their stored order: Cyan … Gray (C+M+Y).
const std::array<SeparationInk, 7>& separationInks();

struct SeparationValues {
  std::int32_t gammaX100 = 140;
  std::int32_t inkMaximum = 300;
  std::int32_t ucaPercent = 0;
  std::array<std::int32_t, 7> inkPercent{80, 80, 100, 100, 80, 100, 50};
  bool operator==(const SeparationValues&) const = default;
};

// The stored densities: an array of exactly seven integers, each brought
// into its ink's range; anything else is the built-in table.
std::array<std::int32_t, 7> storedInkDensities(const platform::UserDefaults& defaults);
// Gamma × 100 (100 to 220), Total Ink Limit (0, or 200 to 400) and UCA (0 to
// 100), each the built-in value when its key holds nothing.
SeparationValues storedSeparationValues(const platform::UserDefaults& defaults);

void fillSeparationInkPercent(skiabridge::WexoDivuzConvertOptions& options, const std::array<std::int32_t, 7>& inks);
// The separation fields of `options` from the stored values.
void applySeparationValues(skiabridge::WexoDivuzConvertOptions& options, const SeparationValues& values);

// Removes the four keys; readers then use the built-in values.
void resetStoredSeparationSetup(platform::UserDefaults& defaults);
void storeSeparationValues(platform::UserDefaults& defaults, const SeparationValues& values);

}  // namespace brenlow

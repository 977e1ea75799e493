#pragma once

// Opacity as the layer dialogs show it (whole percent 0 to 100) and as the
// raster facade keeps it (a byte 0 to 255), and the percent fields' text.
// Each conversion rounds to the nearest integer, halves away from zero.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

// clamp(p, 0, 100) × 255 / 100: 50 → 128, 33 → 84.
std::int64_t opacityByteFromPercent(double percent);
// clamp(b, 0, 255) × 100 / 255, held in 0 … 100: 128 → 50, 1 → 0.
std::int64_t opacityPercentFromByte(std::int64_t byte);
// The value rounded, as a decimal integer.
std::string percentFieldText(double percent);
// Spaces and tabs at both ends dropped, then an optional sign and digits,
// clamped to 0 … 100; anything else (empty, a fraction, "40%") is none.
std::optional<double> parsePercentFieldText(std::string_view text);

}  // namespace brenlow

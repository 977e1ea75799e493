#pragma once

// Texts and numbers the Image ▸ Mode dialogs and the separation dialogs
// share: how an entry reads as a number, and two short formatters.

#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

// The entry without white space at both ends, every "," read as ".", as one
// finite decimal number; nothing for any other text.
std::optional<double> readModeDialogNumber(std::string_view text);

// A whole number without a decimal point ("72", "-3"), anything else with two
// decimals ("72.50"); not-finite values as "0".
std::string formatNumber2(double value);

// "#rrggbb" of an sRGB colour with components 0 to 1, each × 255 rounded
// and clamped.
std::string hexString(double red, double green, double blue);

}  // namespace brenlow

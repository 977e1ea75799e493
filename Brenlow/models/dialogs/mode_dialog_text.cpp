/*
 * Reads a dialog entry as a number and formats numbers and colours as short text, using the blank
 * trimming shared with the image dialogs.
 */
#include "Brenlow/models/dialogs/mode_dialog_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Brenlow/models/dialogs/image_dialog_numbers.h"
#include "platform/numbers.h"

namespace brenlow {

std::optional<double> readModeDialogNumber(std::string_view text) {
  std::string entry(trimmed_blanks(text, true));
  // Commas are never grouping marks: "1,234" reads as 1.234.
  std::replace(entry.begin(), entry.end(), ',', '.');
  double value = 0;
  if (entry.empty() || !platform::parse_double(entry, &value) || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string formatNumber2(double value) {
  if (!std::isfinite(value)) return "0";
  // The bound keeps the cast within 64 bits; larger whole values take the two-decimal form.
  if (value == std::round(value) && std::abs(value) < 9.2e18) return std::to_string(static_cast<std::int64_t>(value));
  return platform::format_fixed(value, 2);
}

std::string hexString(double red, double green, double blue) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (double component : {red, green, blue}) {
    // Non-finite components become 0 before the clamp, since NaN would pass through it and make
    // the cast undefined. A component of 0.5 scales to 127.5, rounds to 128 and prints as "80".
    const double scaled = std::isfinite(component) ? std::round(component * 255) : 0;
    const int byte = static_cast<int>(std::clamp(scaled, 0.0, 255.0));
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace brenlow

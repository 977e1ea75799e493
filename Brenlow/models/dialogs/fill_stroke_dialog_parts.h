#pragma once

// What the Fill, Stroke and Fill Path dialogs share: the fill sources, blend
// modes and stroke locations with their menu lists and recorded names, the
// opacity field's opening text and digit filter, and the check of a typed
// whole number when OK is pressed. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brenlow {

enum class WexoDivuzFillUse : std::int64_t {
  foreground = 0,
  background = 1,
  pattern = 2,
  black = 3,
  white = 4,
  gray50 = 5,
  contentAware = 6,
};

enum class WexoDivuzFillMode : std::int64_t { normal = 0, darken = 1, lighten = 2, color = 3, multiply = 4, screen = 5 };

enum class WexoDivuzStrokeLocation : std::int64_t { inside = 0, center = 1, outside = 2 };

// Menu order (not raw-value order): Foreground Color, Background Color,
// Content-Aware, Pattern, Black, 50% Gray, White.
const std::vector<std::pair<WexoDivuzFillUse, std::string>>& fillUseOptions();
const std::vector<std::pair<WexoDivuzFillMode, std::string>>& fillModeOptions();
const std::vector<std::pair<WexoDivuzStrokeLocation, std::string>>& strokeLocationOptions();

// The names a recorded fill carries: "foreground" … "content-aware",
// "normal" … "screen"; a value outside the lists records as the first.
std::string fillUseRecordName(std::int64_t use);
std::string fillModeRecordName(std::int64_t mode);

// A stored raw value that names no case opens as the first case.
WexoDivuzFillUse fillUseFromRaw(std::int64_t raw);
WexoDivuzFillMode fillModeFromRaw(std::int64_t raw);
WexoDivuzStrokeLocation strokeLocationFromRaw(std::int64_t raw);

// The nearest whole percentage (halves away from zero) held to 1-100.
std::string percentText(double percent);
// A percentage as an opacity byte: percent × 255 / 100 rounded, 0-255.
std::int32_t opacityByte(double percent);

// Keeps the first three characters that are numbers in the Unicode sense
// (any script's digits and other numeric characters), in order.
std::string filterDigits(const std::string& text);

// Read by the dialogs' one whole-number rule (tabs and Unicode spaces
// trimmed, not line breaks; an optional sign and ASCII digits only), within
// [lower, upper]; none otherwise.
std::optional<std::int64_t> wholeNumberInRange(const std::string& text, std::int64_t lower, std::int64_t upper);
// "A number between <lower> and <upper> is required for <field>."
std::string numberRequiredMessage(std::int64_t lower, std::int64_t upper, const std::string& field);

}  // namespace brenlow

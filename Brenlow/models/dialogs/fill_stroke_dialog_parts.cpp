/*
 * Supplies the tables and small conversions behind the fill and stroke dialogs. Two constant
 * tables tie each fill source and blend mode to its menu label and recorded name, and a row's
 * position equals the raw value. Menu lists, record names and raw-value checks all lean on that
 * match. The remaining functions turn percentages into text or bytes, filter typed digits and
 * check a typed number through readWholeNumber.
 */
#include "Brenlow/models/dialogs/fill_stroke_dialog_parts.h"

#include "Brenlow/models/dialogs/WexoWholeNumber.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

// Rows must stay in raw-value order without gaps, because fillUseRecordName indexes the table by
// raw value. A new case needs a row at its own position and an index in fillUseOptions.
struct FillUseRow {
  WexoDivuzFillUse use;
  const char* label;
  const char* record;
};

// Raw-value order.
constexpr FillUseRow kFillUses[] = {
    {WexoDivuzFillUse::foreground, "Foreground Color", "foreground"},
    {WexoDivuzFillUse::background, "Background Color", "background"},
    {WexoDivuzFillUse::pattern, "Pattern", "pattern"},
    {WexoDivuzFillUse::black, "Black", "black"},
    {WexoDivuzFillUse::white, "White", "white"},
    {WexoDivuzFillUse::gray50, "50% Gray", "gray50"},
    {WexoDivuzFillUse::contentAware, "Content-Aware", "content-aware"},
};

struct FillModeRow {
  WexoDivuzFillMode mode;
  const char* label;
  const char* record;
};

// Serves as both the menu order and the raw-value index, so moving a row to rearrange the menu
// would change the recorded names.
constexpr FillModeRow kFillModes[] = {
    {WexoDivuzFillMode::normal, "Normal", "normal"},       {WexoDivuzFillMode::darken, "Darken Only", "darken"},
    {WexoDivuzFillMode::lighten, "Lighten Only", "lighten"}, {WexoDivuzFillMode::color, "Color Only", "color"},
    {WexoDivuzFillMode::multiply, "Multiply", "multiply"},  {WexoDivuzFillMode::screen, "Screen", "screen"},
};

// Compares as signed, so a negative raw value fails instead of turning into a huge index.
bool in_list(std::int64_t raw, std::size_t count) { return raw >= 0 && raw < static_cast<std::int64_t>(count); }

}  // namespace

const std::vector<std::pair<WexoDivuzFillUse, std::string>>& fillUseOptions() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<std::pair<WexoDivuzFillUse, std::string>> list = [] {
    std::vector<std::pair<WexoDivuzFillUse, std::string>> out;
    // These are table positions in menu order: 6 puts Content-Aware third, and 5 before 4 puts 50%
    // Gray ahead of White.
    for (const int raw : {0, 1, 6, 2, 3, 5, 4}) out.emplace_back(kFillUses[raw].use, kFillUses[raw].label);
    return out;
  }();
  return list;
}

const std::vector<std::pair<WexoDivuzFillMode, std::string>>& fillModeOptions() {
  static const std::vector<std::pair<WexoDivuzFillMode, std::string>> list = [] {
    std::vector<std::pair<WexoDivuzFillMode, std::string>> out;
    for (const FillModeRow& row : kFillModes) out.emplace_back(row.mode, row.label);
    return out;
  }();
  return list;
}

const std::vector<std::pair<WexoDivuzStrokeLocation, std::string>>& strokeLocationOptions() {
  static const std::vector<std::pair<WexoDivuzStrokeLocation, std::string>> list = {
      {WexoDivuzStrokeLocation::inside, "Inside"},
      {WexoDivuzStrokeLocation::center, "Center"},
      {WexoDivuzStrokeLocation::outside, "Outside"},
  };
  return list;
}

std::string fillUseRecordName(std::int64_t use) {
  return kFillUses[in_list(use, std::size(kFillUses)) ? use : 0].record;
}

std::string fillModeRecordName(std::int64_t mode) {
  return kFillModes[in_list(mode, std::size(kFillModes)) ? mode : 0].record;
}

WexoDivuzFillUse fillUseFromRaw(std::int64_t raw) {
  return in_list(raw, std::size(kFillUses)) ? static_cast<WexoDivuzFillUse>(raw) : WexoDivuzFillUse::foreground;
}

WexoDivuzFillMode fillModeFromRaw(std::int64_t raw) {
  return in_list(raw, std::size(kFillModes)) ? static_cast<WexoDivuzFillMode>(raw) : WexoDivuzFillMode::normal;
}

WexoDivuzStrokeLocation strokeLocationFromRaw(std::int64_t raw) {
  // The 3 is the number of stroke locations and has to follow the enum, as there is no table to
  // take it from.
  return in_list(raw, 3) ? static_cast<WexoDivuzStrokeLocation>(raw) : WexoDivuzStrokeLocation::inside;
}

std::string percentText(double percent) {
  // Rounds before clamping: 0.4 becomes 0 and then "1", and 250 becomes "100".
  const double whole = std::clamp(std::round(percent), 1.0, 100.0);
  return std::to_string(static_cast<int>(whole));
}

std::int32_t opacityByte(double percent) {
  const double byte = std::round(percent * 255.0 / 100.0);
  // Written as a negated test so that NaN, which fails every comparison, gives 0 along with
  // negatives. For 50 percent the byte is 127.5 rounded to 128.
  if (!(byte >= 0)) return 0;
  return static_cast<std::int32_t>(std::min(byte, 255.0));
}

std::string filterDigits(const std::string& text) {
  std::string out;
  int kept = 0;
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  while (i < length && kept < 3) {
    const std::int32_t start = i;
    UChar32 c = 0;
    // Moves `i` past the sequence even when it is malformed, so the loop always advances. A
    // malformed sequence gives a negative `c` and is dropped.
    U8_NEXT(text.data(), i, length, c);
    if (c < 0) continue;
    const auto type = static_cast<UCharCategory>(u_charType(c));
    if (type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER) {
      // Copies the character's original bytes, and the limit of three counts characters, not
      // bytes. "12a345" becomes "123".
      out.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
      ++kept;
    }
  }
  return out;
}

std::optional<std::int64_t> wholeNumberInRange(const std::string& text, std::int64_t lower, std::int64_t upper) {
  const std::optional<std::int64_t> value = readWholeNumber(text);
  // Both bounds are allowed values.
  if (!value || *value < lower || *value > upper) return std::nullopt;
  return value;
}

std::string numberRequiredMessage(std::int64_t lower, std::int64_t upper, const std::string& field) {
  return "A number between " + std::to_string(lower) + " and " + std::to_string(upper) + " is required for " + field +
         ".";
}

}  // namespace brenlow

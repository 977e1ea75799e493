/*
 * Maps between channel positions, Alt-digit keys and swatch stripes for a channel pop-up. The
 * selection itself lives behind the config's binding: indexToSelect reads it to tell a button what
 * to change, while keyEquivalentPressed works from the position passed in and returns an answer
 * without writing anything, leaving the caller to act on it. Swatch lookup is separate from the
 * class and goes through a normalised title into a fixed table.
 */
#include "Brenlow/models/controls/WexoChannelPopup.h"

#include <array>

#include "platform/numbers.h"

namespace brenlow {

// Position 0 gives "2" and position 7 gives "9"; the range check keeps the character a digit.
std::optional<std::string> WexoChannelPopup::keyEquivalent(int position) {
  if (position < 0 || position > 7) return std::nullopt;
  return std::string(1, static_cast<char>('2' + position));
}

std::optional<int> WexoChannelPopup::indexToSelect(int selected) const {
  const int index = config_.selectionIndex();
  if (index < 0 || index >= static_cast<int>(config_.titles.size()) || index == selected) return std::nullopt;
  return index;
}

// Each failed check returns the default answer, handled false; the key is claimed only once it
// names an existing entry.
WexoChannelPopup::KeyAnswer WexoChannelPopup::keyEquivalentPressed(bool enabled_in_window, WexoKeyModifiers modifiers,
                                                                    std::string_view characters, int selected) const {
  if (!enabled_in_window) return {};
  if (!modifiers.option || modifiers.shift || modifiers.control || modifiers.command) return {};
  // Signs parse too; they only ever give positions before the first.
  long long n = 0;
  if (!platform::parse_int(characters, &n)) return {};
  // "5" gives position 3, "1" gives -1 and "10" gives 8; the last two are refused below.
  const long long k = n - 2;
  if (k < 0 || k > 7 || k >= static_cast<long long>(config_.titles.size())) return {};
  // Handled without a position: the shortcut was valid, but there is nothing to change.
  if (k == selected) return {true, std::nullopt};
  return {true, static_cast<int>(k)};
}

namespace {

constexpr WexoSwatchColor kRed{0.85, 0.16, 0.13};
constexpr WexoSwatchColor kGreen{0.22, 0.64, 0.24};
constexpr WexoSwatchColor kBlue{0.18, 0.44, 0.86};
constexpr WexoSwatchColor kCyan{0.27, 0.76, 0.90};
constexpr WexoSwatchColor kMagenta{0.84, 0.25, 0.71};
constexpr WexoSwatchColor kYellow{0.95, 0.83, 0.19};
constexpr WexoSwatchColor kBlack{0.10, 0.10, 0.10};
constexpr WexoSwatchColor kWhite{0.98, 0.98, 0.98};
constexpr WexoSwatchColor kGray{0.55, 0.55, 0.55};

struct SwatchRow {
  std::string_view title;
  std::vector<WexoSwatchColor> stripes;
};

const std::vector<SwatchRow>& swatch_rows() {
  // Titles must be lower case and trimmed, because the lookup compares them with a normalised key;
  // they are views of string literals, which outlive the table.
  static const std::vector<SwatchRow> rows = {
      {"red", {kRed}},           {"reds", {kRed}},          {"green", {kGreen}},         {"greens", {kGreen}},
      {"blue", {kBlue}},         {"blues", {kBlue}},        {"cyan", {kCyan}},           {"cyans", {kCyan}},
      {"magenta", {kMagenta}},   {"magentas", {kMagenta}},  {"yellow", {kYellow}},       {"yellows", {kYellow}},
      {"black", {kBlack}},       {"blacks", {kBlack}},      {"white", {kWhite}},         {"whites", {kWhite}},
      {"gray", {kGray}},         {"grey", {kGray}},         {"neutrals", {kGray}},       {"rgb", {kRed, kGreen, kBlue}},
      {"master", {kRed, kGreen, kBlue}},                    {"cmyk", {kCyan, kMagenta, kYellow, kBlack}},
      {"lightness", {kWhite, kGray, kBlack}},               {"a", {kGreen, kMagenta}},   {"b", {kBlue, kYellow}},
  };
  return rows;
}

}  // namespace

std::string channel_swatch_key(std::string_view title) {
  while (!title.empty() && (title.front() == ' ' || title.front() == '\t')) title.remove_prefix(1);
  while (!title.empty() && (title.back() == ' ' || title.back() == '\t')) title.remove_suffix(1);
  std::string key(title);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

std::vector<WexoSwatchColor> channelSwatchColors(std::string_view title) {
  const std::string key = channel_swatch_key(title);
  for (const SwatchRow& row : swatch_rows())
    if (row.title == key) return row.stripes;
  return {};
}

}  // namespace brenlow

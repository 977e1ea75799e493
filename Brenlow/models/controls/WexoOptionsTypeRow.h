#pragma once

// The rules of the options bar's type row, which edits the character
// attributes of the selected or edited text rather than a tool option: the
// family list it offers, the style it picks for a family, the size it sends,
// the colour swatch's face and the alignment buttons' state. No Qt; the row
// on screen binds to these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/text/WexoFontStyleCatalog.h"

namespace brenlow::WexoOptionsTypeRow {

inline constexpr std::string_view kMixedFamily = "\u2014 mixed \u2014";
inline constexpr double kMinSize = 6;
inline constexpr double kMaxSize = 288;
inline constexpr int kPresetSizes[] = {6, 8, 9, 10, 11, 12, 14, 18, 24, 36, 48, 60, 72};

struct Alignment {
  const char* code;
  const char* tip;
};
inline constexpr Alignment kAlignments[] = {{"l", "Align left"}, {"c", "Align center"}, {"r", "Align right"}};

// The collection's names (first occurrence, empty ones dropped; the
// fallback families when none), the real family first when missing, and
// the mixed placeholder before all when the selection mixes families.
std::vector<std::string> familyList(const std::vector<std::string>& collection, std::string_view familyReal,
                                    bool familyMixed);

// The member to show for a family: among those of the preferred bold and
// italic the first with a basic style name, else the first of them; without
// such, the first member; none without members or when mixed.
std::optional<WexoFontStyleCatalog::Member> chooseStyle(const std::vector<WexoFontStyleCatalog::Member>& members,
                                                        bool bold, bool italic, bool mixed);
bool isBasicStyle(std::string_view style);

// The whole points a committed size sends: rounded half away from zero and
// clamped to 6…288; none for a number that is not finite.
std::optional<std::int64_t> sizeToSend(double value);

struct Swatch {
  std::string hex;    // the fill, or "#000000" when it is blank
  bool valid = false; // "#" and three or six hexadecimal digits
  bool none = false;
  bool showMixed = false;
  // The colour the picker opens with.
  std::string initial;
};
Swatch swatch(std::string_view fill, bool fillMixed);

bool alignmentSelected(std::string_view code, std::string_view align, bool alignMixed);

}  // namespace brenlow::WexoOptionsTypeRow

#pragma once

// The entries of a font family list that are not families: the recents
// header and separator markers (U+001D first, as every marker) and the
// placeholder of a selection that mixes families. The lists, the menus, the
// live preview and the recents never treat them as families.

#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

inline constexpr std::string_view kFontListMarkerStart = "\x1d";
inline constexpr std::string_view kRecentHeaderEntry = "\x1drecent-header";
inline constexpr std::string_view kRecentSeparatorEntry = "\x1drecent-separator";
inline constexpr std::string_view kMixedFamilyEntry = "\u2014 mixed \u2014";

inline bool isFontListMarker(std::string_view entry) { return entry.starts_with(kFontListMarkerStart); }
// Neither a marker nor the mixed placeholder.
inline bool isFamilyEntry(std::string_view entry) { return !isFontListMarker(entry) && entry != kMixedFamilyEntry; }

// `text` itself when it holds more than white space and line ends, else the
// fallback, else the empty text.
std::string nonBlankOr(std::string_view text, const std::optional<std::string>& fallback);

}  // namespace brenlow

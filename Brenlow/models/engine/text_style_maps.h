#pragma once

// The two key sets of text styles: the short keys the canvas's in-place
// text session speaks ("ff", "fs", "il", …) and the long keys of the
// Character and Paragraph palettes' dictionary ("family", "size",
// "indentLeft", …). In a session report the value " mixed" (leading space)
// says that the selected runs disagree; in the palette dictionary every flag
// and every entry ending in "Mixed" is the integer 1 or 0. Pure functions.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow {

using WexoSessionStyle = std::map<std::string, std::string>;

// The paragraph options (long keys, loosely typed values) in short keys;
// options that are absent or do not read are left out.
WexoSessionStyle paragraphStyleForEditor(const nlohmann::json& options);

// The character options (long keys) a session applies to selected
// characters in short keys: "family", "tracking", "baseline", "underline",
// "strike", "super", "sub", "caps" and "variations", the decorations laid
// over those of `report`. The long keys it took go to `taken`.
WexoSessionStyle characterStyleForEditor(const nlohmann::json& options, const WexoSessionStyle& report,
                                         std::vector<std::string>* taken);

// Merges a session's character report into the palette dictionary.
void mergeCharacterReport(const WexoSessionStyle& report, nlohmann::json& palette);

// Merges a session's paragraph report into the palette dictionary.
void mergeParagraphReport(const WexoSessionStyle& report, nlohmann::json& palette);

}  // namespace brenlow

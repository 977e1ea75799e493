#pragma once

// Reading the whole-number entries of the channel dialogs: the text is kept
// as typed and read only when a value is needed.

#include <cstdint>
#include <optional>
#include <string_view>

namespace brenlow {

// Trims tabs and Unicode space separators (not line breaks) from both ends
// of the UTF-8 text; the rest must be one optional ASCII sign and ASCII
// digits, within the 64-bit signed range. No value otherwise.
std::optional<std::int64_t> readWholeNumber(std::string_view text);

}  // namespace brenlow

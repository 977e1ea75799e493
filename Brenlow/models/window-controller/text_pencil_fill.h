#pragma once

// The Text Pencil's fill colour as the canvas takes it, from the info panel's
// fill text.

#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

// Trimmed; "none" in any case is "#000000"; after one leading "#", exactly
// 3, 6 or 8 hexadecimal digits (full-width forms too) give "#" and the
// digits as written; anything else gives none.
std::optional<std::string> text_pencil_fill_hex(std::string_view fill_hex);

}  // namespace brenlow

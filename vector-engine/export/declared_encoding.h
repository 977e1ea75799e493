#pragma once

// The character encoding of SVG text, the first step of the style sheet
// flattening: text in UTF-16 or in an encoding its XML declaration names
// is converted to UTF-8, and the declaration then says so. Text already in
// UTF-8, or in an encoding the converter does not know, is left as it is.

#include <string>

#include "vector-engine/export/css_flattening.h"

namespace svgexport {

// Converted text beyond this many bytes is not made: the text is left as it is.
inline constexpr std::size_t kMaxConvertedText = std::size_t(256) << 20;

// The text in UTF-8 with its XML declaration naming UTF-8.
std::string as_utf8(const std::string& text, FlattenCssResult& result);

}  // namespace svgexport

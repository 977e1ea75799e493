#pragma once

// Vector artwork on the clipboard: written as the application's own type,
// as an SVG image and as plain text, and read back in that order. The
// pasteboard type names of the design map to MIME types in one table.

#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

// The MIME type standing for a pasteboard type name; empty when none.
std::string_view mime_type_for_pasteboard_type(std::string_view pasteboard_type);

// The SVG text on the clipboard: the application's own type as it is, else
// an SVG image or plain text that holds "<svg"; none otherwise.
std::optional<std::string> pasteboardSVGText();
// Replaces the clipboard's contents with `svg` in the three types.
void writePasteboardSVG(const std::string& svg);

}  // namespace brenlow

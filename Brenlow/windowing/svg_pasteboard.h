#pragma once

// Vector artwork on the system clipboard: written as the application's own
// type, as an SVG image and as plain text, and read back in that order, by
// the native engine's reader and writer.

#include <optional>
#include <string>

namespace brenlow {

// The SVG text on the clipboard: the application's own type as it is, else
// an SVG image or plain text that holds "<svg"; none otherwise.
std::optional<std::string> pasteboardSVGText();
// Replaces the clipboard's contents with `svg` in the three types.
void writePasteboardSVG(const std::string& svg);

}  // namespace brenlow

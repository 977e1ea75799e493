#pragma once

// Vector artwork on the clipboard as a vector window pastes it.

#include <optional>
#include <string>

namespace skiabridge {
class WexoPasteboard;
}

namespace brenlow {

// The application's own type whole; else another program's SVG text (the
// system SVG type, else plain text holding "<svg") without its references
// to files and addresses. None without artwork.
std::optional<std::string> pastedArtworkText(const skiabridge::WexoPasteboard* board);

}  // namespace brenlow

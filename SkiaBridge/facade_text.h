#pragma once

// Text that crosses from the engines into the interface.

#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace skiabridge {

using platform::is_valid_utf8;

// Engine text as the interface takes it: unchanged when it is valid UTF-8,
// otherwise the empty text.
std::string utf8_or_empty(std::string text);

}  // namespace skiabridge

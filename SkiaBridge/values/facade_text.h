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

// A reader's or writer's message as utf8_or_empty gives it, or `fallback`
// when that is empty.
std::string reader_sentence(const std::string& message, const char* fallback);

}  // namespace skiabridge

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

// A failed command's sentence: the engine's when it wrote one (as the
// interface takes it), else the command's fallback. Nothing when `error`
// is null.
void report_failure(std::string* error, const std::string& engine_message, std::string_view fallback);

}  // namespace skiabridge

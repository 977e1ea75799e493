#pragma once

// Text that crosses from the engines into the interface.

#include <string>
#include <string_view>

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Engine text as the interface takes it: unchanged when it is valid UTF-8,
// otherwise the empty text.
std::string utf8_or_empty(std::string text);

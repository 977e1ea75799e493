#pragma once

// Base64 with the standard alphabet (RFC 4648) and '=' padding.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// No line breaks.
std::string base64_encode(std::string_view bytes);
// The same text appended to `out`, for a caller that builds a larger text
// around it without a second copy.
void base64_append(std::string_view bytes, std::string* out);
// The length of base64_encode's text for `bytes` bytes.
constexpr std::size_t base64_length(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

// Lenient: characters outside the alphabet are skipped, decoding stops at the
// first '=', and leftover bits that do not make a byte are dropped.
std::string base64_decode(std::string_view text);

// Strict: only alphabet characters in groups of four, with '=' padding only
// at the end where the standard puts it. False for anything else.
bool base64_decode_strict(std::string_view text, std::string* out);

// For values stored in attributes, which may be wrapped or padded anywhere:
// ASCII spaces, tabs, line feeds, carriage returns and '=' are skipped wherever
// they stand; any other character outside the alphabet stops the decoding and
// gives false, `out` then holding the bytes decoded before it. Leftover bits
// that do not make a byte are dropped.
bool base64_decode_wrapped(std::string_view text, std::string* out);

}  // namespace platform

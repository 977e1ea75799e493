#pragma once

// The text encodings of Photoshop structures beside the document's UTF-8:
// UTF-16 code units (Unicode layer names, channel names) and Mac OS Roman
// (Pascal layer names written by older programs).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace phototiff {

// Code points above U+FFFF become surrogate pairs; a malformed byte becomes
// U+FFFD and is skipped alone. No terminating unit is added.
std::vector<std::uint16_t> utf8_to_utf16(std::string_view text);

// Zero units are dropped and surrogate pairs joined; a lone surrogate
// becomes U+FFFD, so the result is always valid UTF-8.
std::string utf16_to_utf8(const std::vector<std::uint16_t>& units);

// Bytes below 128 are ASCII; the others map through the Mac OS Roman table
// (219 is the euro sign, 240 the Apple logo of the private use area).
std::string mac_roman_to_utf8(std::string_view bytes);
// The other way, lossy: a character the table lacks (and a malformed byte)
// becomes "?".
std::string utf8_to_mac_roman(std::string_view text);

// The text reduced to ASCII the way Photoshop's byte names carry it: bytes
// below 128 kept, each multi-byte character one "?", continuation bytes
// dropped.
std::string ascii_reduced(std::string_view utf8);

}  // namespace phototiff

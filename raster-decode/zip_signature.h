#pragma once

// The start of a zip archive as format sniffers see it: OpenRaster and Krita
// files begin with a stored entry named "mimetype" holding their type.

#include <cstdint>
#include <string>

namespace photodoc {

// True when the bytes begin with a local file header signature (50 4B 03 04).
bool zip_starts_with_local_header(const std::uint8_t* bytes, std::uint64_t length);

// The content of a stored first entry named "mimetype" of 1 to 100 bytes;
// empty for anything else.
std::string zip_first_mimetype(const std::uint8_t* bytes, std::uint64_t length);

}  // namespace photodoc

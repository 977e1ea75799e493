#pragma once

#include <string>

namespace platform {

// A new random (version 4) UUID in canonical text: 36 characters, upper-case
// hexadecimal, four hyphens.
std::string random_uuid_text();

}  // namespace platform

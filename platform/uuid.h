#pragma once

#include <cstddef>
#include <string>

namespace platform {

// A new random (version 4) UUID in canonical text: 36 characters, upper-case
// hexadecimal, four hyphens.
std::string random_uuid_text();

// How many times this thread asked the system for random bytes for UUIDs.
std::size_t random_uuid_draws();

}  // namespace platform

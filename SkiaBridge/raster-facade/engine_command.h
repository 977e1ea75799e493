#pragma once

// The facade's error rule for engine commands: the engine's sentence when
// it gave one, else the command's own fallback sentence.

#include <string>

#include "platform/set_error.h"

namespace skiabridge {

inline bool engine_command_result(bool ok, const std::string& engineError, const char* fallback, std::string* error) {
  if (!ok) platform::set_error(error, engineError.empty() ? std::string(fallback) : engineError);
  return ok;
}

}  // namespace skiabridge

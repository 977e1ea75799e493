#pragma once

// The raster engine's and the importers' names for platform::set_error.

#include <string>
#include <string_view>

#include "platform/set_error.h"

namespace photodoc {

using platform::refuse;
using platform::set_error;

inline std::string* set_error_text(std::string* error, std::string_view text) {
  return platform::set_error(error, text);
}

}  // namespace photodoc

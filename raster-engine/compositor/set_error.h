#pragma once

// The one way the raster engine hands a failure sentence to its caller.

#include <string>
#include <string_view>

namespace photodoc {

// Replaces *error with the sentence; a null error is allowed and ignored.
inline void set_error(std::string* error, std::string_view message) {
  if (error) error->assign(message);
}

// set_error, then false, for `return refuse(error, "…");`.
inline bool refuse(std::string* error, std::string_view message) {
  set_error(error, message);
  return false;
}

}  // namespace photodoc

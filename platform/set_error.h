#pragma once

// The one way a failure sentence reaches a caller. Engine, facade and platform
// functions report failure as a false or empty result plus an optional
// trailing `std::string*`; this fills it.

#include <string>
#include <string_view>

namespace platform {

// Replaces *error with `sentence` and returns `error`. A null `error` is
// allowed and ignored; a sentence that views *error itself leaves it as it is.
inline std::string* set_error(std::string* error, std::string_view sentence) {
  if (error != nullptr) error->assign(sentence);
  return error;
}

// set_error, then false, for `return refuse(error, "…");`.
inline bool refuse(std::string* error, std::string_view sentence) {
  set_error(error, sentence);
  return false;
}

}  // namespace platform

#pragma once

// The error buffer of the flat encoder entries: the message cut to fit and
// always ended, nothing written without a buffer.

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace photodoc::flat_errors {

inline void put_error(char* error, std::size_t error_size, const char* message) {
  if (!error || error_size == 0) return;
  const std::size_t n = std::min(std::strlen(message), error_size - 1);
  std::memcpy(error, message, n);
  error[n] = '\0';
}

// The entries' failure: the message put, 0 returned.
inline int fail(char* error, std::size_t error_size, const char* message) {
  put_error(error, error_size, message);
  return 0;
}

}  // namespace photodoc::flat_errors

#pragma once

// Unsigned integers stored in either byte order: read from file bytes (the
// caller has checked that they are there) and appended to bytes being made.

#include <cstdint>
#include <vector>

namespace photodoc {

// `n` (1 to 8) bytes at `p`, least significant first when `little`.
inline std::uint64_t load_uint(const std::uint8_t* p, int n, bool little) {
  std::uint64_t v = 0;
  for (int k = 0; k < n; ++k) v |= std::uint64_t(p[k]) << (8 * (little ? k : n - 1 - k));
  return v;
}

inline std::uint16_t load_u16(const std::uint8_t* p, bool little) {
  return static_cast<std::uint16_t>(load_uint(p, 2, little));
}
inline std::uint32_t load_u32(const std::uint8_t* p, bool little) {
  return static_cast<std::uint32_t>(load_uint(p, 4, little));
}

// Appends the low `n` (1 to 8) bytes of `v`, least significant first when `little`.
inline void append_uint(std::vector<std::uint8_t>* out, std::uint64_t v, int n, bool little) {
  for (int k = 0; k < n; ++k) out->push_back(static_cast<std::uint8_t>(v >> (8 * (little ? k : n - 1 - k))));
}

}  // namespace photodoc

#pragma once

// Unsigned integers stored in either byte order, read from file bytes. The
// caller has checked that the bytes are there.

#include <cstdint>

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

}  // namespace photodoc

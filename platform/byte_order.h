#pragma once

// Unsigned integers stored in either byte order: read from file bytes (the
// caller has checked that they are there), appended to bytes being made, or
// written over bytes already made. Files, fonts and ICC profiles use them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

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
inline std::uint16_t load_be16(const std::uint8_t* p) { return load_u16(p, false); }
inline std::uint32_t load_be32(const std::uint8_t* p) { return load_u32(p, false); }

// Writes the low `n` (1 to 8) bytes of `v` at `p`, least significant first when `little`.
inline void store_uint(std::uint8_t* p, std::uint64_t v, int n, bool little) {
  for (int k = 0; k < n; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * (little ? k : n - 1 - k)));
}
inline void store_be32(std::uint8_t* p, std::uint32_t v) { store_uint(p, v, 4, false); }

// Appends the low `n` (1 to 8) bytes of `v`, least significant first when `little`.
inline void append_uint(std::vector<std::uint8_t>* out, std::uint64_t v, int n, bool little) {
  for (int k = 0; k < n; ++k) out->push_back(static_cast<std::uint8_t>(v >> (8 * (little ? k : n - 1 - k))));
}
inline void append_be16(std::vector<std::uint8_t>* out, std::uint16_t v) { append_uint(out, v, 2, false); }
inline void append_be32(std::vector<std::uint8_t>* out, std::uint32_t v) { append_uint(out, v, 4, false); }

}  // namespace platform

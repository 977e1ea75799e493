/*
 * Builds unsigned integers from bytes and splits them again with shifts, so the result depends
 * neither on the machine's byte order nor on the pointer's alignment.
 */
#pragma once

// Reading and writing fixed-size integers in a given byte order. Callers
// check bounds first.

#include <cstdint>

namespace quickaction {

inline std::uint16_t read_be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint16_t read_le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t read_be32(const std::uint8_t* p) {
  // Each cast comes before its shift: a byte promotes to signed int, which cannot hold a top byte
  // of 0x80 or more shifted by 24.
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
inline std::uint32_t read_le32(const std::uint8_t* p) {
  return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline void put_le16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put_le32(std::uint8_t* p, std::uint32_t v) {
  put_le16(p, v);
  put_le16(p + 2, v >> 16);
}

}  // namespace quickaction

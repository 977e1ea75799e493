#pragma once

// Big-endian byte writing for generated files (ICC profiles, raster formats).

#include <cstdint>
#include <vector>

namespace photodoc {

// Appends the low 16 bits, most significant byte first.
inline void put_be16(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  bytes.push_back(static_cast<std::uint8_t>(value));
}

// Appends the value most significant byte first.
inline void put_be32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value >> 24));
  bytes.push_back(static_cast<std::uint8_t>(value >> 16));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  bytes.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace photodoc

#pragma once

// A three-dimensional colour lookup table and the readers of its two file
// formats (.cube and .3dl).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace photodoc {

// N³ RGB output triples over an input domain. Lattice point (r, g, b) starts at
// element ((b·N + g)·N + r)·3 of `data`: red varies fastest. Outputs are kept
// as read, not clamped.
struct Lut3D {
  std::uint32_t size = 0;
  float domain_min[3] = {0.0f, 0.0f, 0.0f};
  float domain_max[3] = {1.0f, 1.0f, 1.0f};
  std::string title;
  std::vector<float> data;

  void reset() { *this = Lut3D(); }
  // Index of the first float of lattice point (r, g, b).
  std::size_t index(std::uint32_t r, std::uint32_t g, std::uint32_t b) const {
    return ((static_cast<std::size_t>(b) * size + g) * size + r) * 3;
  }
};

inline constexpr std::uint32_t kLutMinSize = 2;
inline constexpr std::uint32_t kLutMaxSize = 128;

// 2 ≤ N ≤ 128, exactly N³·3 floats, and domain_max > domain_min on every axis
// (a NaN bound makes the table unusable). Every consumer checks this first.
bool lut_is_usable(const Lut3D& lut);

// Reads `length` bytes as .3dl when `extension` is exactly "3dl", otherwise as
// .cube. Callers pass the file name's extension lower-cased. Only a usable
// table is reported as success; on failure `lut` holds whatever was read.
bool parse_lut_file(const char* bytes, std::size_t length, std::string_view extension, Lut3D* lut,
                    std::string* error = nullptr);
bool parse_cube_lut(const char* bytes, std::size_t length, Lut3D* lut, std::string* error = nullptr);
bool parse_3dl_lut(const char* bytes, std::size_t length, Lut3D* lut, std::string* error = nullptr);

}  // namespace photodoc

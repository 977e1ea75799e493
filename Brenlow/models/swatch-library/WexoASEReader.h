#pragma once

// Readers of the swatch exchange files of other programs (ASE and ACO)
// into flat colour entries. Pure functions of the bytes: they never fail,
// they return what could be read. There is no writer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/controls/colour_values.h"

namespace brenlow::WexoASEReader {

struct Entry {
  std::string name;
  // "#RRGGBB", upper case.
  std::string hex;
  // Percent, only for colours stored as CMYK.
  std::optional<WexoCMYKPercent> cmyk;
  std::optional<std::string> group;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> parseASE(std::span<const std::uint8_t> data);
std::vector<Entry> parseACO(std::span<const std::uint8_t> data);
// ASE or ACO by the first bytes, else by the name's extension; unnamed
// colours named by their value.
std::vector<Entry> entries(std::span<const std::uint8_t> data, std::string_view fileName);
// CIE Lab (D50) to sRGB components 0…1.
WexoColorValue labToSRGB(double l, double a, double b);

}  // namespace brenlow::WexoASEReader

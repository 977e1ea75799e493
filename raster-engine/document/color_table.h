#pragma once

// The palette of an Indexed document: three planar 256-entry tables, laid
// out as 768 bytes (red, then green, then blue). Tonal tables of the
// adjustments use the same layout.

#include <cstdint>

namespace photodoc {

struct ColorTable {
  std::uint8_t r[256] = {};
  std::uint8_t g[256] = {};
  std::uint8_t b[256] = {};

  // Entry i of every table becomes i (a grey ramp); a null table is ignored.
  static void identity(ColorTable* table);

  // The index of the entry with the largest R + G + B; the lowest wins a tie.
  std::uint8_t brightest_index() const;

  bool operator==(const ColorTable&) const = default;
};

static_assert(sizeof(ColorTable) == 768);

}  // namespace photodoc

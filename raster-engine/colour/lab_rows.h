#pragma once

// Rows of a Lab document's 8-bit planes (L·255/100, a + 128, b + 128, D50)
// to sRGB bytes, table-driven: one interpolated lookup per component instead
// of cube roots and powers, in single precision. Safe from several threads;
// the tables are built once, on first use.

#include <cstddef>
#include <cstdint>

namespace photodoc {

// Converts `count` pixels. Each pixel's inputs are read before its outputs
// are written, so the outputs may be the input rows. Does nothing when a
// pointer is null or `count` is 0.
void lab_rows_to_rgb(const std::uint8_t* L, const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* r,
                     std::uint8_t* g, std::uint8_t* bl, std::size_t count);

}  // namespace photodoc

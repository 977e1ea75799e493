#pragma once

// Rows of a Lab document's 8-bit planes (L·255/100, a + 128, b + 128, D50)
// to and from sRGB bytes, grey and CMYK, table-driven: one interpolated lookup per component instead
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

// sRGB rows to Lab planes; in place allowed as above.
void rgb_rows_to_lab(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* bl, std::uint8_t* L,
                     std::uint8_t* a, std::uint8_t* b, std::size_t count);

// A grey row to L (the exact L of the grey (v, v, v)); a and b, when given,
// become 128.
void gray_rows_to_lab(const std::uint8_t* gray, std::uint8_t* L, std::uint8_t* a, std::uint8_t* b,
                      std::size_t count);

// An L row to grey (the red value of (L, 128, 128)); a and b are not read.
void lab_rows_to_gray(const std::uint8_t* L, std::uint8_t* gray, std::size_t count);

// CMYK planes (255 minus ink) to RGB rows; `user` is the converter's own.
using CmykToRgbRow = void (*)(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y,
                              const std::uint8_t* k, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                              std::size_t count, void* user);

// CMYK planes to Lab in chunks of 1024 pixels: RGB through `to_rgb` when
// given, else the naive product of each plane with K.
void cmyk_rows_to_lab(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y, const std::uint8_t* k,
                      std::uint8_t* L, std::uint8_t* a, std::uint8_t* b, std::size_t count, CmykToRgbRow to_rgb,
                      void* user);

// A CmykToRgbRow through the photodoc::color::CmykProfile at `user` (null:
// the built-in profile).
void cmyk_profile_rgb_row(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y,
                          const std::uint8_t* k, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t count,
                          void* user);

}  // namespace photodoc

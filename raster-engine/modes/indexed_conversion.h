#pragma once

// The pixel kernels of RGB -> Indexed Color and back: three 8-bit RGB
// planes become one plane of palette indices plus a 256-entry colour table.
// Palettes come from the exact colours, a uniform grid, a given table or an
// adaptive quantiser; the mapping engine finds the nearest palette colour
// for every pixel, plainly or dithered. The kernels know nothing of
// documents; output planes are allocated by the caller at the input's size,
// and a failed kernel leaves the index plane untouched.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/color_table.h"
#include "raster-engine/kernels/dither_methods.h"
#include "raster-engine/kernels/kernel_views.h"
#include "raster-engine/kernels/palette.h"

namespace photodoc::fast {

// All three inputs and the output usable, of equal rows and cols.
bool rgb_planes_valid(const PlaneRef8 rgb[3], const PlaneRef8& out);

// The distinct colours (black and white always among them) in ascending
// 0xRRGGBB order; fails when there are more than 2^bits. Entries past the
// colour count are black.
bool rgb_to_indexed_exact(const PlaneRef8 rgb[3], std::int32_t bits, const PlaneRef8& out, ColorTable& table,
                          std::string* error);

// The uniform table of `bits` (written even when the planes then turn out
// bad), each pixel on its nearest grid level, or with the 8 x 8 ordered
// dither.
bool rgb_to_indexed_uniform(const PlaneRef8 rgb[3], std::int32_t bits, bool ordered, const PlaneRef8& out,
                            ColorTable& table, std::string* error);

// Maps onto the first `count` (1..256) entries of a given table.
bool rgb_to_indexed_table(const PlaneRef8 rgb[3], const ColorTable& table, std::int32_t count, DitherMethod method,
                          std::int32_t amount, const PlaneRef8& out, std::string* error);

// Builds a palette of at most 2^bits colours with the quantiser method
// (1 Wu on a band-parallel histogram; 0 median cut, 2 octree, 3 exact),
// maps, then writes the table (the last colour repeated past the count).
bool rgb_to_indexed_adaptive(const PlaneRef8 rgb[3], std::int32_t bits, std::int32_t quantiser_method,
                             DitherMethod method, std::int32_t amount, const PlaneRef8& out, ColorTable& table,
                             std::string* error);

// The mapping engine: methods 0 and 1 map plainly, 4 is the 8 x 8 ordered
// dither and 6 Floyd–Steinberg (serpentine, serial) done here; every other
// method goes to map_to_palette. Writes the index plane only.
bool map_planes(const PlaneRef8 rgb[3], const Palette& palette, DitherMethod method, std::int32_t amount,
                const PlaneRef8& out, std::string* error);

// R, G, B triplets row by row; false when the bytes cannot be allocated.
bool interleave(const PlaneRef8 rgb[3], std::vector<std::uint8_t>& bytes);

// Table lookup of every index; the caller has checked the planes.
void indexed_to_rgb(const PlaneRef8& index, const ColorTable& table, const PlaneRef8 rgb[3]);

}  // namespace photodoc::fast

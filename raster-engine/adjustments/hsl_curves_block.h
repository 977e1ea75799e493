#pragma once

// The "HSLC" block: the parameter bytes of an HSL Curves adjustment layer,
// the six curves of 256 floats (hsl_curves.h's order) and the control points
// the palette placed. Little-endian: "HSLC", version 1, curve count 6,
// entries per curve 256, point count N (16 bits each), 1536 floats, then N
// points of 12 bytes {curve index (16 bits), 2 zero bytes, x, y}.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace photodoc::pixel_ops {

struct HSLCurvePoint {
  std::uint16_t curve = 0;  // 0 to 5
  float x = 0;
  float y = 0;
};

// The block of `tables` (1536 floats) and `count` points (at most 65535
// kept; none when `points` is null); empty without tables.
std::vector<std::uint8_t> hsl_curves_params_from_tables(const float* tables, const HSLCurvePoint* points,
                                                        std::size_t count);

}  // namespace photodoc::pixel_ops

namespace photodoc {

// Takes the block held in memory: the 1536 floats into `tables` and, when
// `points` is given, the whole points the block holds up to its count. A
// point whose curve index is above 5 or whose x or y is not finite is
// dropped (no curve can place it). False, nothing changed, for a null
// pointer, fewer than 6156 bytes, or a header other than "HSLC" 1, 6, 256.
bool read_hsl_curves_file(const std::uint8_t* bytes, std::size_t length, float* tables,
                          std::vector<pixel_ops::HSLCurvePoint>* points);

}  // namespace photodoc

#pragma once

// Channel arithmetic of Calculations and Apply Image: pure kernels over flat
// runs of channel values (8-bit 0…255 or 16-bit 0…65535), with no knowledge
// of documents, layers or History. Source 1 is the first source (in Apply
// Image the target's current values), Source 2 the second. Results land in
// caller-supplied vectors, which are replaced; failures are English
// sentences beginning "Calculate: " or "Apply Image: ".
//
// Blending operations, by number: 0 Blend, 1 Add, 2 Subtract, 3 Multiply,
// 4 Lighter, 5 Darker, 6 Difference, 7 Screen, 8 Overlay, 9 Soft Light,
// 10 Hard Light, 11 Color Dodge, 12 Color Burn, 13 Linear Burn, 14 Linear
// Light, 15 Vivid Light, 16 Pin Light, 17 Hard Mix, 18 Exclusion, 19 Divide.
// Any other number leaves Source 1 unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace photodoc {

// The highest blending operation number.
inline constexpr int kCalculationsLastOp = 19;

// percent 1…99 for Blend; scale 1000…2000 (thousandths) and offset
// −255…255 (8-bit levels) for Add and Subtract. `out` becomes Source 1
// combined with Source 2. A missing source or an empty run leaves `out` as
// it was; a bad percent, scale or offset empties it.
bool calculations_binary(int op, const std::uint8_t* s1, const std::uint8_t* s2, std::size_t count, int scale,
                         int offset, int percent, std::vector<std::uint8_t>& out, std::string* error = nullptr);
bool calculations_binary16(int op, const std::uint16_t* s1, const std::uint16_t* s2, std::size_t count, int scale,
                           int offset, int percent, std::vector<std::uint16_t>& out, std::string* error = nullptr);

// Source 1 where the mask is white, Source 2 where it is black.
bool calculations_composite(const std::uint8_t* s1, const std::uint8_t* mask, const std::uint8_t* s2,
                            std::size_t count, std::vector<std::uint8_t>& out, std::string* error = nullptr);
bool calculations_composite16(const std::uint16_t* s1, const std::uint16_t* mask, const std::uint16_t* s2,
                              std::size_t count, std::vector<std::uint16_t>& out, std::string* error = nullptr);

// A copy of the source, inverted when asked.
bool calculations_duplicate(const std::uint8_t* s, std::size_t count, bool invert, std::vector<std::uint8_t>& out,
                            std::string* error = nullptr);
bool calculations_duplicate16(const std::uint16_t* s, std::size_t count, bool invert,
                              std::vector<std::uint16_t>& out, std::string* error = nullptr);

// `count` copies of `level` (0…255; × 257 in 16 bits).
bool calculations_constant(std::size_t count, int level, std::vector<std::uint8_t>& out,
                           std::string* error = nullptr);
bool calculations_constant16(std::size_t count, int level, std::vector<std::uint16_t>& out,
                             std::string* error = nullptr);

// Blends `count` target values in place: the source (inverted when asked,
// never touching the caller's copy) through operation `op` (−1: the source
// itself) with the target as Source 1, then mixed into the target by
// opacity (1…100 %) and the optional coverage mask. On failure the target is
// untouched.
bool apply_image_planes(int op, const std::uint8_t* source, bool invert, std::uint8_t* target, std::size_t count,
                        int scale, int offset, int percent, int opacity, const std::uint8_t* mask,
                        std::string* error = nullptr);
// The same on 16-bit planes; the mask stays one coverage byte per value.
bool apply_image_planes16(int op, const std::uint16_t* source, bool invert, std::uint16_t* target,
                          std::size_t count, int scale, int offset, int percent, int opacity,
                          const std::uint8_t* mask, std::string* error = nullptr);

// Building blocks: the 8-bit Blend in place, and the float rule of ops 8…19
// on a, b in 0…1 (false for any other op).
void calculations_blend(std::uint8_t* s1_and_out, const std::uint8_t* s2, std::size_t count, int percent);
bool calculations_float_op(int op, float& d, float a, float b);

}  // namespace photodoc

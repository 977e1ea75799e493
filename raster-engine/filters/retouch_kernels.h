#pragma once

// The retouching kernels on 8-bit planes: Skin Smoothing (two self-guided
// filters, part of the fine detail given back), Red Eye (strongly red
// pixels neutralised and darkened) and the high plane of Frequency
// Separation. Rows run in bands on the kernel pool; `threads` 1 keeps a
// call on the calling thread. Percentages are clamped; one that is not a
// number reads as 0.

#include <cstdint>
#include <string>

namespace photodoc::fast {

// Pixels of context Skin Smoothing reads around its rect: 2 r + 2 with r
// the radius limited to 1..100.
std::int32_t skin_smooth_margin(std::int32_t radius);

bool skin_smooth_u8(const std::uint8_t* src, std::int64_t src_stride, std::uint8_t* dst, std::int64_t dst_stride,
                    std::int32_t width, std::int32_t height, std::int32_t radius, double amount, double detail,
                    std::int32_t threads, std::string* error);

// `src` and `dst` point at three planes (R, G, B) with their byte strides.
bool red_eye_rgb(const std::uint8_t* const* src, const std::int64_t* src_strides, std::uint8_t* const* dst,
                 const std::int64_t* dst_strides, std::int32_t width, std::int32_t rows, double pupil_size,
                 double darken, std::int32_t threads, std::string* error);

// high = (orig - low + 255) / 2, floored: the signed detail halved and
// centred on mid-grey. Null planes or an empty size write nothing.
void frequency_split(const std::uint8_t* orig, std::int64_t orig_step, const std::uint8_t* low, std::int64_t low_step,
                     std::uint8_t* high, std::int64_t high_step, std::int32_t width, std::int32_t rows);

// The same at 16 bits: (orig - low + 65535) / 2, floored.
void frequency_split16(const std::uint16_t* orig, std::int64_t orig_step, const std::uint16_t* low,
                       std::int64_t low_step, std::uint16_t* high, std::int64_t high_step, std::int32_t width,
                       std::int32_t rows);

}  // namespace photodoc::fast

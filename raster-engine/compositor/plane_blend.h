#pragma once

// Blending a solid colour into one to three channel planes in one of six blend
// modes, under an optional coverage mask and an opacity (fills and painting);
// the same formulas one sample or one pixel at a time.

#include <cstdint>
#include <string>
#include <string_view>

namespace photodoc::blend {

enum Mode : std::int32_t {
  Normal = 0,
  Darken = 1,
  Lighten = 2,
  Multiply = 3,
  Screen = 4,
  Color = 5,
};

// The target of a fill: rows 0…height−1 and columns 0…width−1 of `count`
// planes. Strides count samples, not bytes; depth 16 means 16-bit samples,
// anything else 8-bit.
struct PlanesRect {
  void* planes[3] = {nullptr, nullptr, nullptr};
  std::int64_t strides[3] = {0, 0, 0};
  std::int32_t count = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t depth = 8;
};

// A back end for non-Normal modes: replaces every sample of the band copy by
// blend(backdrop, colour), without opacity or mask; false refuses (optionally
// with a message). Called from several worker threads at once.
using Hook = bool (*)(Mode mode, const PlanesRect& band, const std::uint32_t* colour,
                      std::string* message);

// "Normal" for 0 and any value outside 1…5.
std::string_view mode_name(Mode mode);
bool is_separable(Mode mode);

// Per-channel formulas; Color and unknown modes return the source.
std::uint8_t blend_u8(Mode mode, std::uint8_t backdrop, std::uint8_t source);
std::uint16_t blend_u16(Mode mode, std::uint16_t backdrop, std::uint16_t source);

// The Color formula on one RGB pixel; `out` may not alias the inputs.
void color_u8(const std::uint8_t backdrop[3], const std::uint8_t source[3], std::uint8_t out[3]);
void color_u16(const std::uint16_t backdrop[3], const std::uint16_t source[3],
               std::uint16_t out[3]);

// Blends `colour` (one value a plane, in the sample range) into every plane
// under the mask (one byte a pixel with its own stride, null for none) and the
// opacity, in row bands on the worker pool.
bool fill_rect(Mode mode, const PlanesRect& planes, const std::uint32_t* colour,
               const std::uint8_t* mask, std::int64_t mask_stride, std::uint8_t opacity,
               std::string* err = nullptr);

void set_hook(Hook hook);
Hook hook();

// "none" before the first fill, then "direct", "skia" or "portable": the road
// the last fill took. Diagnostic only.
std::string_view last_backend();

}  // namespace photodoc::blend

#pragma once

// Small scope pictures of a reduced composite made without the scope
// renderer: a waveform (red, green and blue traces overlaid), an RGB parade
// (side by side) and a vectorscope of full-range Cb against Cr. Input is
// straight RGBA, rows top to bottom; a pixel of alpha 0 is skipped. Pure
// functions, safe on any thread.

#include <cstdint>
#include <optional>
#include <vector>

namespace brenlow {

// Opaque RGBA pixels (alpha 255, so premultiplied equals straight).
struct ScopeImage {
  std::vector<std::uint8_t> rgba;
  std::int64_t width = 0, height = 0;
};

// `width` (3 × `width` with parade) by 256; none for a size below 1 or too
// few bytes.
std::optional<ScopeImage> scopeWaveformImage(const std::vector<std::uint8_t>& rgba, std::int64_t width,
                                             std::int64_t height, bool parade);
// 256 × 256; none for a size below 1 or too few bytes.
std::optional<ScopeImage> scopeVectorscopeImage(const std::vector<std::uint8_t>& rgba, std::int64_t width,
                                                std::int64_t height);
// The bytes as an image when they are exactly width × height × 4.
std::optional<ScopeImage> scopeRGBAImage(std::vector<std::uint8_t> bytes, std::int64_t width, std::int64_t height);

// The intensity of an accumulated value with a gain: 0…255.
std::uint8_t scopeIntensity(float value, float gain);

}  // namespace brenlow

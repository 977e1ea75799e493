#pragma once

// Auto White Balance's estimate: the median chroma of a picture's
// mid-tones (outliers far from it rejected) and the Global colour wheel's
// position and luminance offset that move it to neutral; and the Color
// Wheels parameter vector the command applies.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace brenlow {

struct WexoWhiteBalanceCorrection {
  double x = 0, y = 0, luma = 0;
};

// `rgba`: straight RGBA, `width` × `height`. None with fewer than 64
// mid-tone pixels or when the picture is neutral already.
std::optional<WexoWhiteBalanceCorrection> autoWhiteBalanceEstimate(const std::vector<std::uint8_t>& rgba,
                                                                   std::int64_t width, std::int64_t height);

// The 29 Color Wheels numbers of a correction: the Global wheel at x, y
// (each within −1…1) with its luminance offset (within −2…2), the rest
// neutral.
std::array<double, 29> autoWhiteBalanceWheels(const WexoWhiteBalanceCorrection& correction);

}  // namespace brenlow

#pragma once

// Blur and morphology over premultiplied 8-bit pixels, shared by the SVG
// filter primitives and the raster layer styles. Every channel is treated
// alike, so any channel order works (Cairo's native ARGB32, RGBA, a lone
// alpha plane) as long as colour stays premultiplied: the kernels keep every
// colour channel at or below alpha. Work runs in row bands (and column
// chunks) on platform::parallel_for; the calls return when it is done.
// Views are borrowed; the kernels write in place.

#include <cstddef>
#include <cstdint>
#include <string>

namespace svgscene::filters {

// `width` × `height` pixels of 4 bytes (Argb32View) or 1 byte (A8View);
// `stride` is the distance in bytes from one row to the next.
struct Argb32View {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
};

struct A8View {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
};

// Standard deviations above this act as this, in pixels.
inline constexpr double kMaxBlurSigma = 1000.0;

// Gaussian blur with standard deviations in pixels along x and y; pixels
// beyond the view count as transparent, and what the blur would spread
// beyond it is dropped. Per axis, σ below 2 convolves with the sampled
// Gaussian (radius ⌈3σ⌉); from 2 up it runs three box blurs of width
// d = ⌊3√(2π)/4·σ + 0.5⌋ (for even d two of width d shifted half a pixel
// either way and one of width d + 1). σ ≤ 0 or NaN leaves that axis alone.
// False with a sentence only for a malformed view.
bool gaussian_blur(const Argb32View& image, double sigma_x, double sigma_y, std::string* error = nullptr);
bool gaussian_blur(const A8View& image, double sigma_x, double sigma_y, std::string* error = nullptr);

enum class MorphologyOperator { erode, dilate };

// Every channel becomes the minimum (erode) or maximum (dilate) over the
// (2 radius_x + 1) × (2 radius_y + 1) window around it; the window is cut to
// the view, so pixels beyond it are ignored. Radii below 1 leave that axis
// alone. False with a sentence only for a malformed view.
bool morphology(const Argb32View& image, int radius_x, int radius_y, MorphologyOperator op,
                std::string* error = nullptr);
bool morphology(const A8View& image, int radius_x, int radius_y, MorphologyOperator op,
                std::string* error = nullptr);

}  // namespace svgscene::filters

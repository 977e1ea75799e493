#pragma once

// RGB to and from HSL and HSV, in single precision, for the colour functions
// of the adjustments and their displays. Channels are nominally 0..1. Hue is
// in turns, 0 <= H < 1 (red 0, yellow 1/6, green 1/3, cyan 1/2, blue 2/3,
// magenta 5/6); a hue of any size is read by its fractional part on the way
// back. Grey has hue 0 and saturation 0.

#include <cstddef>

namespace photodoc::fast {

// Runs of n pixels; input and output runs must not overlap.
void rgb_to_hsl(const float* red, const float* green, const float* blue, float* hue, float* saturation,
                float* lightness, std::size_t n);
void hsl_to_rgb(const float* hue, const float* saturation, const float* lightness, float* red, float* green,
                float* blue, std::size_t n);

void rgb_to_hsl_pixel(float* hue, float* saturation, float* lightness, float red, float green, float blue);
void hsl_to_rgb_pixel(float* red, float* green, float* blue, float hue, float saturation, float lightness);
void rgb_to_hsv_pixel(float* hue, float* saturation, float* value, float red, float green, float blue);
void hsv_to_rgb_pixel(float* red, float* green, float* blue, float hue, float saturation, float value);

}  // namespace photodoc::fast

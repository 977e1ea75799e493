#pragma once

// Small pictures in and out of the develop for the tests.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "raw/raw_engine.h"

namespace rawtest {

using namespace korvi::raw;

// A w x h picture of linear RGB floats (alpha 1), rows top down.
HeskImageRef float_image(int w, int h, const std::vector<float>& rgb);
// One pixel repeated over a w x h picture.
HeskImageRef flat_image(int w, int h, float r, float g, float b);
// A smooth gradient with fine detail over w x h, values up to `peak`.
HeskImageRef test_pattern(int w, int h, float peak = 1.6f);

struct Developed {
  int width = 0, height = 0;
  std::vector<std::uint16_t> halves;
  float at(int x, int y, int c) const;
};
Developed develop(const HeskImageRef& image, const HeskAdjustValues& values, bool preserve_highlights = false);
// The develop of one pixel value.
std::vector<float> develop_pixel(float r, float g, float b, const HeskAdjustValues& values,
                                 bool preserve_highlights = false);

// The uniforms a default binding writes, as the shader holds them.
HeskShaderRef bound_shader(const HeskAdjustValues& values, bool output_linear = false,
                           bool preserve_highlights = false, bool has_mask = false, float edr = 1.0f);

// The plain sRGB encode of a linear value, in double precision.
double srgb_encode(double linear);
double srgb_decode(double encoded);

}  // namespace rawtest

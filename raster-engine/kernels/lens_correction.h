#pragma once

// Optical corrections: a lens model (radial and decentring distortion,
// perspective, rotation, scale, per-plane magnification against colour
// fringes, radial brightness) resampled through remap_u8, and the removal of
// purple and green fringes along high-contrast edges of an RGB image.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

struct LensModel {
  float k1 = 0, k2 = 0, k3 = 0;  // radial, over half the diagonal
  float p1 = 0, p2 = 0;          // decentring
  float perspective_h = 0, perspective_v = 0;
  float angle = 0;  // radians
  float scale = 1;
  float aspect = 1;    // horizontal stretch
  float ca_scale = 1;  // magnification of this colour plane
  float vignette_amount = 0;
  float vignette_power = 2.75f;
  std::uint8_t no_channel = 0;  // the plane is no colour plane
  std::int32_t edge = 1;        // 0 Transparent, 1 Edge Extension, 2 Foreground Color
  std::int32_t sampling = 1;    // RemapSampling: 1 bilinear, 2 bicubic
  std::uint8_t background = 255;
};

struct DefringeOptions {
  std::int32_t purple_amount = 50;
  float purple_hue = 285;
  std::int32_t green_amount = 50;
  float green_hue = 120;
  float hue_width = 45;
  std::int32_t radius = 10;
};

// The source position of the output position (x, y) on a width x height plane.
void lens_source_point(const LensModel& model, int width, int height, float x, float y, float* sx, float* sy);
float lens_vignette_gain(const LensModel& model, int width, int height, float x, float y);
bool lens_correct_u8(const View8& source, const View8& destination, const IRect& rect, const LensModel& model,
                     std::string* error);

// source and destination: three views each, R, G, B.
bool defringe_rgb(const View8* source, const View8* destination, int count, const IRect& rect,
                  const DefringeOptions& options, std::string* error);

}  // namespace photodoc::fast

#pragma once

// Blurs whose strength varies over the plane: Radial Blur averages along a
// circle (Spin) or a ray (Zoom) around a centre; the field blur gives every
// pixel its own Gaussian sigma from a focus band (Tilt-Shift) or ellipse
// (Iris Blur), served by a cascade of pre-blurred, halved levels.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

struct RadialBlurOptions {
  std::uint8_t zoom = 0;     // 1 Zoom, 0 Spin
  std::uint8_t quality = 1;  // 0 Draft, 1 Good, 2 Best
  double amount = 10;        // percent
  double center_x = 0, center_y = 0;  // plane pixels
};

struct SigmaField {
  std::uint8_t iris = 0;  // 1 ellipse around the centre, 0 band through it
  double center_x = 0, center_y = 0;
  double angle = 0;       // degrees
  double blur = 0;        // largest sigma, pixels (0..500)
  double band = 0;        // sharp half-width, pixels (band)
  double feather = 0;     // transition width, pixels (band)
  double distortion = 0;  // -1..1 (band)
  double radius_x = 0, radius_y = 0;  // half-axes, pixels (iris)
  double power = 2;       // norm exponent of the ellipse
  double inner = 1;       // fraction of the ellipse that stays sharp
};

// "invalid plane view", or name + ": the filter rect is not inside the
// source plane" / ": the destination plane is smaller than the filter rect".
bool check_views_named(const View8& source, const View8& destination, const IRect& rect, const char* name,
                       std::string* error);

double radial_blur_strength(const RadialBlurOptions& options);
double max_corner_distance(const RadialBlurOptions& options, int width, int height);
// Half the number of samples per pixel; 0 when nothing blurs.
int radial_blur_steps(const RadialBlurOptions& options, int width, int height);
bool radial_blur_u8(const View8& source, const View8& destination, const IRect& rect, const RadialBlurOptions& options,
                    std::string* error);

double field_sigma(const SigmaField& field, double x, double y);
// How far the blur reads beyond a pixel.
int field_blur_reach(const SigmaField& field);
bool field_blur_u8(const View8& source, const View8& destination, const IRect& rect, const SigmaField& field,
                   std::string* error);

}  // namespace photodoc::fast

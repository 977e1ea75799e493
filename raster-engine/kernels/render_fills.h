#pragma once

// The Render group's single-plane kernels: octave-noise clouds (Clouds,
// Difference Clouds, Plasma), the radial Vignette falloff and Bloom's blurred
// bright pass. Each checks its views with its own sentences, then runs its
// band body; sources are absolute, destinations rect-relative.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"
#include "raster-engine/kernels/noise_basis.h"

namespace photodoc::fast {

struct CloudsOptions {
  std::int32_t basis = 1;  // NoiseOptions::kind
  double scale = 200;      // feature size, pixels
  std::int32_t octaves = 6;
  double roughness = 50;  // percent gain per octave
  double contrast = 0;    // 0..100
  bool turbulence = false;
  float seed = 1;
  double offset_x = 0, offset_y = 0;
  std::int32_t spectrum = 0;  // colour by hue instead of the lo..hi ramp
  std::int32_t plane = 0;     // selects the hue phase
  std::uint8_t lo = 0, hi = 255;
  bool difference = false;  // |source - clouds|
};

struct VignetteOptions {
  double amount = 40;     // -100..100; negative brightens
  double midpoint = 50;   // 0..100
  double roundness = 0;   // -100 elliptical .. 100 circular
  double feather = 50;    // 0..100
};

struct BloomOptions {
  double threshold = 200;  // 0..255
  double radius = 25;      // pixels
  double intensity = 100;  // percent 0..300
  std::int32_t add = 0;    // 1 adds the glow, 0 screens it
};

// The views of the Render kernels, in their own words: name + ": empty
// rect", ": the rect is not inside the source plane" or ": the destination
// is smaller than the rect".
bool check_named_views(const char* name, const View8& source, const View8& destination, const IRect& rect,
                       std::string* error);
// Bilinear with pixel n at coordinate n; rows clamp, columns clamp or (wrap
// 1) repeat; 0 for an unusable view. Not rounded.
float sample_bilinear(const View8& source, int wrap, float x, float y);

NoiseOptions noise_options_from_clouds(const CloudsOptions& options);
// The tone 0..1 of pixel (x, y) before the ramp.
float clouds_value(int x, int y, const CloudsOptions& options);
bool clouds_u8(const View8& source, const View8& destination, const IRect& rect, const CloudsOptions& options,
               std::string* error);

// The factor of pixel (x, y) on a width x height plane: at most 1 when the
// amount darkens, at most 50 when it brightens.
double vignette_factor(int x, int y, int width, int height, const VignetteOptions& options);
bool vignette_u8(const View8& source, const View8& destination, const IRect& rect, const VignetteOptions& options,
                 std::string* error);

bool bloom_u8(const View8& source, const View8& destination, const IRect& rect, const BloomOptions& options,
              std::string* error);

}  // namespace photodoc::fast

#pragma once

// Lens Flare: the synthetic flare of a chosen lens added to one plane: core
// and glow, a halo ring, star streaks, ghosts along the line from the flare
// through the plane's centre and, for the movie lens, an anamorphic
// horizontal streak. The plane index tints the halo and the ghosts.

#include <array>
#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

struct LensFlareOptions {
  double brightness = 100;  // percent 0..300
  std::int32_t lens = 2;    // 0 50–300mm Zoom, 1 35mm Prime, 2 105mm Prime, 3 Movie Prime
  double center_x = 50, center_y = 50;  // percent of the plane
  std::int32_t ghosts = 6;
  double halo = 100;  // percent 0..200
  std::int32_t streaks = 6;
  std::int32_t plane = 0;
};

// core, halo radius, halo width, halo strength, ghost strength, streak
// strength, anamorphic; sizes are fractions of the half-diagonal.
using LensProfile = std::array<float, 7>;
LensProfile lens_flare_profile(int lens);

struct LensFlareModel {
  bool off = true;
  float gain = 0;
  float cx = 0, cy = 0;  // flare centre
  float ax = 0, ay = 0;  // from the flare centre to the plane's centre
  float R = 1;           // half-diagonal
  LensProfile profile{};
  float halo = 0;
  std::int32_t ghosts = 0;
  std::int32_t streaks = 0;
  std::int32_t plane = 0;
};

LensFlareModel make_lens_flare(const LensFlareOptions& options, int width, int height);
// The light the flare adds at (x, y); 0 when the model is off.
float lens_flare_value(const LensFlareModel& model, float x, float y);
// The value at the centre of pixel (column, row) of a width x height plane.
float lens_flare_at(int column, int row, int width, int height, const LensFlareOptions& options);

bool lens_flare_u8(const View8& source, const View8& destination, const IRect& rect, const LensFlareOptions& options,
                   std::string* error);

}  // namespace photodoc::fast

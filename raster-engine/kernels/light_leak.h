#pragma once

// Light Leak: a tinted gradient from one edge screened onto one plane, with
// an optional noise texture breaking the light up. The plane index picks the
// tint's component.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"
#include "raster-engine/kernels/noise_basis.h"

namespace photodoc::fast {

struct LightLeakOptions {
  double amount = 60;       // percent
  std::int32_t preset = 0;  // 0 Warm Edge, 1 Sunset, 2 Golden Hour, 3 Magenta Streak, 4 Cool Window
  double angle = 45;        // degrees; the light comes from that direction, rows growing downwards
  double position = 0;      // percent
  double softness = 50;     // percent
  double texture = 20;      // percent
  float seed = 1;           // 1..65535
  std::int32_t plane = 0;
};

// The preset's tint on one plane (0 red, 1 green, 2 blue; other planes red).
float light_leak_tint(int preset, int plane);

struct LightLeakModel {
  bool off = true;
  float strength = 0;
  float c = 1, s = 0;  // direction of the gradient
  float half_width = 0, half_height = 0;
  float extent = 1;
  float start = 0;
  float ramp = 1;
  float texture = 0;
  NoiseOptions noise;
  float tint = 0;
};

LightLeakModel make_light_leak(const LightLeakOptions& options, int width, int height);
// The leak's coverage 0..1 at (x, y).
float light_leak_mask(const LightLeakModel& model, float x, float y);
// The mask at the centre of pixel (column, row) of a width x height plane.
float light_leak_mask_at(int column, int row, int width, int height, const LightLeakOptions& options);

bool light_leak_u8(const View8& source, const View8& destination, const IRect& rect, const LightLeakOptions& options,
                   std::string* error);

}  // namespace photodoc::fast

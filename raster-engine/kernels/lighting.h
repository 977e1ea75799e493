#pragma once

// Lighting Effects: one plane lit by up to 16 spot, point or infinite lights,
// optionally over a relief taken from a second plane, with a Blinn specular
// term, a material control that moves the highlight between the light's
// colour and the surface's, an exposure gain and a coloured ambient term.

#include <array>
#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

enum class LightKind : std::int32_t { spot = 0, point = 1, infinite = 2 };

struct Light {
  std::int32_t kind = 0;  // LightKind
  float x = 0, y = 0;     // pixels of the plane (column, row)
  float z = 1;            // pixels above the plane, at least 1
  // Spot and point: from the light towards its target; infinite: from the
  // plane towards the light.
  float dir_x = 0, dir_y = 0, dir_z = 1;
  float cos_cone = 0.70710677f;     // outer edge of a spot
  float cos_hotspot = 0.8660254f;   // never below cos_cone
  float intensity = 1;              // -1..1; negative lights darken
  float r = 255, g = 255, b = 255;  // 0..255
};

struct LightingOptions {
  std::int32_t light_count = 0;  // valid entries of lights, 0..16
  std::array<Light, 16> lights{};
  float height = 0;    // relief height; negative when white is low; 0 is flat
  float exponent = 1;  // specular exponent 2^(8 gloss)
  float gloss = 0;     // 0..1
  float material = 0;  // 0 plastic .. 1 metallic
  float exposure = 1;  // gain
  float ambience = 0;  // 0..1
  std::array<float, 3> ambient_color{255, 255, 255};
  std::int32_t plane = 0;  // 0 red, 1 green, 2 blue, 3 and above luminance
  bool per_plane_color = false;  // false: every colour counts by its luminance
};

// The light of the user's percentages and angles over a ref_width x
// ref_height frame (positions in percent of it, height in percent of its
// half-diagonal, cone and hotspot in degrees and percent, intensity in
// percent); colour 0xRRGGBB.
Light make_light(int kind, std::uint32_t color, float x, float y, float height, float target_x, float target_y,
                 float cone, float hotspot, float intensity, float ref_width, float ref_height);
// The colour component this plane receives.
float plane_component(int plane, bool per_plane_color, float r, float g, float b);

struct Normal {
  float x = 0, y = 0, z = 1;
};
// The surface normal at (column, row) of a relief `height` high.
Normal bump_normal(const View8& height_map, int column, int row, float height);

// height_map may be empty (no relief); src is read at absolute coordinates.
bool lighting_u8(const View8& height_map, const View8& source, const View8& destination, const IRect& rect,
                 const LightingOptions& options, std::string* error);

}  // namespace photodoc::fast

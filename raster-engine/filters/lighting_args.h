#pragma once

// Lighting Effects' argument reader, its 17 built-in presets and its table
// handler. The preview and the kernel read the lights through the same
// reader so they agree.

#include <cstdint>
#include <string>

#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/kernels/lighting.h"

namespace photodoc::filters {

struct LightingPresetLight {
  std::int32_t kind;  // fast::LightKind
  // x, y, height, target x, target y (percent), cone (degrees), hotspot and
  // intensity (percent): the units of the dialog's arguments.
  float x, y, height, target_x, target_y, cone, hotspot, intensity;
  std::uint32_t color;  // 0xRRGGBB
};

struct LightingPreset {
  const char* name;
  std::int32_t light_count;
  LightingPresetLight lights[6];
};

int lighting_preset_count();
// The preset's name for index 0..16, the empty text beyond.
std::string lighting_preset_name(int index);
// The preset row of index 0..16; null beyond.
const LightingPreset* lighting_preset(int index);

// The lights of the arguments or of the chosen preset, percentages taken of
// a ref_width x ref_height frame (below 2 counts as 1); foreground and
// background are 0xRRGGBB for the colour choices. Never fails.
fast::LightingOptions lighting_effects_args(const FilterSpec& spec, const FilterArgs& args, int ref_width,
                                            int ref_height, std::uint32_t foreground, std::uint32_t background);

// The "texture" choice 0..5: None, Red, Green, Blue, Transparency, Layer Mask.
int filter_arg_texture(const FilterSpec& spec, const FilterArgs& args);

}  // namespace photodoc::filters

namespace photodoc::fast {

// Flat (no texture plane), every colour by its luminance.
bool lighting_effects_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                               const filters::FilterSpec&, std::string*);

}  // namespace photodoc::fast

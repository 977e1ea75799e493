#pragma once

// The raster brush tools and the dab tools' blend sub-modes.

#include <cstdint>
#include <string_view>

#include "raster-engine/document/blend_mode.h"

namespace photodoc {

enum class PaintTool : std::uint8_t {
  pencil = 0,
  paintbrush = 1,
  airbrush = 2,
  eraser = 3,
  blur = 4,
  sharpen = 5,
  smudge = 6,
  clone_stamp = 7,
  dodge = 8,
  burn = 9,
  sponge = 10,
  healing_brush = 11,
  spot_healing = 12,
};

// The sixteen modes a dab blends in, as their layer blend codes, so that a
// dab blends through the layer compositor's own formulas. Color is shown as
// Color Only, Darken and Lighten as Darken / Lighten Only.
enum class BrushPaintMode : std::uint8_t {
  normal = kBlendNormal,
  multiply = kBlendMultiply,
  screen = kBlendScreen,
  overlay = kBlendOverlay,
  darken = kBlendDarken,
  lighten = kBlendLighten,
  color_dodge = kBlendColorDodge,
  color_burn = kBlendColorBurn,
  hard_light = kBlendHardLight,
  soft_light = kBlendSoftLight,
  difference = kBlendDifference,
  exclusion = kBlendExclusion,
  hue = kBlendHue,
  saturation = kBlendSaturation,
  color = kBlendColor,
  luminosity = kBlendLuminosity,
};

// Whether a layer blend code is one of the sixteen above.
bool is_brush_paint_mode(std::uint8_t code);
// Hue, Saturation, Color and Luminosity mix the three colour channels of a
// pixel, so they need RGB planes.
bool brush_mode_needs_rgb(BrushPaintMode mode);

// The History label and the tool's name in messages; "Paint" past the table.
std::string_view paint_tool_name(PaintTool tool);

}  // namespace photodoc

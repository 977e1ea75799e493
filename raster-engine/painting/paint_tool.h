#pragma once

// The raster brush tools and the dab tools' blend sub-modes.

#include <cstdint>
#include <string_view>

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

// Shown as Color Only and Darken / Lighten Only.
enum class BrushPaintMode : std::uint8_t { normal = 0, color = 1, darken = 2, lighten = 3 };

// The History label and the tool's name in messages; "Paint" past the table.
std::string_view paint_tool_name(PaintTool tool);

}  // namespace photodoc

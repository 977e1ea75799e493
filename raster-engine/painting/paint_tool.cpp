/*
 * Gives each brush tool its display name and tells which layer blend codes a dab may use and which
 * of those need RGB planes.
 */
#include "raster-engine/painting/paint_tool.h"

namespace photodoc {

std::string_view paint_tool_name(PaintTool tool) {
  // Indexed by the enum's numeric value, so entries must stay in PaintTool order.
  static constexpr std::string_view kNames[] = {
      "Pencil",     "Paintbrush",  "Airbrush",   "Eraser",      "Blur Tool",     "Sharpen Tool", "Smudge Tool",
      "Clone Stamp", "Dodge Tool", "Burn Tool", "Sponge Tool", "Healing Brush", "Spot Healing",
  };
  const auto i = static_cast<std::size_t>(tool);
  return i < std::size(kNames) ? kNames[i] : std::string_view("Paint");
}

bool is_brush_paint_mode(std::uint8_t code) { return code <= kBlendLuminosity && code != kBlendDissolve; }

bool brush_mode_needs_rgb(BrushPaintMode mode) {
  return mode == BrushPaintMode::hue || mode == BrushPaintMode::saturation || mode == BrushPaintMode::color ||
         mode == BrushPaintMode::luminosity;
}

}  // namespace photodoc

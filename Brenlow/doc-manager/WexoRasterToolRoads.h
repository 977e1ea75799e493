#pragma once

// What a document window gives its canvas's raster tools: the toolbox
// colours, the eyedropper's pick, the bracket keys' brush steps, the beep,
// and the Errors window for a refused tool command. Main thread only; the
// hooks hold the window's controller weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace skiabridge {
struct CanvasRasterSinks;
}

namespace brenlow {

class WexoWindowSession;

// "#rrggbb" of the low 24 bits.
std::string tool_colour_text(std::uint32_t rgb);
// A bracket key's brush diameter (to the nearest whole, 1 to 999) and/or
// hardness (0 to 100) into the tool options, each logged; true when one was
// applied. No window is needed.
bool applyBrushStep(std::optional<double> diameter, std::optional<double> hardness);

void install_raster_tool_roads(const std::weak_ptr<WexoWindowSession>& manager, skiabridge::CanvasRasterSinks& canvas);

}  // namespace brenlow

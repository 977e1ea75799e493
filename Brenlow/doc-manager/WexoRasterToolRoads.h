#pragma once

// What a document window gives its canvas's raster tools: the toolbox
// colours, the beep, and the Errors window for a refused tool command.
// Main thread only; the hooks hold the window's controller weakly.

#include <memory>

namespace skiabridge {
class WexoSkiaView;
}

namespace brenlow {

class WexoDocManager;

void install_raster_tool_roads(const std::weak_ptr<WexoDocManager>& manager, skiabridge::WexoSkiaView& canvas);

}  // namespace brenlow

#pragma once

// What a vector window does with what its canvas's tools made: shapes,
// polygons, stars and measurements reach the engine and the Info palette,
// tool requests and the tool letters typed on the canvas choose the
// window's tool, and committed moves become the record Transform Again
// repeats. Each handler holds the controller weakly and does nothing once
// it is gone or while the window shows a raster document.

#include <memory>
#include <optional>
#include <string_view>

#include "Brenlow/models/tools/wexo_tool.h"

namespace skiabridge {
class WexoSkiaView;
}

namespace brenlow {

class WexoDocManager;

void install_vector_drawing_callbacks(const std::weak_ptr<WexoDocManager>& manager, skiabridge::WexoSkiaView& canvas);

// The vector tool a typed letter picks; none for other text.
std::optional<wexo_tool> vector_tool_for_key(std::string_view text);

}  // namespace brenlow

#pragma once

// What a vector window does with what its canvas's tools made: shapes,
// polygons, stars and measurements reach the engine and the Info palette,
// tool requests choose the window's tool, committed moves become the record
// Transform Again repeats, and the canvas's keys (nudges, moved copies,
// turns, arranging, deleting, paint keys) run the engine's commands, one
// undo step each. Each handler holds the controller weakly and does nothing once
// it is gone or while the window shows a raster document.

#include <memory>

namespace skiabridge {
class WexoSkiaView;
}

namespace brenlow {

class WexoDocManager;

void install_vector_drawing_callbacks(const std::weak_ptr<WexoDocManager>& manager, skiabridge::WexoSkiaView& canvas);

}  // namespace brenlow

#pragma once

// What a vector window does with what its canvas's tools made: shapes,
// polygons, stars and measurements reach the engine and the Info palette,
// tool requests choose the window's tool, committed moves become the record
// Transform Again repeats, and the canvas's keys (nudges, moved copies,
// turns, arranging, deleting, paint keys) run the engine's commands, one
// undo step each. The canvas's editor actions that stand for window rows
// (Outline, Rulers) run those rows; an Alt-click with a shape tool opens the
// shape size dialog; text-metric keys step the edited text; the pointer over
// a raster document and the live metrics of a drag reach the Info panel's
// model. Each handler holds the controller weakly and does nothing once it is
// gone, and the engine's commands do nothing while the window shows a raster
// document.

#include <memory>

namespace skiabridge {
struct CanvasSinks;
}

namespace brenlow {

class WexoWindowSession;
class WexoSkiaEngine;

void install_vector_drawing_callbacks(const std::weak_ptr<WexoWindowSession>& manager, skiabridge::CanvasSinks& canvas);

// What the engine asks of the window's canvas and rulers: repaints after a
// preview, the selection it chose, the brush rings, the rulers shown or
// hidden. Each does nothing once the controller or its canvas is gone.
void install_engine_canvas_closures(const std::weak_ptr<WexoWindowSession>& manager, WexoSkiaEngine& engine);

}  // namespace brenlow

/*
 * Pointer samples go through one shared conversion and leave as calls on the owner for the
 * readout, the pencil segment or the cursor. Drag and hover therefore judge inside and outside
 * alike. Between drag samples only stroke_ is remembered, so dragEnded must run before the next
 * drag, or its first segment would join on to the old stroke.
 */
#include "Brenlow/models/dialogs/WexoArbitraryMapEditor.h"

#include <algorithm>

#include "Brenlow/models/adjustments/arbitrary_map_operations.h"

namespace brenlow {

// A 214 × 300 view gives 214 − 14 = 200; a 10 × 10 view gives −4, which is raised to 1 so the side
// stays positive.
double WexoArbitraryMapEditor::squareSide(double width, double height) {
  return std::max(std::min(width, height) - 2 * kInset, 1.0);
}

ArbitraryMapCanvasPoint WexoArbitraryMapEditor::canvasPoint(double x, double y, double width, double height) {
  return arbitraryMapCanvasPoint(x - kInset, y - kInset, squareSide(width, height));
}

void WexoArbitraryMapEditor::dragChanged(double x, double y, double width, double height, bool shiftHeld) {
  const ArbitraryMapCanvasPoint c = canvasPoint(x, y, width, height);
  const ArbitraryMapReadout readout = arbitraryMapReadout(c);
  if (owner_.updateLevels) owner_.updateLevels(readout.point);
  // Forgetting the stroke makes a drag that comes back in begin afresh, instead of drawing a line
  // across the gap.
  if (!readout.inside) {
    stroke_.reset();
    return;
  }
  ArbitraryMapCanvasPoint start = c;
  if (stroke_)
    start = *stroke_;
  else if (shiftHeld && owner_.previousCanvasPoint)
    start = owner_.previousCanvasPoint();
  if (owner_.drawCanvasLine) owner_.drawCanvasLine(start, c);
  stroke_ = c;
}

void WexoArbitraryMapEditor::hoverChanged(double x, double y, double width, double height) {
  const ArbitraryMapReadout readout = arbitraryMapReadout(canvasPoint(x, y, width, height));
  setPencilCursorActive(readout.inside);
  if (owner_.updateLevels) owner_.updateLevels(readout.point);
}

void WexoArbitraryMapEditor::hoverEnded() {
  setPencilCursorActive(false);
  if (owner_.updateLevels) owner_.updateLevels(std::nullopt);
}

void WexoArbitraryMapEditor::setPencilCursorActive(bool active) {
  if (active == cursorActive_) return;
  cursorActive_ = active;
  if (owner_.setCursor) owner_.setCursor(active);
}

}  // namespace brenlow

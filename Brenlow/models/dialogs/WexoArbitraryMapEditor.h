#pragma once

// The pencil gestures of the Arbitrary Map editor: pointer samples in the
// view's own coordinates become canvas points on the drawing square (inset
// 7 points, side max(min(width, height) − 14, 1)), pencil segments handed
// to the owner, and the readout under the pointer. A drag's first sample
// draws one entry (or, with Shift, a line from where the last segment
// ended); each later sample draws from the previous one; leaving the
// 4-unit margin breaks the stroke. The editor owns no map: the owner applies
// each segment and shows the editor its new state. It also keeps whether
// it has pushed the crosshair cursor, so pushes and pops stay paired.
// Main thread only.

#include <functional>
#include <optional>

#include "Brenlow/models/adjustments/adjustment_records.h"

namespace brenlow {

class WexoArbitraryMapEditor {
 public:
  static constexpr double kInset = 7;

  struct Owner {
    std::function<void(std::optional<ArbitraryMapPoint>)> updateLevels;
    std::function<void(ArbitraryMapCanvasPoint from, ArbitraryMapCanvasPoint to)> drawCanvasLine;
    // Where the last drawn segment ended: the start of a Shift line.
    std::function<ArbitraryMapCanvasPoint()> previousCanvasPoint;
    // The crosshair pushed (true) or popped.
    std::function<void(bool)> setCursor;
  };

  explicit WexoArbitraryMapEditor(Owner owner) : owner_(std::move(owner)) {}
  ~WexoArbitraryMapEditor() { releasePencilCursor(); }
  WexoArbitraryMapEditor(const WexoArbitraryMapEditor&) = delete;
  WexoArbitraryMapEditor& operator=(const WexoArbitraryMapEditor&) = delete;

  // The side of the drawing square of a view width × height.
  static double squareSide(double width, double height);
  // A view position on the canvas.
  static ArbitraryMapCanvasPoint canvasPoint(double x, double y, double width, double height);

  void dragChanged(double x, double y, double width, double height, bool shiftHeld);
  void dragEnded() { stroke_.reset(); }
  void hoverChanged(double x, double y, double width, double height);
  void hoverEnded();
  // When the view goes away.
  void releasePencilCursor() { setPencilCursorActive(false); }

  const std::optional<ArbitraryMapCanvasPoint>& strokeCanvasPoint() const { return stroke_; }
  bool pencilCursorActive() const { return cursorActive_; }

 private:
  void setPencilCursorActive(bool active);

  Owner owner_;
  std::optional<ArbitraryMapCanvasPoint> stroke_;
  bool cursorActive_ = false;
};

}  // namespace brenlow

#pragma once

// What the canvas's helpers ask of the view beyond its state: the seat of
// the current tool with the cursor it shows. The view implements it
// privately and hands it to its helpers at construction.

#include <memory>
#include <string>

namespace skiabridge {

class CanvasTool;

class CanvasToolSeat {
 public:
  virtual void applyCursor(const std::string& cursor) = 0;
  // The current tool's cursor (a hand's, a raster tool's or its own).
  virtual void showToolCursor() = 0;
  // Changes the tool for a hold (or its end), keeping the hold.
  virtual void switchTool(const std::string& name) = 0;
  // A tool stands in the seat without the one there being ended or another
  // chosen; `restoreChosenTool` brings back a fresh tool of the chosen kind.
  virtual void seatTool(std::shared_ptr<CanvasTool> tool) = 0;
  virtual void restoreChosenTool() = 0;

 protected:
  ~CanvasToolSeat() = default;
};

}  // namespace skiabridge

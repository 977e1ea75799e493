#pragma once

// What the canvas's helpers ask of the view beyond its state: the seat of
// the current tool with the cursor it shows, and the selection's writes and
// reports. The view implements them privately and hands them to its helpers
// at construction.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

class CanvasSelectionSeat {
 public:
  // The shown scene's selection (the scene's own too) becomes `ids`.
  virtual void setSelection(std::vector<std::uint64_t> ids) = 0;
  // The nids of the selected elements that have one, in order; `dropped`
  // tells whether a selected element had none.
  virtual std::vector<std::string> selectionNids(bool* dropped) const = 0;
  // The window already has `nids` as the selection: the next report finds
  // no change, so no echo goes back.
  virtual void selectionKnown(std::vector<std::string> nids) = 0;

 protected:
  ~CanvasSelectionSeat() = default;
};

}  // namespace skiabridge

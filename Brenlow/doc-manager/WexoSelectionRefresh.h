#pragma once

// What a window does when the vector engine describes its selection: it
// publishes the selection and its paint to the info panel, the selected ids
// to the Layers palette, and recomputes the availability flags of the
// selection-dependent commands after a quiet moment, asking the engine
// nothing again for the same selection at the same undo position. Main
// thread only; the timer holds the window's controller weakly.

#include <cstdint>
#include <optional>

#include "Brenlow/models/window-controller/WexoMenuAvailability.h"
#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "platform/timer.h"

namespace brenlow {

class WexoDocManager;

class WexoSelectionRefresh {
 public:
  explicit WexoSelectionRefresh(WexoDocManager& manager) : manager_(manager) {}
  WexoSelectionRefresh(const WexoSelectionRefresh&) = delete;
  WexoSelectionRefresh& operator=(const WexoSelectionRefresh&) = delete;

  // The engine described the selection (none: nothing is selected).
  void refresh(const std::optional<SVGSelectedPanel>& panel);
  // Asks the engine for the crop marks flags on a later turn.
  void refreshCropMarks();

  const WexoMenuAvailability& availability() const { return availability_; }
  // The flags a command rewrites right after it ran (Flatten Transparency,
  // Create Gradient Mesh, Object Mosaic).
  WexoMenuAvailability& availabilityAfterCommand() { return availability_; }
  // The Pathfinder's counts, written also by its palette and operations.
  void storePathfinderOperands(long long total, long long boolable, bool expanded) {
    availability_.pathfinder_operand_total = total;
    availability_.pathfinder_operand_boolable = boolable;
    availability_.pathfinder_operand_expanded = expanded;
  }
  // How many flag passes have asked the engine; an idle window asks nothing.
  std::uint64_t passes() const { return passes_; }

  // The window closes: a pending flag pass does not run.
  void cancel() { flagsTask_.cancel(); }

 private:
  void refreshFlags();
  WexoCanvasTextCaps canvasTextCaps() const;

  WexoDocManager& manager_;
  WexoMenuAvailability availability_;
  // The selection and undo position of the last flag pass.
  std::optional<SVGSelectedPanel> flagsPanel_;
  std::optional<std::int64_t> flagsUndoPosition_;
  std::uint64_t passes_ = 0;
  platform::Timer flagsTask_;
};

}  // namespace brenlow

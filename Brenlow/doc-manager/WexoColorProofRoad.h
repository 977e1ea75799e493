#pragma once

// A window's Color Proof: its own state (WexoWindowView::proof_storage),
// kept equal to the raster document's stored settings; applying it (or the
// hovered row of View ▸ Color Proof) to the window's canvas; the menu's
// commands; and the process-wide published copy that follows the active
// window. Failures of a chosen proof switch it off with a message; a hover
// that fails only shows nothing. Main thread only.

#include <memory>
#include <optional>

#include "Brenlow/models/window-controller/WexoProofState.h"
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace skiabridge {
class WexoSkiaView;
}

namespace brenlow {

class WexoWindowSession;

class WexoColorProofRoad {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  explicit WexoColorProofRoad(WexoWindowSession& manager) : manager_(manager) {}
  WexoColorProofRoad(const WexoColorProofRoad&) = delete;
  WexoColorProofRoad& operator=(const WexoColorProofRoad&) = delete;

  // Stores the state, hands it to the raster document (marked edited when
  // that changed it) and applies it.
  void setProofState(const WexoProofState& state);
  void applyToViews();
  void applyTo(skiabridge::WexoSkiaView* view);
  // A raster document was bound: its stored proof wins, else it takes the
  // window's.
  void adoptDocumentProof();
  void switchOff();

  // The published copy: `window`'s state (or none); the menu refreshes
  // when it changed.
  static void publish(WexoWindowSession* window);
  // A window goes: it is published no longer.
  static void released(const WexoWindowSession* window);
  // The settings' proof changed: every window applies it again.
  static void broadcast();
  // The menu's commands, on the active window or else the settings' default.
  static void proofOff();
  static void chooseProofPreset(WexoLUTPreset preset);
  static void toggle();
  // A highlighted row (none: the menu closed); the active window follows.
  static void setHover(const std::optional<WexoLUTHover>& hover);
  // Asks for a look file for the custom preset, then turns it on.
  static void chooseCustomLook(const std::shared_ptr<WexoWindowSession>& window);

 private:
  bool published() const;

  WexoWindowSession& manager_;
};

}  // namespace brenlow

#pragma once

// A window's optics commands of Filter ▸ Optics: Straighten (no dialog),
// Auto-Align Layers… and Focus Stacking… (a small dialog each, then the
// raster model's command), the layer list they work on and the failure
// report they share. The window hands its facade, its Layers palette
// selection, its Errors window and its dialog slot through the hooks. Main
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoOpticsDialogs.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoOpticsCommands : public std::enable_shared_from_this<WexoOpticsCommands> {
 public:
  struct Hooks {
    std::function<std::shared_ptr<skiabridge::RasterSession>()> model;
    // The Layers palette's selected rows with the active layer (the
    // Background included), top-most first; the active layer alone when it is
    // not part of a multiple selection.
    std::function<std::vector<std::uint64_t>(std::uint64_t activeLayerId)> selectedLayerIds;
    std::function<void(const std::string&)> reportError;
    std::function<void()> syncCanvasSize;
    // False when another dialog of the window was open (it came forward).
    std::function<bool(std::shared_ptr<WexoAutoAlignDialog>)> presentAutoAlign;
    std::function<bool(std::shared_ptr<WexoFocusStackDialog>)> presentFocusStack;
    // Closes the window's dialog unless it closed already.
    std::function<void()> closeDialog;
  };

  explicit WexoOpticsCommands(Hooks hooks) : hooks_(std::move(hooks)) {}

  bool canRun() const;
  // canRun, and the picture is not uniform.
  bool canStraighten() const;
  void straighten();
  void showAutoAlign();
  void showFocusStack();
  void applyAutoAlign(const WexoAutoAlignValues& values, std::int64_t frameCount);
  void applyFocusStack(const WexoFocusStackValues& values, std::int64_t frameCount);
  // More than one selected layer: those, bottom-most first; else empty (the
  // model then takes every visible pixel layer).
  std::vector<std::uint64_t> opticsLayerIds() const;
  void reportOpticsFailure(const std::string& title, const std::optional<std::string>& message) const;

 private:
  std::int64_t frameCount(const skiabridge::RasterSession& model) const;

  Hooks hooks_;
};

}  // namespace brenlow

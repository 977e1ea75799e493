#pragma once

// The vector dialogs that ask for numbers before a command runs: Offset
// Path, Add Arrowheads, Adjust Colors and Saturate (their rows live in the
// Effect menu). Each shows in the window's auxiliary dialog; OK closes it
// and then, on a later turn that holds the window weakly, runs one engine
// command (one undo step) on the selection. A live preview is the master's
// one preview: every way out of a dialog ends it. The job keeps no state:
// it is made where it is used. Main thread only.

#include <functional>
#include <memory>
#include <string>

namespace brenlow {

class WexoDocManager;
class WexoSkiaEngine;

class WexoVectorTransformRoads {
 public:
  explicit WexoVectorTransformRoads(WexoDocManager& manager) : manager_(manager) {}

  // The window holds a vector document (and no raster one).
  bool applies() const { return engine() != nullptr; }
  // The master's selection is not empty.
  bool hasSelection() const;

  // Distance in the user's unit and a join; OK offsets the selected paths.
  void openOffsetPath();
  // Start and end markers; OK sets both and becomes the last effect.
  void openArrowheads();
  // Hue, saturation and brightness (saturation alone when `saturateOnly`,
  // titled "Saturate"), previewed live; OK recolours and becomes the last
  // effect.
  void openAdjustColors(bool saturateOnly);

 private:
  WexoSkiaEngine* engine() const;
  // Runs `work` on a later turn while the window and its vector engine are
  // still there.
  void later(std::function<void(WexoDocManager&, WexoSkiaEngine&)> work) const;

  WexoDocManager& manager_;
};

}  // namespace brenlow

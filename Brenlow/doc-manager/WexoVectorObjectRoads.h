#pragma once

// The Object menu commands of a vector window: arrange, group, convert to
// path, hide, lock, join and smooth, compound paths, blends, crop marks, clipping
// masks, Expand Appearance, the Pathfinder rows, Transform Again, the path
// point rows and the rows that first ask in a dialog (Round Corners,
// Rasterize, Expand, Flatten Transparency, Create Gradient Mesh, Object
// Mosaic, Blend Options). Each runs one engine command (one undo step) on
// the selection; a refusal is presented on the window. A dialog's work
// starts on a later turn, after its window has closed, and holds the window
// controller weakly. A window without a vector document runs none of them, and its
// raster arrange rows keep their own road. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"
#include "Brenlow/models/window-controller/WexoPointEditRules.h"

namespace skiabridge {
class PathEditGesture;
}

namespace brenlow {

class WexoWindowSession;
class WexoSkiaEngine;
struct WexoObjectMosaicValues;

class WexoVectorObjectRoads {
 public:
  static WexoMenuRowCommands menuCommands();

  // The step count of a new blend from "wexo_blend_steps": unset or not
  // positive 8, at most 256.
  static std::int64_t blendSteps();

  explicit WexoVectorObjectRoads(WexoWindowSession& manager) : manager_(manager) {}
  WexoVectorObjectRoads(const WexoVectorObjectRoads&) = delete;
  WexoVectorObjectRoads& operator=(const WexoVectorObjectRoads&) = delete;

  bool applies() const { return engine() != nullptr; }
  // The window's selection description says something is selected.
  bool hasSelection() const;
  // The selection holds a group (or a link).
  bool selectionIsGroup() const;
  bool canRun(std::string_view action, std::string_view variant) const;
  // The canvas's point editing, as the Path rows read it.
  WexoPathEditFacts pathEditFacts() const;
  // The canvas's running point editing; null when none runs.
  skiabridge::PathEditGesture* pathEdit() const;
  void run(std::string_view action, std::string_view variant);
  // Opens the dialog of a row that asks first; false for any other action.
  bool openDialog(std::string_view action);

 private:
  WexoSkiaEngine* engine() const;
  void refuse(const char* sentence);
  // Runs `work` on a later turn while the window controller and its vector
  // engine are still there.
  void later(std::function<void(WexoVectorObjectRoads&, WexoSkiaEngine&)> work);
  void openRoundCorners();
  // The anchors selected in path edit: rounded, or averaged along an axis.
  void openRoundSelectedCorners();
  void openAverage();
  void openRasterize();
  void openExpand();
  void openFlattenTransparency();
  void openCreateGradientMesh();
  void openObjectMosaic();
  void openBlendOptions();
  void runObjectMosaic(const WexoObjectMosaicValues& values);

  WexoWindowSession& manager_;
};

}  // namespace brenlow

#pragma once

// The Object menu commands of a vector window: arrange, group, convert to
// path, hide, lock, join and smooth, compound paths, blends, crop marks, clipping
// masks, Expand Appearance and the Pathfinder rows. Each runs one engine
// command (one undo step) on the selection; a refusal is presented on the
// window. A window without a vector document runs none of them, and its
// raster arrange rows keep their own road. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"
#include "Brenlow/models/window-controller/WexoPointEditRules.h"

namespace brenlow {

class WexoDocManager;
class WexoSkiaEngine;

class WexoVectorObjectRoads {
 public:
  static WexoMenuRowCommands menuCommands();

  // The step count of a new blend from "wexo_blend_steps": unset or not
  // positive 8, at most 256.
  static std::int64_t blendSteps();

  explicit WexoVectorObjectRoads(WexoDocManager& manager) : manager_(manager) {}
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
  void run(std::string_view action, std::string_view variant);

 private:
  WexoSkiaEngine* engine() const;
  void refuse(const char* sentence);

  WexoDocManager& manager_;
};

}  // namespace brenlow

#pragma once

// A vector window's Pathfinder: the nine Boolean operations run on its
// native engine's selection, and the operand counts of the selection that
// the palette and the menu rows enable them by. The window keeps the last
// counts (its menu availability); both the palette and an operation's end
// write them. A window without a vector document runs nothing and counts
// nothing. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/palettes/WexoPathfinderOp.h"

namespace brenlow {

class WexoWindowSession;
class WexoSkiaEngine;

class WexoPathfinderRoads {
 public:
  explicit WexoPathfinderRoads(WexoWindowSession& manager) : manager_(manager) {}
  WexoPathfinderRoads(const WexoPathfinderRoads&) = delete;
  WexoPathfinderRoads& operator=(const WexoPathfinderRoads&) = delete;

  // The engine's counts for the current selection; none without an engine.
  std::optional<WexoPathfinderOperandCounts> askOperands() const;
  // The shape modes ("unite", "subtract", "subtract_back", "intersect",
  // "exclude"); then the counts are asked again and `completion` runs,
  // whether the operation ran or not.
  void run_pathfinder(const std::string& op, const std::function<void()>& completion = nullptr);
  // The pathfinders ("divide", "trim", "merge", "crop"), the same way.
  void run_pathfinder_ex(const std::string& op, const std::function<void()>& completion = nullptr);
  // The window's cached counts from the engine; zeros without one.
  void refresh_pathfinder_operands();
  void storeOperands(const WexoPathfinderOperandCounts& counts);
  WexoPathfinderOperandCounts cachedOperands() const;

 private:
  WexoSkiaEngine* engine() const;

  WexoWindowSession& manager_;
};

}  // namespace brenlow

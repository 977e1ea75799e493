/*
 * Passes Boolean path operations to the window's native engine and keeps the window's cached
 * operand counts in step with it. Both run methods follow the same order: operate, ask for the
 * counts again, store them, then call the completion, which therefore finds fresh counts in the
 * cache.
 */
#include "Brenlow/doc-manager/WexoPathfinderRoads.h"

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoSelectionRefresh.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"

namespace brenlow {

// A window that also holds a raster document gets no engine, even if it has a vector one.
WexoSkiaEngine* WexoPathfinderRoads::engine() const {
  return manager_.has_vector_document() && !manager_.has_raster_document() ? &manager_.vector().native_engine()
                                                                           : nullptr;
}

// An empty result means there is no engine, which differs from an engine that counts zero
// operands.
std::optional<WexoPathfinderOperandCounts> WexoPathfinderRoads::askOperands() const {
  WexoSkiaEngine* e = engine();
  if (!e) return std::nullopt;
  const WexoSkiaEngine::PathfinderOperands answer = e->js_pathfinder_operands_a();
  return WexoPathfinderOperandCounts{answer.total, answer.boolable, answer.expanded};
}

void WexoPathfinderRoads::run_pathfinder(const std::string& op, const std::function<void()>& completion) {
  if (WexoSkiaEngine* e = engine()) e->js_pathfinder_a(op);
  refresh_pathfinder_operands();
  if (completion) completion();
}

void WexoPathfinderRoads::run_pathfinder_ex(const std::string& op, const std::function<void()>& completion) {
  if (WexoSkiaEngine* e = engine()) e->js_pathfinder_ex_a(op);
  refresh_pathfinder_operands();
  if (completion) completion();
}

// Without an engine the zeros overwrite the old counts, so nothing stays enabled by a selection
// that is gone.
void WexoPathfinderRoads::refresh_pathfinder_operands() { storeOperands(askOperands().value_or(WexoPathfinderOperandCounts{})); }

void WexoPathfinderRoads::storeOperands(const WexoPathfinderOperandCounts& counts) {
  manager_.tools().selection_refresh().storePathfinderOperands(counts.total, counts.boolable, counts.expanded);
}

// Reads the stored counts without asking the engine, so they are as old as the last store.
WexoPathfinderOperandCounts WexoPathfinderRoads::cachedOperands() const {
  const WexoMenuAvailability& a = manager_.tools().selection_refresh().availability();
  return {a.pathfinder_operand_total, a.pathfinder_operand_boolable, a.pathfinder_operand_expanded};
}

}  // namespace brenlow

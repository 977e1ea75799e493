// The engine's path operations on the selection: Outline Stroke and its
// availability, Offset Path and Smooth, run on the master's structure and
// path-edit jobs.

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/structure.h"

namespace brenlow {

namespace {

using skiabridge::WexoSkiaModel;
using Nids = std::vector<std::string>;

}  // namespace

bool WexoSkiaEngine::js_can_outline_stroke_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return false;
  // An empty selection is the master's to answer, and it answers false.
  return native_model->structure().canOutlineStroke(native_model->masterSelectionNids());
}

WexoSkiaEngine::OutlineAnswer WexoSkiaEngine::js_outline_stroke_a() {
  const Nids made = runSelectionCommandNids(
      [](WexoSkiaModel& master, const Nids& nids) { return master.structure().outlineStroke(nids); });
  if (made.empty()) return {};
  if (onApplySelectionNids) onApplySelectionNids(made);
  return {1, 0};
}

std::int64_t WexoSkiaEngine::js_offset_path_a(double distance, std::optional<std::string_view> join) {
  // Nothing made answers 0: with no page there is nothing else that could
  // have made it.
  const Nids made = runSelectionCommandNids([&](WexoSkiaModel& master, const Nids& nids) {
    return master.structure().offsetPath(nids, distance, join);
  });
  if (made.empty()) return 0;
  if (onApplySelectionNids) onApplySelectionNids(made);
  return 1;
}

std::int64_t WexoSkiaEngine::js_smooth_path_a() {
  return runSelectionCommand(
             [](WexoSkiaModel& master, const Nids& nids) { return master.pathEdits().smoothPaths(nids); })
             ? 1
             : 0;
}

}  // namespace brenlow

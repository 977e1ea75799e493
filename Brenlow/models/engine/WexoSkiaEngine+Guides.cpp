// The engine's view, guide and host commands: colour mode, Set Page to
// Selection, guides, Select All and Zoom to Fit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/geometry.h"
#include "SkiaBridge/vector-facade/guides.h"
#include "packages/utilities/app-support/WexoErrorReporter.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

namespace {

using skiabridge::WexoSkiaModel;
using Nids = std::vector<std::string>;

}  // namespace

void WexoSkiaEngine::js_init_probe_a() { utilities::reportDeadPath("skia:js_init_probe_a()"); }

// Notes an untracked change only if the stored mode really differs afterwards, so choosing the
// current mode again leaves the document's change state alone.
void WexoSkiaEngine::js_set_color_mode_a(std::string_view mode) {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return;
  // Looks up the scene and root afresh on each call, because it runs once before and once after
  // the mode is set. No scene, no root and no attribute all read as nullopt.
  const auto stored = [this]() -> std::optional<std::string> {
    const svgscene::Scene* scene = native_model->masterScene();
    const svgscene::Node* root = scene ? scene->svg_root() : nullptr;
    return root ? root->attr_opt("data-wexo-color-mode") : std::nullopt;
  };
  const std::optional<std::string> before = stored();
  if (native_model->masterSetColorMode(mode) && stored() != before) noteUntrackedChange();
}

// Returns the new page size, or nullopt when there is no master or the model gives no size; the
// page and selection are mirrored only in the first case.
std::optional<std::string> WexoSkiaEngine::js_page_to_selection_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return std::nullopt;
  std::optional<std::string> size = native_model->geometry().pageToSelection(native_model->masterSelectionNids());
  if (size) mirrorMasterAndSelectionToPage("commit");
  return size;
}

// The engine only collects the ids. Selecting them is left to the handler, and without one the
// call has no effect.
void WexoSkiaEngine::js_select_all_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return;
  const Nids nids = native_model->masterSelectAllNids(std::nullopt);
  if (onApplySelectionNids) onApplySelectionNids(nids);
}

void WexoSkiaEngine::js_zoom_fit_a() {
  if (onZoomToFit) onZoomToFit();
}

// Returns 0 without a master or a selection. A count below 1 from the model is passed back
// unchanged and skips the mirroring, since no guides were added.
std::int64_t WexoSkiaEngine::js_make_guides_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return 0;
  const Nids selection = native_model->masterSelectionNids();
  if (selection.empty()) return 0;
  const std::int64_t count = native_model->guides().makeGuidesFromSelection(selection);
  if (count < 1) return count;
  mirrorMasterToPage({});
  return count;
}

// Hands over the model change and the mirroring as two callables, where js_make_guides_a runs both
// steps itself.
void WexoSkiaEngine::js_clear_guides_a() {
  runDocumentCommand([](WexoSkiaModel& m) { return m.guides().clearGuides(); }, [this] { mirrorMasterToPageAsync(); });
}

void WexoSkiaEngine::js_set_guide_position_a(std::string_view guide_id, double coord) {
  // The first callable holds guide_id and coord by reference, so it may be run only while this
  // call is still active.
  runDocumentCommand([&](WexoSkiaModel& m) { return m.masterMoveGuideId(guide_id, coord); },
                     [this] { mirrorMasterToPageAsync(); });
}

}  // namespace brenlow

// What the canvas tools hand the engine when a gesture ends: pencil, path,
// spray and eraser strokes, eyedropper picks, swatch drops, guides, and the
// editor actions Default Fill and Stroke and No Paint. Native only: a
// refusal ends the command silently, with no step.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/tool-options/WexoSprayStore.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "SkiaBridge/vector-facade/guides.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "SkiaBridge/vector-facade/strokes.h"
#include "SkiaBridge/vector-facade/swatches.h"
#include "SkiaBridge/vector-facade/text.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

using skiabridge::WexoSkiaModel;
using Nids = std::vector<std::string>;

// Converts the tools' coordinate pairs into the scene's point type for the pencil, spray and
// eraser calls. Order and values are kept, and no points give an empty list.
std::vector<svgscene::Point> scene_points(const std::vector<std::pair<double, double>>& points) {
  std::vector<svgscene::Point> out;
  out.reserve(points.size());
  for (const auto& [x, y] : points) out.push_back({x, y});
  return out;
}

// The stroke and path calls answer with the nid of what they made. No value and an empty nid both
// count as a refusal, which the command lambdas pass on as false.
bool has_nid(const std::optional<std::string>& nid) { return nid && !nid->empty(); }

}  // namespace

void WexoSkiaEngine::js_paint_default_a() {
  // Both sides in one step, so that one Undo takes the whole action back.
  const bool applied = runSelectionCommand([this](WexoSkiaModel& master, const Nids& nids) {
    // The selection is first mapped to its paint targets, so the colours go to what the current
    // paint family addresses. The master takes the hex without "#", while setCurrentPaint below
    // gets it with one.
    return master.paint().setColors(master.text().paintTargetNids(nids, gpu_paint_family),
                                    {{"stroke", "000000"}, {"fill", "ffffff"}}, "Default Fill and Stroke");
  });
  // The current paint is updated even when no object took the colours. The last argument is true
  // just when the selection command wasn't applied.
  setCurrentPaint("stroke", "#000000", !applied);
  setCurrentPaint("fill", "#ffffff", !applied);
}

void WexoSkiaEngine::js_set_paint_none_a() {
  // Copied up front so that the object edit and the current paint use the same side, even if the
  // active target changes while the command runs.
  const std::string target = gpu_active_paint_target;
  const bool applied = runSelectionCommand([&](WexoSkiaModel& master, const Nids& nids) {
    return master.paint().setColor(master.text().paintTargetNids(nids, gpu_paint_family), target, "none");
  });
  setCurrentPaint(target, "none", !applied);
}

void WexoSkiaEngine::js_pencil_stroke_a(const std::vector<std::pair<double, double>>& points,
                                        const std::optional<std::vector<double>>& times, double zoom) {
  // The edit returns whether something was made, and the mirror is handed over as a callback
  // instead of being called here. The other stroke commands follow the same pattern.
  runDocumentCommand(
      [&](WexoSkiaModel& master) {
        return has_nid(master.brushes().pencilStroke(scene_points(points), times, std::nullopt, zoom));
      },
      [this] { mirrorMasterAndSelectionToPage("commit"); });
}

void WexoSkiaEngine::js_create_path_a(std::string_view d, bool select) {
  runDocumentCommand([&](WexoSkiaModel& master) { return has_nid(master.brushes().createPath(d, std::nullopt, select)); },
                     [this] { mirrorMasterAndSelectionToPage("commit"); });
}

void WexoSkiaEngine::js_spray_stroke_a(const std::vector<std::pair<double, double>>& points) {
  runDocumentCommand(
      [&](WexoSkiaModel& master) {
        // The size is read from the defaults at the end of each stroke. An unset value gives 0 and
        // a negative one is raised to 0, so the spray parameters never start from a width below
        // zero.
        const double width = std::max(stores_.defaults->get_double("WexoSpraySize", 0), 0.0);
        return has_nid(master.strokes().sprayStroke(scene_points(points), std::nullopt, stores_.spray->spray_params(width)));
      },
      [this] { mirrorMasterAndSelectionToPage("commit"); });
}

void WexoSkiaEngine::js_erase_stroke_a(const std::vector<std::pair<double, double>>& points) {
  runDocumentCommand(
      [&](WexoSkiaModel& master) {
        // The eraser takes its width from the brush setting; when there is none, 0 is passed. Its
        // call already returns a bool, so no nid check is needed.
        return master.strokes().eraseStroke(scene_points(points), js_get_brush_width_a(false).value_or(0));
      },
      [this] { mirrorMasterAndSelectionToPage("commit"); });
}

// Without a page both mirrors end in the same commit tail.
void WexoSkiaEngine::js_eyedropper_apply_a(std::string_view source_nid) { eyedropperApply(source_nid); }

void WexoSkiaEngine::js_eyedropper_background_fill_a() { eyedropperApplyBackground(); }

void WexoSkiaEngine::js_swatch_apply_to_node_a(std::string_view nid, std::string_view swatch_id,
                                               std::string_view hex) {
  // Both the node and the colour are required. The swatch id may be empty and is passed on as it
  // is.
  if (nid.empty() || hex.empty()) return;
  // A drop paints the fill of the one node it landed on, whatever the selection or the active
  // paint target is.
  runDocumentCommand(
      [&](WexoSkiaModel& master) { return master.swatches().apply({std::string(nid)}, "fill", swatch_id, hex); },
      [this] { mirrorMasterAndSelectionToPage("commit"); });
}

void WexoSkiaEngine::js_add_guide_a(std::string_view orientation, double coordinate) {
  // Guides use the asynchronous mirror of the master alone, without the selection, unlike the
  // strokes and swatch drops above.
  runDocumentCommand([&](WexoSkiaModel& master) { return master.guides().createGuide(orientation, coordinate); },
                     [this] { mirrorMasterToPageAsync(); });
}

}  // namespace brenlow

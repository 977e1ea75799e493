/*
 * Handles one press of the anchor tools: it settles the mode, finds the path under the pointer,
 * opens path edit on it when needed, then adds, deletes or converts an anchor through the shared
 * session.
 */
#include "SkiaBridge/canvas-tools/anchor_tool.h"

#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_picking.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

bool AnchorTool::pointerDown(const ToolPointer& pointer) {
  svgscene::Scene* scene = canvas_.paths.editScene();
  if (!scene) return false;
  // The tool in hand follows the palette's choice among the three.
  const std::string_view current = canvas_.view.currentTool();
  if (carriesOverTo(current)) name_ = std::string(current);
  std::string_view mode = name_;
  // Alt changes only the local mode; `name_` keeps the chosen tool for the next press.
  if (pointer.alt && mode == "addanchor") {
    mode = "delanchor";
  } else if (pointer.alt && mode == "delanchor") {
    mode = "addanchor";
  }
  const PEView view{canvas_.view.worldToDevice(), canvas_.view.backingScale()};
  const svgscene::Point world{pointer.world.x, pointer.world.y};
  PathEditSession& s = edit_.session();
  const std::uint64_t leaf = canvas_.picking.hitAt(pointer.world, false, false);
  // A press on the path already being edited keeps its session; another path replaces it.
  if (leaf != 0 && (!s.active() || s.pathEditNode != leaf)) {
    if (!s.enterPathEditNode(*scene, leaf)) return true;
    canvas_.selection.setSelectedIds({}, true);
    canvas_.view.markFullRedraw();
  }
  if (!s.active()) return true;
  const std::vector<std::uint64_t>& after = canvas_.selection.selectedIds();
  if (mode == "addanchor") {
    // Adding needs a hit on a path, while deleting and converting search the open session for a
    // near anchor even without one.
    if (leaf != 0) s.addNodeAtWorld(*scene, view, world, after);
  } else {
    const std::int32_t seg = s.peNearestAnchorSeg(view, world);
    if (seg >= 0 && mode == "delanchor") {
      // The selection is narrowed to this anchor, and the companions' selections are emptied, so
      // the delete takes nothing selected earlier.
      s.peSelected = {seg};
      for (PECompanion& c : s.peCo) c.selected.clear();
      bool removed = false;
      s.pathEditDeleteSelectedNodes(*scene, after, &removed, false);
      if (removed) canvas_.selection.setSelectedIds({}, true);
    } else if (seg >= 0) {
      s.cornerAnchorAtWorld(*scene, view, world, after);
    }
  }
  canvas_.view.renderNow();
  return true;
}

void AnchorTool::drawOverlay(cairo_t* cr, const cairo_matrix_t&) { edit_.drawOverlay(cr); }

}  // namespace skiabridge

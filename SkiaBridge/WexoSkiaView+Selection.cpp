// The selection of the shown scene: node ids kept in step with the scene's
// own selection, reported to the window as nids once per real change.

#include <algorithm>
#include <unordered_set>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "SkiaBridge/canvas-tools/path_edit_gesture.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/master/master_nodes.h"
#include "vector-engine/scene/attribute_labels.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

// Replaces the ids and mirrors them into the scene's own selection. It neither reports nor
// renders, which is left to the caller.
void WexoSkiaView::setSelection(std::vector<std::uint64_t> ids) {
  selection_ = std::move(ids);
  if (scene_) scene_->selection = selection_;
  cacheDirtyFull_ = true;
}

// Ids whose node is no longer in the scene are skipped silently. Only a node that exists without a
// nid sets dropped, which tells the caller that the list is incomplete.
std::vector<std::string> WexoSkiaView::selectionNids(bool* dropped) const {
  std::vector<std::string> nids;
  *dropped = false;
  for (std::uint64_t id : selection_) {
    const svgscene::Node* node = scene_ ? scene_->find(id) : nullptr;
    if (!node) continue;
    std::string nid = node->attr("data-wexo-nid");
    if (nid.empty()) {
      *dropped = true;
    } else {
      nids.push_back(std::move(nid));
    }
  }
  return nids;
}

void WexoSkiaView::emitSelectionChanged() {
  if (!onNativeSelectionChanged) return;
  bool dropped = false;
  std::vector<std::string> nids = sceneShown() ? selectionNids(&dropped) : std::vector<std::string>();
  // An unchanged list is normally not sent again. If A has a nid and B has none, [A] goes out and
  // a report stays due, so once B is deselected [A] is sent once more, now as the complete
  // selection.
  if (!dropped && !selReportDue_ && nids == lastEmittedSelNids_) return;
  // Stored before the callback runs, so that a nested call from it compares against this list.
  lastEmittedSelNids_ = nids;
  selReportDue_ = dropped;
  onNativeSelectionChanged(nids);
}

void WexoSkiaView::applySelectionNids(const std::vector<std::string>& nids) {
  if (!scene_ || displayOnly_) return;
  NidIndex index(scene_->root);
  std::vector<std::uint64_t> ids;
  for (const std::string& nid : nids) {
    if (nid.empty()) continue;
    // An id of 0 means no node has that nid, and such an entry is left out of the selection.
    if (std::uint64_t id = index.find(nid)) ids.push_back(id);
  }
  setSelection(std::move(ids));
  emitSelectionChanged();
  renderNow();
}

svgscene::Rect WexoSkiaView::selectionCageBoxWorld() const {
  if (!scene_ || selection_.empty()) return {};
  // The cage holds what is drawn, strokes included, so its grips sit on the ink.
  return textMeasures_.caches().cage.get(docPictureValid_, docPictureEpoch_, selection_, [this] { return selectionHost_.selectionInkBox(); });
}

// Asks for geometry bounds, unlike the ink box of the cage. Point snapping takes the corners, edge
// middles and centre of a moved selection from it.
svgscene::Rect WexoSkiaView::selectionWorldBBox() const {
  if (!scene_) return {};
  return wexo_selection_world_bounds(scene_->root, selection_, WorldBounds::geometry);
}

}  // namespace skiabridge

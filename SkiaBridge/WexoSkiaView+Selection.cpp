// The selection of the shown scene: node ids kept in step with the scene's
// own selection, reported to the window as nids once per real change, the
// Select menu's commands and the attribute edit of the whole selection.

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

void WexoSkiaView::setSelection(std::vector<std::uint64_t> ids) {
  selection_ = std::move(ids);
  if (scene_) scene_->selection = selection_;
  cacheDirtyFull_ = true;
}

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
  if (!dropped && !selReportDue_ && nids == lastEmittedSelNids_) return;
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
    if (std::uint64_t id = index.find(nid)) ids.push_back(id);
  }
  setSelection(std::move(ids));
  emitSelectionChanged();
  renderNow();
}

void WexoSkiaView::setSelectionByNids(const std::vector<std::string>& nids) {
  if (!sceneMode_ || !scene_) return;
  std::vector<std::uint64_t> ids;
  std::vector<std::string> found;
  for (const std::string& nid : nids) {
    if (nid.empty()) continue;
    if (const svgscene::Node* node = find_by_nid(scene_->root, nid)) {
      ids.push_back(node->id);
      found.push_back(nid);
    }
  }
  if (ids == selection_) return;
  // The next selection report sees no change: the controller hears no echo.
  lastEmittedSelNids_ = std::move(found);
  setSelection(std::move(ids));
  renderNow();
}

void WexoSkiaView::selectAllInLayer() {
  if (!sceneShown() || !masterModel_) return;
  applySelectionNids(masterModel_->masterSelectAllNids(std::nullopt));
}

void WexoSkiaView::menuSelectAll() {
  // The text being edited (a raster image's too) selects all its characters
  // instead.
  if (TextTool* text = toolAs<TextTool>(); text && text->session().editCommand("selectall")) return;
  if (!sceneShown()) return;
  selectAllInLayer();
}

void WexoSkiaView::deselectAllSelection() {
  if (!sceneShown() || selection_.empty()) return;
  setSelection({});
  emitSelectionChanged();
  renderNow();
}

std::int64_t WexoSkiaView::sceneSelectionCount() const {
  if (!scene_) return 0;
  return static_cast<std::int64_t>(selection_.size());
}

std::int64_t WexoSkiaView::sceneObjectCount() const {
  if (!scene_) return 0;
  std::int64_t count = 0;
  for (const svgscene::Node& top : scene_->root.children) {
    if (top.type != svgscene::NodeType::element || svgscene::local_name(top.tag) != "svg") continue;
    for (const svgscene::Node& child : top.children) {
      if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) != "defs") ++count;
    }
  }
  return count;
}

std::int64_t WexoSkiaView::selectByCriterion(std::string_view criterion) {
  if (!sceneShown() || !masterModel_ || criterion.empty()) return -1;
  masterModel_->masterSeedUnmarkedNids();
  // Path edit shows anchors, not objects: the edited path is the reference.
  PathEditGesture* edit = tool_ ? tool_->pathEditing() : nullptr;
  const bool editing = edit && edit->session().active();
  std::vector<std::uint64_t> reference = selection_;
  if (reference.empty() && editing && edit->session().editedElement() != 0)
    reference.push_back(edit->session().editedElement());
  std::vector<std::string> current;
  for (std::uint64_t id : reference) {
    const svgscene::Node* node = scene_->find(id);
    current.push_back(node ? node->attr("data-wexo-nid") : std::string());
  }
  std::optional<std::vector<std::string>> found = masterModel_->masterSelectAdvanced(criterion, current);
  if (!found) return -1;
  if (editing && !found->empty()) edit->leave(false);
  applySelectionNids(*found);
  return static_cast<std::int64_t>(found->size());
}

bool WexoSkiaView::selectionHasOwnTransform() const {
  if (!sceneShown() || selection_.empty()) return false;
  std::unordered_set<std::uint64_t> tested;
  auto own = [&](const svgscene::Node* node) {
    if (!node || node->type != svgscene::NodeType::element || !tested.insert(node->id).second) return false;
    return !node->attr("transform").empty() && !node->transform().is_identity();
  };
  for (std::uint64_t id : selection_) {
    const svgscene::Node* node = scene_->find(id);
    if (own(node)) return true;
    // An area text's frame shape moves with it.
    if (node && node->find_attr("data-wexo-area")) {
      const std::string shape = node->attr("data-wexo-area-text");
      if (!shape.empty() && own(find_by_id_attribute(scene_->root, shape))) return true;
    }
  }
  return false;
}

bool WexoSkiaView::selectionHasGroup() const {
  if (!sceneShown()) return false;
  for (std::uint64_t id : selection_) {
    const svgscene::Node* node = scene_->find(id);
    if (!node) continue;
    const std::string_view tag = svgscene::local_name(node->tag);
    if (tag == "g" || tag == "a") return true;
  }
  return false;
}

void WexoSkiaView::applyNativeSetAttr(std::string_view name, std::string_view domValue, std::string_view jsValue) {
  if (!sceneShown() || selection_.empty()) return;
  svgscene::Transaction tx = scene_->begin(svgscene::attr_undo_label(name));
  for (std::uint64_t id : selection_) tx.set_attr(id, name, domValue);
  tx.set_selection(selection_);
  scene_->commit(tx);
  invalidateDocPicture();
  const std::string label = scene_->position > 0 ? scene_->history[scene_->position - 1].label : std::string();
  wexo_skiaproto_log("[SkiaProto] commit '" + label + "' (" + std::string(name) + "=" + std::string(domValue) +
                     ", undo depth now " + std::to_string(scene_->position) + ")");
  if (isSkiaMaster()) {
    fireMasterCommit();
    renderNow();
    return;
  }
  // A standalone scene: hand the change to whoever owns the document.
  std::vector<std::string> nids;
  for (std::uint64_t id : selection_) {
    const svgscene::Node* node = scene_->find(id);
    std::string nid = node ? node->attr("data-wexo-nid") : std::string();
    if (nid.empty()) {
      wexo_skiaproto_log("[SkiaProto][write-back] node " + std::to_string(id) +
                         " not seeded (no data-wexo-nid) — set_attr stays LOCAL");
      continue;
    }
    nids.push_back(std::move(nid));
  }
  if (onNativeSetAttr && !nids.empty()) {
    wexo_skiaproto_log("[SkiaProto][write-back] set_attr -> JS: " + std::to_string(nids.size()) + " nid(s) " +
                       std::string(name) + "=" + std::string(jsValue));
    onNativeSetAttr(nids, std::string(name), std::string(jsValue));
  }
  renderNow();
}

void WexoSkiaView::selectCreatedNid(std::string_view nid) {
  pendingCreatedNid_ = std::string(nid);
  if (!sceneShown() || nid.empty()) return;
  const svgscene::Node* node = find_by_nid(scene_->root, nid);
  if (!node) return;
  setSelection({node->id});
  lastEmittedSelNids_ = {std::string(nid)};
  pendingCreatedNid_.clear();
  renderNow();
}

}  // namespace skiabridge

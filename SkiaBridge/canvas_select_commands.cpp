// The Select menu's commands on the shown scene and the attribute edit of
// the whole selection.

#include "SkiaBridge/canvas_select_commands.h"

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

// Walks the nids in the order given and drops empty ones and those with no node in the tree, so
// `ids` and `found` stay in step. If none is found, the selection is emptied.
void CanvasSelectCommands::setSelectionByNids(const std::vector<std::string>& nids) {
  if (!view_.sceneMode_ || !view_.scene_) return;
  std::vector<std::uint64_t> ids;
  std::vector<std::string> found;
  for (const std::string& nid : nids) {
    if (nid.empty()) continue;
    if (const svgscene::Node* node = find_by_nid(view_.scene_->root, nid)) {
      ids.push_back(node->id);
      found.push_back(nid);
    }
  }
  // The comparison is by order too: the same nodes listed differently count as a new selection.
  // When equal, the last reported nids are left untouched and nothing is redrawn.
  if (ids == view_.selection_) return;
  // The next selection report sees no change: the controller hears no echo.
  view_.lastEmittedSelNids_ = std::move(found);
  // Follows the line that sets the reported nids, so a report triggered from here on already
  // compares against the new list.
  view_.setSelection(std::move(ids));
  view_.renderNow();
}

void CanvasSelectCommands::selectAllInLayer() {
  if (!view_.sceneShown() || !view_.masterModel_) return;
  view_.applySelectionNids(view_.masterModel_->masterSelectAllNids(std::nullopt));
}

void CanvasSelectCommands::menuSelectAll() {
  // The text being edited (a raster image's too) selects all its characters
  // instead.
  if (TextTool* text = view_.toolAs<TextTool>(); text && text->session().editCommand("selectall")) return;
  // Tested after the text session, because text can be edited while no scene is shown, as on a
  // raster image.
  if (!view_.sceneShown()) return;
  selectAllInLayer();
}

void CanvasSelectCommands::deselectAllSelection() {
  if (!view_.sceneShown() || view_.selection_.empty()) return;
  view_.setSelection({});
  view_.emitSelectionChanged();
  view_.renderNow();
}

std::int64_t CanvasSelectCommands::sceneSelectionCount() const {
  if (!view_.scene_) return 0;
  return static_cast<std::int64_t>(view_.selection_.size());
}

// Counts the direct element children of the top-level svg elements, leaving out "defs". Groups are
// not opened: an svg holding a defs, a g of three paths and a rect gives 2.
std::int64_t CanvasSelectCommands::sceneObjectCount() const {
  if (!view_.scene_) return 0;
  std::int64_t count = 0;
  for (const svgscene::Node& top : view_.scene_->root.children) {
    if (top.type != svgscene::NodeType::element || svgscene::local_name(top.tag) != "svg") continue;
    for (const svgscene::Node& child : top.children) {
      if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) != "defs") ++count;
    }
  }
  return count;
}

std::int64_t CanvasSelectCommands::selectByCriterion(std::string_view criterion) {
  if (!view_.sceneShown() || !view_.masterModel_ || criterion.empty()) return -1;
  // Runs before the loop below reads "data-wexo-nid", since a node still unmarked there would go
  // in as an empty string.
  view_.masterModel_->masterSeedUnmarkedNids();
  // Path edit shows anchors, not objects: the edited path is the reference.
  PathEditGesture* edit = view_.tool_ ? view_.tool_->pathEditing() : nullptr;
  const bool editing = edit && edit->session().active();
  std::vector<std::uint64_t> reference = view_.selection_;
  if (reference.empty() && editing && edit->session().editedElement() != 0)
    reference.push_back(edit->session().editedElement());
  std::vector<std::string> current;
  for (std::uint64_t id : reference) {
    const svgscene::Node* node = view_.scene_->find(id);
    // A node that is gone or has no nid still takes its place as an empty string, so `current` has
    // one entry per reference id.
    current.push_back(node ? node->attr("data-wexo-nid") : std::string());
  }
  std::optional<std::vector<std::string>> found = view_.masterModel_->masterSelectAdvanced(criterion, current);
  // No value means the criterion was not run and the selection stays. An empty list is a result:
  // it is applied below and returns 0.
  if (!found) return -1;
  // Path editing ends only when there is something to select, so a search without matches leaves
  // the user in the path.
  if (editing && !found->empty()) edit->leave(false);
  view_.applySelectionNids(*found);
  return static_cast<std::int64_t>(found->size());
}

bool CanvasSelectCommands::selectionHasOwnTransform() const {
  if (!view_.sceneShown() || view_.selection_.empty()) return false;
  // A frame shape may also be selected itself or be named by several texts. Each node is tested
  // once, and since the first hit returns true, a repeat could only have answered false again.
  std::unordered_set<std::uint64_t> tested;
  auto own = [&](const svgscene::Node* node) {
    if (!node || node->type != svgscene::NodeType::element || !tested.insert(node->id).second) return false;
    // The attribute must be present and also do something: "translate(0)" is an identity and does
    // not count. Transforms of ancestors are not looked at.
    return !node->attr("transform").empty() && !node->transform().is_identity();
  };
  for (std::uint64_t id : view_.selection_) {
    const svgscene::Node* node = view_.scene_->find(id);
    if (own(node)) return true;
    // An area text's frame shape moves with it.
    if (node && node->find_attr("data-wexo-area")) {
      // This names the frame by its "id" attribute, not by its nid or node id, hence the different
      // lookup.
      const std::string shape = node->attr("data-wexo-area-text");
      if (!shape.empty() && own(find_by_id_attribute(view_.scene_->root, shape))) return true;
    }
  }
  return false;
}

// True as soon as one selected node is itself a "g" or an "a"; groups above or inside the selected
// nodes are not considered.
bool CanvasSelectCommands::selectionHasGroup() const {
  if (!view_.sceneShown()) return false;
  for (std::uint64_t id : view_.selection_) {
    const svgscene::Node* node = view_.scene_->find(id);
    if (!node) continue;
    const std::string_view tag = svgscene::local_name(node->tag);
    if (tag == "g" || tag == "a") return true;
  }
  return false;
}

void CanvasSelectCommands::applyNativeSetAttr(std::string_view name, std::string_view domValue,
                                              std::string_view jsValue) {
  if (!view_.sceneShown() || view_.selection_.empty()) return;
  svgscene::Transaction tx = view_.scene_->begin(svgscene::attr_undo_label(name));
  // All edits go into one transaction, so a single undo takes the attribute back on the whole
  // selection.
  for (std::uint64_t id : view_.selection_) tx.set_attr(id, name, domValue);
  tx.set_selection(view_.selection_);
  view_.scene_->commit(tx);
  view_.invalidateDocPicture();
  // `position` counts the applied steps, so the step just committed sits one below it: at position
  // 3 the label is that of history[2].
  const std::string label =
      view_.scene_->position > 0 ? view_.scene_->history[view_.scene_->position - 1].label : std::string();
  wexo_skiaproto_log("[SkiaProto] commit '" + label + "' (" + std::string(name) + "=" + std::string(domValue) +
                     ", undo depth now " + std::to_string(view_.scene_->position) + ")");
  // A master scene owns its document, so the commit notice is enough and the write-back by nids
  // below is skipped.
  if (view_.isSkiaMaster()) {
    view_.fireMasterCommit();
    view_.renderNow();
    return;
  }
  // A standalone scene: hand the change to whoever owns the document.
  std::vector<std::string> nids;
  for (std::uint64_t id : view_.selection_) {
    const svgscene::Node* node = view_.scene_->find(id);
    std::string nid = node ? node->attr("data-wexo-nid") : std::string();
    if (nid.empty()) {
      wexo_skiaproto_log("[SkiaProto][write-back] node " + std::to_string(id) +
                         " not seeded (no data-wexo-nid) — set_attr stays LOCAL");
      continue;
    }
    nids.push_back(std::move(nid));
  }
  if (view_.onNativeSetAttr && !nids.empty()) {
    wexo_skiaproto_log("[SkiaProto][write-back] set_attr -> JS: " + std::to_string(nids.size()) + " nid(s) " +
                       std::string(name) + "=" + std::string(jsValue));
    // The scene received `domValue`, while the owner gets `jsValue`, the same change in the form
    // meant for it.
    view_.onNativeSetAttr(nids, std::string(name), std::string(jsValue));
  }
  view_.renderNow();
}

// The nid is stored before the checks, so a node that is not in the tree yet stays pending; it is
// cleared once the node is selected. An empty nid cancels whatever was pending.
void CanvasSelectCommands::selectCreatedNid(std::string_view nid) {
  view_.pendingCreatedNid_ = std::string(nid);
  if (!view_.sceneShown() || nid.empty()) return;
  const svgscene::Node* node = find_by_nid(view_.scene_->root, nid);
  if (!node) return;
  view_.setSelection({node->id});
  view_.lastEmittedSelNids_ = {std::string(nid)};
  view_.pendingCreatedNid_.clear();
  view_.renderNow();
}

}  // namespace skiabridge

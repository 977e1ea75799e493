/*
 * Keeps the Layers palette in step with the raster document's layer tree and carries its commands
 * out on the model. Selection, collapsed groups and colour labels live here and not in the model,
 * keyed by layer id. refresh reads the tree, drops palette state for layers that are gone, lets
 * the selection follow a newly active layer and then builds the row data that the list draws.
 * Document edits go through run_command, which logs a success and reports a refusal. Moving to
 * another layer usually turns mask targeting off first, so that the next edit does not land on a
 * mask by surprise.
 */
#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoWindowView.h"
#include "Brenlow/doc-manager/WexoLayerRoads.h"
#include "Brenlow/models/dialogs/WexoLayerLabelColor.h"
#include "Brenlow/models/window-controller/WexoLayerMenuCommands.h"
#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/layer_thumbnails.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

// Covers the fields of a row that the model reports. Thumbnails, effects and blending options are
// not among them, which is why refresh rebuilds the row data even when all rows are equal.
bool same_layer_row(const skiabridge::WexoDivuzLayerInfo& a, const skiabridge::WexoDivuzLayerInfo& b) {
  return a.layerId == b.layerId && a.parentId == b.parentId && a.index == b.index && a.name == b.name &&
         a.kind == b.kind && a.visible == b.visible && a.effectivelyVisible == b.effectivelyVisible &&
         a.locked == b.locked && a.opacity == b.opacity && a.blendKey == b.blendKey &&
         a.clipToBelow == b.clipToBelow && a.hasMask == b.hasMask && a.maskEnabled == b.maskEnabled &&
         a.maskLinked == b.maskLinked && a.isBackground == b.isBackground && a.depth == b.depth &&
         a.isActive == b.isActive && a.isLinked == b.isLinked && a.hasVectorMask == b.hasVectorMask;
}

// Strips spaces and tabs at both ends and leaves inner ones: "  a b " becomes "a b". Text made up
// of blanks alone becomes empty, which rename takes as no name.
std::string trim_spaces(const std::string& text) {
  auto space = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t begin = 0, end = text.size();
  while (begin < end && space(text[begin])) ++begin;
  while (end > begin && space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

// Runs one document command. The call gets the model and a place for an error text, and returns
// true on success. An empty text on failure is passed on as none, so the report can tell a refusal
// with a reason from one without. Nothing is refreshed here.
template <class Call>
void WexoDivuzLayersVM::run_command(const std::string& title, Call call) {
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  skiabridge::RasterSession* m = model();
  if (!controller || !m) return;
  std::string error;
  if (call(*m, &error)) {
    // Read after the call, so the name and count are those that the command left behind: after a
    // deletion the log names the layer that is active now.
    utilities::WexoDebugLog::log("layer", title + " \u2014 " + m->activeLayerName() + " (" +
                                              std::to_string(m->layerCount()) + " layers)");
  } else {
    controller->roads().raster_command_roads().reportFailure(
        title, error.empty() ? std::nullopt : std::optional<std::string>(error));
  }
}

void WexoDivuzLayersVM::refresh() {
  skiabridge::RasterSession* m = model();
  if (!m) {
    if (isDivuz()) isDivuz.set(false);
    if (!rows().empty()) rows.set({});
    row_data_.clear();
    return;
  }
  if (!isDivuz()) isDivuz.set(true);
  std::vector<Row> next = m->layers().layerTree();
  // The sizes are compared first because this form of std::equal reads as many published rows as
  // there are new ones.
  const bool same = next.size() == rows().size() &&
                    std::equal(next.begin(), next.end(), rows().begin(), same_layer_row);
  if (!same) rows.set(std::move(next));
  // Palette state is checked against these ids below, so labels, collapsed groups and selection do
  // not keep layers that left the tree. Each set is published only when something was dropped.
  std::set<Id> ids;
  for (const Row& r : rows()) ids.insert(r.layerId);
  std::map<Id, std::string> labels;
  for (const auto& [id, name] : label_colors()) {
    if (ids.count(id)) labels[id] = name;
  }
  if (labels != label_colors()) label_colors.set(labels);
  std::set<Id> closed;
  for (Id id : collapsed()) {
    if (ids.count(id)) closed.insert(id);
  }
  if (closed != collapsed()) collapsed.set(closed);
  std::set<Id> kept;
  for (Id id : selectedIds()) {
    if (ids.count(id)) kept.insert(id);
  }
  if (kept != selectedIds()) selectedIds.set(kept);
  // Without an anchor, extendSelection starts from the active layer.
  if (selectionAnchor && !ids.count(*selectionAnchor)) selectionAnchor.reset();
  const Id active = m->layers().activeLayerId();
  // The selection follows the active layer only when that layer changed since the last refresh;
  // otherwise each refresh could undo the user's own choice. With {3, 5} selected, a move to 5
  // keeps both, while a move to 7 gives {7}.
  if (active != lastSyncedActiveId) {
    lastSyncedActiveId = active;
    if (active != 0 && ids.count(active) && !selectedIds().count(active)) {
      selectedIds.set({active});
      selectionAnchor = active;
    }
  }
  // Comes after the pruning and the selection change above, since the row data carries the
  // selected and collapsed flags.
  rebuild_row_data();
  contentTick.set(contentTick() + 1);
  if (std::shared_ptr<WexoWindowSession> controller = boundDoc()) controller->view().sync_window_titles();
}

// Builds the drawn rows from the visible ones, so children of a collapsed group get no data. It
// must run after any change to selection, collapsed groups or labels, because the result is a
// snapshot.
void WexoDivuzLayersVM::rebuild_row_data() {
  row_data_.clear();
  skiabridge::RasterSession* m = model();
  if (!m) return;
  const Id active = m->layers().activeLayerId();
  const bool maskTargeted = m->channelsAndMasks().maskTargeted();
  const Id maskView = m->channelsAndMasks().maskViewLayerId();
  for (const Row& r : visibleRows()) {
    WexoDivuzLayersRowData d;
    d.layerId = r.layerId;
    d.parentId = r.parentId;
    d.index = r.index;
    d.name = r.name;
    d.kind = r.kind;
    d.isLinked = r.isLinked;
    d.visible = r.visible;
    d.effectivelyVisible = r.effectivelyVisible;
    d.locked = r.locked;
    d.clipToBelow = r.clipToBelow;
    d.hasMask = r.hasMask;
    d.maskEnabled = r.maskEnabled;
    d.maskLinked = r.maskLinked;
    d.isBackground = r.isBackground;
    d.isActive = r.isActive;
    d.depth = r.depth;
    d.isGroup = r.kind == 2;
    d.isSmartObject = r.kind == 3;
    d.isAdjustment = r.kind == 4;
    d.isSelected = selectedIds().count(r.layerId) > 0;
    d.collapsed = collapsed().count(r.layerId) > 0;
    // On the active row exactly one of these two flags is set; on other rows both are false.
    d.targetingMask = r.layerId == active && maskTargeted;
    d.targetingPixels = r.layerId == active && !maskTargeted;
    // The row must have a mask as well, so the mark cannot show on a layer without one.
    d.maskViewing = r.hasMask && maskView == r.layerId;
    d.contentEpoch = m->thumbnails().contentEpochForLayer(r.layerId);
    d.hasBlendingOptions = m->layers().hasActiveBlendingOptions(r.layerId) || m->layers().hasLayerEffects(r.layerId);
    if (auto label = label_colors().find(r.layerId); label != label_colors().end()) {
      d.labelHex = WexoLayerLabelColor::color(label->second).hex;
    }
    row_data_.push_back(std::move(d));
  }
}

std::vector<WexoDivuzLayersRowData> WexoDivuzLayersVM::listRowData() const { return row_data_; }

std::optional<WexoDivuzLayersVM::Row> WexoDivuzLayersVM::activeRow() const {
  for (const Row& r : rows()) {
    if (r.isActive) return r;
  }
  return std::nullopt;
}

// The pointer leads into the published rows and is good until they are replaced. Callers copy what
// they need before running a command that may lead to a refresh.
const WexoDivuzLayersVM::Row* WexoDivuzLayersVM::row(Id id) const {
  for (const Row& r : rows()) {
    if (r.layerId == id) return &r;
  }
  return nullptr;
}

// The layers that a command on one row acts on. If that row belongs to a selection of two or more,
// the whole selection is returned in tree order, not in the order of clicking; otherwise just the
// row. With {4, 7, 9} selected, a command on 7 takes all three and one on 2 takes {2}.
std::vector<WexoDivuzLayersVM::Id> WexoDivuzLayersVM::selectedRows(Id id, bool includeBackground) const {
  if (selectedIds().size() >= 2 && selectedIds().count(id)) {
    std::vector<Id> out;
    for (const Row& r : rows()) {
      if (selectedIds().count(r.layerId) && (includeBackground || !r.isBackground)) out.push_back(r.layerId);
    }
    if (!out.empty()) return out;
  }
  // The background filter does not reach this answer: a background layer asked for on its own is
  // returned even when includeBackground is false.
  return {id};
}

// Asks from the active layer's side, so a selection that does not contain the active layer does
// not count as multiple.
bool WexoDivuzLayersVM::hasMultipleSelection() const {
  skiabridge::RasterSession* m = model();
  if (!m || m->layers().activeLayerId() == 0) return false;
  return selectedRows(m->layers().activeLayerId(), true).size() > 1;
}

bool WexoDivuzLayersVM::hasNonBackgroundLayer() const {
  return std::any_of(rows().begin(), rows().end(), [](const Row& r) { return !r.isBackground; });
}

bool WexoDivuzLayersVM::isSmartObject(Id id) const {
  const Row* r = row(id);
  return r && r->kind == 3;
}

// Both the layer and the one below it must be of kind 1. The model names the neighbour, with 0 for
// none, and its details are asked from the model too, so the answer does not depend on which rows
// are visible.
bool WexoDivuzLayersVM::canMergeDown(Id id) const {
  const Row* r = row(id);
  skiabridge::RasterSession* m = model();
  if (!r || r->kind != 1 || !m) return false;
  const Id below = m->layers().layerBelow(id);
  if (below == 0) return false;
  const std::optional<skiabridge::WexoDivuzLayerInfo> info = m->layers().layerInfo(below);
  return info && info->kind == 1;
}

// Both layers must be listed, differ from each other and not be the background. reorder relies on
// this before it dereferences the target.
bool WexoDivuzLayersVM::canReorder(Id dragged, Id target) const {
  const Row* a = row(dragged);
  const Row* b = row(target);
  return dragged != target && a && b && !a->isBackground && !b->isBackground;
}

bool WexoDivuzLayersVM::isTargetingMask(Id id) const {
  skiabridge::RasterSession* m = model();
  return m && id == m->layers().activeLayerId() && m->channelsAndMasks().maskTargeted();
}

bool WexoDivuzLayersVM::isTargetingPixels(Id id) const {
  skiabridge::RasterSession* m = model();
  return m && id == m->layers().activeLayerId() && !m->channelsAndMasks().maskTargeted();
}

// Hides what lies inside collapsed groups in one pass. It relies on tree order, where a group's
// contents follow it directly at a greater depth.
std::vector<WexoDivuzLayersVM::Row> WexoDivuzLayersVM::visibleRows() const {
  std::vector<Row> out;
  std::optional<std::int64_t> skip;
  for (const Row& r : rows()) {
    if (skip) {
      // With a collapsed group at depth 0, following rows at depths 1 and 2 are skipped. The next
      // row at depth 0 ends the skip and is then looked at itself, so it may start a new one.
      if (r.depth > *skip) continue;
      skip.reset();
    }
    out.push_back(r);
    if (r.kind == 2 && collapsed().count(r.layerId)) skip = r.depth;
  }
  return out;
}

// Clicking the active layer keeps its mask targeted; moving to another layer turns to pixels
// first.
void WexoDivuzLayersVM::selectOnly(Id id) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  if (id != m->layers().activeLayerId()) m->channelsAndMasks().setMaskTargeted(false);
  // Set before the active layer changes, so a refresh that runs during that call already finds the
  // layer selected and leaves the selection alone.
  selectedIds.set({id});
  selectionAnchor = id;
  m->layers().setActiveLayer(id);
}

void WexoDivuzLayersVM::toggleSelection(Id id) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  std::set<Id> ids = selectedIds();
  // An empty selection starts from the active layer: with 3 active, toggling 5 gives {3, 5} and
  // not {5}.
  if (ids.empty() && m->layers().activeLayerId() != 0) ids.insert(m->layers().activeLayerId());
  if (!ids.count(id)) {
    ids.insert(id);
  } else if (ids.size() > 1) {
    ids.erase(id);
  }
  selectedIds.set(ids);
  selectionAnchor = id;
  // A layer that was just taken out of the selection is not made active; the active layer then
  // stays as it was.
  if (ids.count(id) && id != m->layers().activeLayerId()) {
    m->channelsAndMasks().setMaskTargeted(false);
    m->layers().setActiveLayer(id);
  }
  refreshNow();
}

// Selects the run of visible rows between the anchor and the given one, replacing the old
// selection. The anchor stays put, so a second call stretches or shrinks the run from the same
// end.
void WexoDivuzLayersVM::extendSelection(Id id) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  std::vector<Id> list;
  for (const Row& r : visibleRows()) list.push_back(r.layerId);
  const Id anchor = selectionAnchor ? *selectionAnchor : (m->layers().activeLayerId() != 0 ? m->layers().activeLayerId() : id);
  auto a = std::find(list.begin(), list.end(), anchor);
  auto b = std::find(list.begin(), list.end(), id);
  // Either end can be missing, for example an anchor inside a group that has been collapsed since.
  // The click then counts as a plain one.
  if (a == list.end() || b == list.end()) {
    selectOnly(id);
    return;
  }
  // The anchor may lie below the clicked row. With rows 9, 7, 5, 3, anchor 5 and a click on 9, the
  // ends are swapped and {9, 7, 5} is selected. Neither end is list.end() here, so b + 1 is valid.
  if (a > b) std::swap(a, b);
  selectedIds.set(std::set<Id>(a, b + 1));
  if (id != m->layers().activeLayerId()) {
    m->channelsAndMasks().setMaskTargeted(false);
    m->layers().setActiveLayer(id);
  }
  refreshNow();
}

void WexoDivuzLayersVM::selectAllLayers() {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  std::vector<Id> ids;
  // Goes through the full list, so layers inside collapsed groups are selected as well; the
  // background is left out.
  for (const Row& r : rows()) {
    if (!r.isBackground) ids.push_back(r.layerId);
  }
  if (ids.empty()) return;
  selectedIds.set(std::set<Id>(ids.begin(), ids.end()));
  // If the active layer is not among them, as with an active background, the first selected row
  // becomes active, which keeps the active layer inside the selection.
  if (!selectedIds().count(m->layers().activeLayerId())) {
    m->channelsAndMasks().setMaskTargeted(false);
    m->layers().setActiveLayer(ids.front());
  }
  selectionAnchor = m->layers().activeLayerId();
  refreshNow();
}

void WexoDivuzLayersVM::toggleCollapsed(Id id) {
  std::set<Id> closed = collapsed();
  // erase returns 0 when the group was not collapsed, and then it is added.
  if (!closed.erase(id)) closed.insert(id);
  collapsed.set(closed);
  // No command and no refresh follow, so the row data is rebuilt here.
  rebuild_row_data();
}

// The layer is made active first, because the mask flag is read together with the active layer.
// The channel goes back to the composite (-1) before the mask is targeted, so an alpha channel
// does not stay the target beside it.
void WexoDivuzLayersVM::targetMask(Id id) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  if (id != m->layers().activeLayerId()) m->layers().setActiveLayer(id);
  m->channelsAndMasks().setActiveChannel(-1);
  m->channelsAndMasks().setMaskTargeted(true);
  if (std::shared_ptr<WexoWindowSession> controller = boundDoc()) controller->raster().divuz_document_did_change();
  refreshNow();
}

void WexoDivuzLayersVM::targetPixels(Id id) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  if (id != m->layers().activeLayerId()) m->layers().setActiveLayer(id);
  m->channelsAndMasks().setActiveChannel(-1);
  // Same steps as targetMask, but the flag is cleared even when the layer was already active: this
  // is the way from a mask back to its own layer's pixels.
  m->channelsAndMasks().setMaskTargeted(false);
  if (std::shared_ptr<WexoWindowSession> controller = boundDoc()) controller->raster().divuz_document_did_change();
  refreshNow();
}

void WexoDivuzLayersVM::setVisible(bool visible, Id id) {
  run_command(visible ? "Show Layer" : "Hide Layer",
              [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().setLayerVisible(id, visible, e); });
}

void WexoDivuzLayersVM::setLocked(bool locked, Id id) {
  run_command(locked ? "Lock Layer" : "Unlock Layer",
              [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().setLayerLocked(id, locked, e); });
}

void WexoDivuzLayersVM::setBlendKey(const std::string& key, Id id) {
  // An unchanged key ends here without a command. An id that is not listed goes on to the model,
  // which decides about it.
  if (const Row* r = row(id); r && r->blendKey == key) return;
  run_command("Blending Change",
              [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().setLayerBlendKey(id, &key, e); });
}

// Turns percent into the model's 0 to 255 scale. Input outside 0 to 100 is clamped first, so 130
// gives 255. For 33 the sum is 8415 + 50, and dividing by 100 gives 84.
void WexoDivuzLayersVM::setOpacityPercent(std::int64_t percent, Id id) {
  // Whole-number arithmetic, so that 50 gives 128 (halves go up).
  const std::int64_t value = (std::clamp<std::int64_t>(percent, 0, 100) * 255 + 50) / 100;
  // Compared on the model's scale, not in percent: a row at 84 asked for 33 percent is left alone.
  if (const Row* r = row(id); r && r->opacity == value) return;
  run_command("Layer Opacity",
              [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().setLayerOpacity(id, value, e); });
}

// A preview goes straight to the tonal side and not through run_command, so it is neither logged
// nor reported. No key takes the preview away.
void WexoDivuzLayersVM::previewActiveLayerBlend(Id id, const std::optional<std::string>& key) {
  skiabridge::RasterSession* m = boundDoc() ? model() : nullptr;
  if (!m) return;
  if (key) {
    m->tonal().previewLayer(id, *key);
  } else {
    m->tonal().clearBlendPreview();
  }
}

// Blank names and unchanged ones are dropped without a command, so leaving the name field as it
// was does not touch the document.
void WexoDivuzLayersVM::rename(Id id, const std::string& name) {
  const std::string trimmed = trim_spaces(name);
  const Row* r = row(id);
  if (trimmed.empty() || (r && r->name == trimmed)) return;
  run_command("Layer Properties",
              [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().renameLayer(id, trimmed, e); });
}

void WexoDivuzLayersVM::deleteLayers(Id id) {
  // Includes the background, so whether it may be deleted is left to the model.
  const std::vector<Id> ids = selectedRows(id, true);
  if (ids.size() >= 2) {
    run_command("Delete Layers",
                [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().deleteLayers(ids, e); });
  } else {
    run_command("Delete Layer",
                [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().deleteLayer(id, e); });
  }
}

// With one layer concerned and its mask targeted, the mask is deleted and the layer stays. With
// several selected, the layers go, whatever is targeted.
void WexoDivuzLayersVM::deleteTarget(Id id) {
  const Row* r = row(id);
  if (selectedRows(id, true).size() == 1 && r && r->hasMask && isTargetingMask(id)) {
    // run_command returns nothing, so the outcome is carried out through this variable.
    bool deleted = false;
    run_command("Delete Layer Mask", [&](skiabridge::RasterSession& m, std::string* e) {
      deleted = m.channelsAndMasks().deleteMask(id, e);
      return deleted;
    });
    // Once the mask is gone, the flag must not go on pointing at it. After a refusal the mask
    // stays targeted.
    if (deleted) {
      if (skiabridge::RasterSession* m = model()) m->channelsAndMasks().setMaskTargeted(false);
      refreshNow();
    }
    return;
  }
  deleteLayers(id);
}

void WexoDivuzLayersVM::duplicateLayer(Id id) {
  run_command("Duplicate Layer", [&](skiabridge::RasterSession& m, std::string* e) {
    // The model answers with an id, 0 on failure, which is turned into the success flag that
    // run_command expects.
    return m.layers().duplicateLayer(id, nullptr, e) != 0;
  });
}

void WexoDivuzLayersVM::duplicateAllLayers() {
  run_command("Duplicate All Layers", [&](skiabridge::RasterSession& m, std::string* e) {
    return m.layers().duplicateAllLayers(e) != 0;
  });
}

void WexoDivuzLayersVM::deleteHiddenLayers() {
  run_command("Delete Hidden Layers",
              [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().deleteHiddenLayers(e); });
}

void WexoDivuzLayersVM::addMask(Id id) {
  run_command("Add Layer Mask", [&](skiabridge::RasterSession& m, std::string* e) { return m.channelsAndMasks().addMask(id, 0, e); });
}

void WexoDivuzLayersVM::groupSelected(Id id) {
  // Background layers in a multiple selection are left out of the new group.
  const std::vector<Id> ids = selectedRows(id, false);
  run_command("Group Layers",
              [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().groupLayers(ids, "", e) != 0; });
}

void WexoDivuzLayersVM::ungroup(Id id) {
  run_command("Ungroup Layers", [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().ungroup(id, e); });
}

void WexoDivuzLayersVM::mergeDown(Id id) {
  run_command("Merge Down", [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().mergeDown(id, e); });
}

void WexoDivuzLayersVM::mergeSelected(Id id) {
  const std::vector<Id> ids = selectedRows(id, true);
  // A single layer has nothing selected to merge with, so it is merged into the one below.
  if (ids.size() < 2) {
    mergeDown(id);
    return;
  }
  run_command("Merge Layers", [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().mergeLayers(ids, e); });
}

void WexoDivuzLayersVM::toggleMaskLink(Id id) {
  const Row* r = row(id);
  if (!r || !r->hasMask) return;
  // Copied before the command: a refresh during it may replace the rows that r points into.
  const bool linked = r->maskLinked;
  run_command(linked ? "Unlink Layer Mask" : "Link Layer Mask",
              [&](skiabridge::RasterSession& m, std::string* e) { return m.channelsAndMasks().setLayerMaskLinked(id, !linked, e); });
}

void WexoDivuzLayersVM::toggleClipping(Id id) {
  const Row* r = row(id);
  if (!r) return;
  const bool clipped = r->clipToBelow;
  run_command(clipped ? "Release Clipping Mask" : "Create Clipping Mask",
              [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().setLayerClipToBelow(id, !clipped, e); });
}

void WexoDivuzLayersVM::reorder(Id dragged, Id target) {
  if (!canReorder(dragged, target)) return;
  // A copy for the same reason. The dereference is good because canReorder has found the row. The
  // dragged layer takes the target's parent and index, so it may change groups.
  const Row t = *row(target);
  run_command("Layer Order", [&](skiabridge::RasterSession& m, std::string* e) {
    return m.layers().moveLayer(dragged, t.parentId, t.index, e);
  });
}

// Drops a layer into a group, which must be of kind 2. The background cannot be moved in.
void WexoDivuzLayersVM::move(Id dragged, Id group) {
  const Row* a = row(dragged);
  const Row* g = row(group);
  if (dragged == group || !a || a->isBackground || !g || g->kind != 2) return;
  std::set<Id> closed = collapsed();
  // The group is opened so that the dropped layer can be seen. This happens before the move, so it
  // stays open even if the model refuses.
  if (closed.erase(group)) collapsed.set(closed);
  run_command("Layer Order",
              [&](skiabridge::RasterSession& m, std::string* e) { return m.layers().moveLayer(dragged, group, -1, e); });
}

// Labels are palette state and are not sent to the model, so no command runs. An empty name or
// "None" removes the label.
void WexoDivuzLayersVM::setLabelColor(const std::string& name, Id id) {
  std::map<Id, std::string> labels = label_colors();
  if (name.empty() || name == "None") {
    labels.erase(id);
  } else {
    labels[id] = name;
  }
  label_colors.set(labels);
  rebuild_row_data();
}

// Opens the style dialog on the first effect that is switched on, going by the order of the table
// and not by when effects were added. With both "st.on" and "ds.on" true, the stroke section
// opens; with none on, the drop shadow does.
void WexoDivuzLayersVM::openLayerStyle(Id id) {
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  skiabridge::RasterSession* m = model();
  if (!controller || !m) return;
  using Section = WexoLayerStyleDialogView::Section;
  static const std::pair<const char*, Section> kSwitches[] = {
      {"be.on", Section::bevel},         {"st.on", Section::stroke},        {"is.on", Section::innerShadow},
      {"ig.on", Section::innerGlow},     {"sa.on", Section::satin},         {"co.on", Section::colorOverlay},
      {"go.on", Section::gradientOverlay}, {"og.on", Section::outerGlow},   {"ds.on", Section::dropShadow},
      {"cr.on", Section::cornerRadius},
  };
  Section section = Section::dropShadow;
  const skiabridge::WexoLayerEffectsDictionary effects = m->layers().layerEffects(id).value_or(skiabridge::WexoLayerEffectsDictionary{});
  for (const auto& [key, candidate] : kSwitches) {
    auto it = effects.find(key);
    if (it == effects.end()) continue;
    // A value stored under the key with another type than bool gives null here and counts as off.
    const bool* on = std::get_if<bool>(&it->second);
    if (on && *on) {
      section = candidate;
      break;
    }
  }
  controller->roads().layer_roads().layerStyleCommands().showLayerStyle(id, section, false);
}

// Goes to the window's own layer commands and not through run_command, so nothing is logged or
// reported here.
void WexoDivuzLayersVM::newLayer() {
  if (std::shared_ptr<WexoWindowSession> controller = boundDoc(); controller && model()) {
    controller->roads().layer_roads().layerCommands().newLayer();
  }
}

}  // namespace brenlow

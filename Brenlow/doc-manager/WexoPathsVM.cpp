/*
 * Keeps the paths list of the bound raster document, with its selection and active path, and
 * carries out the commands on it. refresh() pulls the rows and the active path from the model and
 * repairs the selection to match. Commands go the other way: they change the model through its
 * paths job, report a refusal, and mostly end in changed(), which tells the document and
 * refreshes. Dialogs remember the window that opened them, and their result is used only while
 * this object is still bound to that window.
 */
#include "Brenlow/doc-manager/WexoPathsVM.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/dialogs/WexoFillStrokeDialogWidgets.h"
#include "Brenlow/dialogs/WexoPathDialogWidgets.h"
#include "Brenlow/models/dialogs/WexoPathDialogs.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "SkiaBridge/values/WexoDivuzFillOptions.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// The path data is compared too, so reshaping a path counts as a change even when its name and
// flags stay the same.
bool same_path_row(const skiabridge::WexoDivuzPathInfo& a, const skiabridge::WexoDivuzPathInfo& b) {
  return a.pathId == b.pathId && a.name == b.name && a.isWorkPath == b.isWorkPath && a.isSaved == b.isSaved &&
         a.isClipping == b.isClipping && a.isVectorMask == b.isVectorMask &&
         a.vectorMaskLayerId == b.vectorMaskLayerId && a.isActive == b.isActive && a.pathData == b.pathData;
}

void report_path_refusal(const std::string& words, const std::string& error, const std::string& fallback) {
  WexoErrorWindow::report(palette_failure_text(words, error, fallback));
}

}  // namespace

// The instance is never deleted, so the `this` held by dialog callbacks stays valid until the
// process ends.
WexoPathsVM& WexoPathsVM::shared() {
  static WexoPathsVM* vm = new WexoPathsVM();
  return *vm;
}

void WexoPathsVM::refresh() {
  skiabridge::RasterSession* m = model();
  if (!m) {
    // Here and below a field is set only when its value differs, so a refresh that finds nothing
    // new sets nothing.
    if (isDivuz()) isDivuz.set(false);
    if (hasSelection()) hasSelection.set(false);
    if (!rows().empty()) rows.set({});
    if (!selectedIds().empty()) selectedIds.set({});
    anchorId.reset();
    return;
  }
  if (!isDivuz()) isDivuz.set(true);
  if (hasSelection() != m->selection().hasSelection()) hasSelection.set(m->selection().hasSelection());
  std::vector<Row> next = m->pathsJob().list();
  // The sizes must be compared first: this form of std::equal takes its length from the first
  // range and would read past a shorter second one.
  const bool same = next.size() == rows().size() &&
                    std::equal(next.begin(), next.end(), rows().begin(), same_path_row);
  if (!same) rows.set(std::move(next));
  // Collected from rows() after the update above, so selected ids and an anchor whose path has
  // gone are dropped against the new list.
  std::set<std::string> ids;
  for (const Row& row : rows()) ids.insert(row.pathId);
  std::set<std::string> kept;
  for (const std::string& id : selectedIds()) {
    if (ids.count(id)) kept.insert(id);
  }
  if (kept != selectedIds()) selectedIds.set(kept);
  if (anchorId && !ids.count(*anchorId)) anchorId.reset();
  // The active path has the last word. If A and B are selected and the model makes C active, the
  // selection becomes C alone with the anchor on it; if B is active, both stay selected.
  if (std::optional<Row> active = activeRow()) {
    if (!selectedIds().count(active->pathId)) {
      selectedIds.set({active->pathId});
      anchorId = active->pathId;
    }
  } else if (!selectedIds().empty()) {
    // With no active path the selection is emptied, even though its rows may still be in the list.
    selectedIds.set({});
    anchorId.reset();
  }
}

std::optional<WexoPathsVM::Row> WexoPathsVM::activeRow() const {
  for (const Row& row : rows()) {
    if (row.isActive) return row;
  }
  return std::nullopt;
}

// Changes the model first and then tells the canvas, when there is a view. It does not refresh the
// list, so callers do that once their own selection is in place.
void WexoPathsVM::set_active_path(const std::string& pathId) {
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  skiabridge::RasterSession* m = model();
  if (!m) return;
  m->pathsJob().setActivePathId(pathId);
  if (controller && controller->document().main_skia_view())
    controller->document().main_skia_view()->canvas().rasterPaths().divuzActivePathDidChange();
}

// For edits of the document. Calls that merely choose rows use refreshNow() alone and so do not
// report a document change.
void WexoPathsVM::changed() {
  if (std::shared_ptr<WexoWindowSession> controller = boundDoc()) controller->raster().divuz_document_did_change();
  refreshNow();
}

void WexoPathsVM::select(const Row& row) {
  if (!model()) return;
  // The selection is set before the path is made active, so the refresh at the end finds the two
  // in agreement.
  selectedIds.set({row.pathId});
  anchorId = row.pathId;
  set_active_path(row.pathId);
  refreshNow();
}

void WexoPathsVM::toggleSelection(const Row& row) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  std::set<std::string> ids = selectedIds();
  if (ids.count(row.pathId)) {
    // The last selected row cannot be toggled off; deselectAll() is the way to an empty selection.
    if (ids.size() == 1) return;
    ids.erase(row.pathId);
    selectedIds.set(ids);
    // The anchor moves to the clicked row even as that row leaves the selection, so the next range
    // starts from it.
    anchorId = row.pathId;
    // The active path has to stay inside the selection, or the refresh would shrink the selection
    // back to it. With B and C selected and B active, toggling B off makes C active. The first
    // remaining row in list order is taken.
    if (m->pathsJob().activePathId() == row.pathId) {
      for (const Row& r : rows()) {
        if (ids.count(r.pathId)) {
          set_active_path(r.pathId);
          break;
        }
      }
    }
  } else {
    ids.insert(row.pathId);
    selectedIds.set(ids);
    anchorId = row.pathId;
    set_active_path(row.pathId);
  }
  refreshNow();
}

void WexoPathsVM::extendSelection(const Row& row) {
  if (!model()) return;
  const std::vector<Row>& list = rows();
  // Gives the row's place in the list, or -1 when the id is not there.
  auto position = [&](const std::string& id) -> std::ptrdiff_t {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].pathId == id) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  };
  const std::ptrdiff_t clicked = position(row.pathId);
  if (clicked < 0) return;
  const std::ptrdiff_t anchor = anchorId ? position(*anchorId) : -1;
  // With no anchor to measure from, the click acts as a plain select and sets one.
  if (anchor < 0) {
    select(row);
    return;
  }
  std::set<std::string> ids;
  // The range includes both ends and runs either way. The anchor stays put, so later clicks pivot
  // on it: with the anchor at 4, a click at 1 selects 1 to 4, and a click at 6 then selects 4 to
  // 6.
  for (std::ptrdiff_t i = std::min(anchor, clicked); i <= std::max(anchor, clicked); ++i) ids.insert(list[i].pathId);
  selectedIds.set(ids);
  set_active_path(row.pathId);
  refreshNow();
}

void WexoPathsVM::deselectAll() {
  if (!model()) return;
  selectedIds.set({});
  anchorId.reset();
  // The empty id stands for no active path. Were one still active, the refresh would select it
  // again.
  set_active_path("");
  refreshNow();
}

// A command on a row inside a selection of two or more covers the whole selection, in list order;
// on a row outside it, that row alone.
std::vector<std::string> WexoPathsVM::targetIds(const std::string& pathId) const {
  if (selectedIds().size() >= 2 && selectedIds().count(pathId)) {
    std::vector<std::string> out;
    for (const Row& row : rows()) {
      if (selectedIds().count(row.pathId)) out.push_back(row.pathId);
    }
    return out;
  }
  return {pathId};
}

// Picks the row to activate after a delete: the first survivor below the lowest deleted row, else
// the nearest one above. In A, B, C, D, deleting B and C gives D, and deleting C and D gives B.
// Gives none when no row survives or none of the ids is in the list.
std::optional<std::string> WexoPathsVM::nextActiveId(const std::vector<std::string>& deleting) const {
  const std::vector<Row>& list = rows();
  auto deleted = [&](const Row& row) {
    return std::find(deleting.begin(), deleting.end(), row.pathId) != deleting.end();
  };
  std::ptrdiff_t last = -1;
  bool survivor = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (deleted(list[i])) {
      last = static_cast<std::ptrdiff_t>(i);
    } else {
      survivor = true;
    }
  }
  if (last < 0 || !survivor) return std::nullopt;
  for (std::size_t i = static_cast<std::size_t>(last) + 1; i < list.size(); ++i) {
    if (!deleted(list[i])) return list[i].pathId;
  }
  for (std::ptrdiff_t i = last - 1; i >= 0; --i) {
    if (!deleted(list[i])) return list[i].pathId;
  }
  return std::nullopt;
}

void WexoPathsVM::beginRename(const Row& row) {
  // The text is filled in before the id marks the row as being edited.
  editingName.set(row.name);
  editingId.set(row.pathId);
}

void WexoPathsVM::commitRename() {
  const std::optional<std::string> id = editingId();
  const std::string name = editingName();
  // Editing ends here whatever follows, which is why the id and name are copied first. An empty
  // name leaves the path as it was.
  editingId.set(std::nullopt);
  skiabridge::RasterSession* m = model();
  if (!id || !m || name.empty()) return;
  if (!m->pathsJob().renamePath(*id, name)) report_path_refusal("Rename Path", "", "the path could not be renamed");
  changed();
}

void WexoPathsVM::newPath() {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  bool ok = false;
  std::optional<Row> work;
  for (const Row& row : rows()) {
    if (row.isWorkPath) {
      work = row;
      break;
    }
  }
  if (work) {
    // An existing work path is saved in place of making a new one.
    ok = m->pathsJob().savePath(work->pathId, "");
  } else {
    // The data is a lone move-to, a path with a starting point and no segments. An empty id in
    // return means failure.
    ok = !m->pathsJob().createPathWithData("M0,0", "saved", "", "New Path").empty();
  }
  if (!ok) report_path_refusal("New Path", "", "the path could not be made");
  changed();
}

void WexoPathsVM::savePath(const Row& row, const std::optional<std::string>& name) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  // A missing name is passed on as an empty one, as newPath() does.
  if (!m->pathsJob().savePath(row.pathId, name.value_or(""))) report_path_refusal("Save Path", "", "the path could not be saved");
  changed();
}

void WexoPathsVM::duplicatePath(const Row& row) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  // The job returns the new path's id, and an empty one means no copy was made.
  if (m->pathsJob().duplicatePath(row.pathId).empty()) {
    report_path_refusal("Duplicate Path", "", "the path could not be copied");
  }
  changed();
}

void WexoPathsVM::deleteRow(const Row& row) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  const std::vector<std::string> targets = targetIds(row.pathId);
  // Worked out before the delete, while rows() still shows where the doomed rows stand.
  const std::optional<std::string> next = nextActiveId(targets);
  const bool ok = targets.size() == 1 ? m->pathsJob().deletePath(row.pathId) : m->pathsJob().deletePaths(targets);
  if (!ok) {
    report_path_refusal(targets.size() == 1 ? "Delete Path" : "Delete Paths", "", "the path could not be deleted");
    // A refused delete refreshes the list but does not report a document change, and the selection
    // is kept.
    refreshNow();
    return;
  }
  // Cleared first so that no deleted id lingers; the refresh in changed() then selects the newly
  // active row. When no row survives, there is nothing to activate.
  selectedIds.set({});
  anchorId.reset();
  if (next) set_active_path(*next);
  changed();
}

void WexoPathsVM::deleteCurrent() {
  const std::vector<Row>& list = rows();
  if (list.empty()) return;
  // The target is the active path, else the first selected row, else the last in the list.
  // deleteRow() may still widen it to the whole selection.
  std::optional<Row> target = activeRow();
  if (!target) {
    for (const Row& row : list) {
      if (selectedIds().count(row.pathId)) {
        target = row;
        break;
      }
    }
  }
  if (!target) target = list.back();
  const Row row = *target;
  deleteRow(row);
}

void WexoPathsVM::setClippingPath(const std::string& pathId, double flatness) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  // An empty id is a valid argument here: the clipping dialog sends one with flatness 0 from its
  // second callback.
  if (!m->pathsJob().setClippingPath(pathId, flatness)) {
    report_path_refusal("Clipping Path", "", "the clipping path could not be set");
  }
  changed();
}

std::vector<WexoPathsVM::Row> WexoPathsVM::savedRows() const {
  std::vector<Row> out;
  for (const Row& row : rows()) {
    // Work paths and vector masks are left out, so the clipping dialog does not offer them.
    if (!row.isWorkPath && !row.isVectorMask) out.push_back(row);
  }
  return out;
}

void WexoPathsVM::loadAsSelection(const Row& row, std::int64_t combine, double feather, bool antiAlias) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  std::string error;
  // A refusal is reported, but changed() still runs afterwards, as in the other commands below.
  if (!m->pathsJob().pathToSelection(row.pathId, combine, feather, antiAlias, &error)) {
    report_path_refusal("Make Selection", error, "the operation was refused");
  }
  changed();
}

void WexoPathsVM::makeWorkPath(double tolerance) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  std::string error;
  // Success is judged by the new path's id; an empty one means refusal.
  if (m->pathsJob().makeWorkPathFromSelectionTolerance(tolerance, &error).empty()) {
    report_path_refusal("Make Work Path", error, "the operation was refused");
  }
  changed();
}

void WexoPathsVM::fill(const Row& row) { fillWith(row, skiabridge::WexoDivuzFillOptions{}, true); }

void WexoPathsVM::fillWith(const Row& row, skiabridge::WexoDivuzFillOptions options, bool antiAlias) {
  skiabridge::RasterSession* m = model();
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  if (!m || !controller) return;
  // The colours come from the window's panel at the moment of filling and replace whatever the
  // caller put in the options: its fill as foreground, its stroke as background.
  options.foreground = hex_to_rgb_default_black(controller->palettes().svg_info_panel_sui_vm()->fillHex());
  options.background = hex_to_rgb_default_white(controller->palettes().svg_info_panel_sui_vm()->strokeHex());
  std::string error;
  if (!m->pathsJob().fillPath(row.pathId, options, antiAlias, &error)) {
    report_path_refusal("Fill Path", error, "the operation was refused");
  }
  changed();
}

void WexoPathsVM::stroke(const Row& row, double width, bool useBrushDiameter) {
  skiabridge::RasterSession* m = model();
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  if (!m || !controller) return;
  if (useBrushDiameter) {
    width = platform::UserDefaults::shared().get_double("bq.brush.diameter", 13);
    // Written as a negated test so that NaN is caught along with zero and negative values; each of
    // them gives 13, the same width as when no diameter is stored.
    if (!(width > 0)) width = 13;
  }
  std::string error;
  // The stroke is painted in the panel's fill colour, not its stroke colour.
  if (!m->pathsJob().strokePath(row.pathId, width,
                                hex_to_rgb_default_black(controller->palettes().svg_info_panel_sui_vm()->fillHex()),
                                &error)) {
    report_path_refusal("Stroke Path", error, "the operation was refused");
  }
  changed();
}

// ---- Dialogs ----

void WexoPathsVM::present(QWidget* content, const std::string& title) {
  // The widget arrives with no owner, so it is deleted here when there is no window to show it.
  std::shared_ptr<WexoWindowSession> controller = boundDoc();
  if (!controller) {
    delete content;
    return;
  }
  controller->dialogs().present_aux_dialog(content, title);
}

bool WexoPathsVM::take_result(const std::weak_ptr<WexoWindowSession>& opener) {
  std::shared_ptr<WexoWindowSession> controller = opener.lock();
  if (!controller) return false;
  // The dialog closes before the binding is checked, so it goes away even if its result is then
  // dropped.
  controller->dialogs().close_aux_dialog();
  // A palette rebound to another window meanwhile leaves the result unused.
  return boundDoc() == controller;
}

// The cancel half of take_result(): it closes the dialog in the window that opened it, wherever
// this object is bound by then.
void WexoPathsVM::close_dialog(const std::weak_ptr<WexoWindowSession>& opener) {
  if (std::shared_ptr<WexoWindowSession> controller = opener.lock()) controller->dialogs().close_aux_dialog();
}

void WexoPathsVM::showMakeSelection(const Row& row) {
  // The callbacks hold the window weakly, so an open dialog does not keep it alive. They hold the
  // row by value, because a refresh may replace the list while the dialog is up.
  const std::weak_ptr<WexoWindowSession> opener = boundDoc();
  if (opener.expired()) return;
  auto dialog = std::make_shared<WexoPathMakeSelectionDialog>(
      [this, opener, row](double feather, bool antiAlias, WexoDivuzCombine combine) {
        if (!take_result(opener)) return;
        loadAsSelection(row, static_cast<std::int64_t>(combine), feather, antiAlias);
      },
      [this, opener] { close_dialog(opener); });
  present(new WexoPathMakeSelectionDialogWidget(dialog), "Make Selection");
}

void WexoPathsVM::showMakeWorkPath() {
  const std::weak_ptr<WexoWindowSession> opener = boundDoc();
  if (opener.expired()) return;
  auto dialog = std::make_shared<WexoPathToleranceDialog>(
      [this, opener](double tolerance) {
        if (!take_result(opener)) return;
        // Runs on the selection as it stands when the dialog is accepted, not when it was opened.
        makeWorkPath(tolerance);
      },
      [this, opener] { close_dialog(opener); });
  present(new WexoPathToleranceDialogWidget(dialog), "Make Work Path");
}

void WexoPathsVM::showFillPath(const Row& row) {
  const std::weak_ptr<WexoWindowSession> opener = boundDoc();
  if (opener.expired()) return;
  const bool hasPattern = skiabridge::SelectionJob::hasPattern();
  auto dialog = std::make_shared<WexoPathFillDialog>(
      hasPattern, skiabridge::SelectionJob::patternName(),
      WexoPathFillDialogValues::load(platform::UserDefaults::shared(), hasPattern),
      [this, opener, row](const WexoPathFillDialogValues& values) {
        // Stored before the window check, so the chosen settings are remembered even when the fill
        // itself is dropped.
        values.store(platform::UserDefaults::shared());
        if (!take_result(opener)) return;
        skiabridge::WexoDivuzFillOptions options;
        options.use = static_cast<std::int64_t>(values.use);
        // The opacity is rounded to a whole number before it is converted.
        options.opacity = opacityByte(std::round(values.opacity));
        options.mode = static_cast<std::int64_t>(values.mode);
        options.preserveTransparency = values.preserveTransparency ? 1 : 0;
        fillWith(row, options, values.antiAlias);
      },
      [this, opener] { close_dialog(opener); });
  present(new WexoPathFillDialogWidget(dialog), "Fill Path");
}

void WexoPathsVM::showStrokePath(const Row& row) {
  const std::weak_ptr<WexoWindowSession> opener = boundDoc();
  if (opener.expired()) return;
  const double diameter = platform::UserDefaults::shared().get_double("bq.brush.diameter", 0);
  auto dialog = std::make_shared<WexoPathStrokeDialog>(
      pathDialogWholeText(diameter, "13"),
      [this, opener, row](double width) {
        if (!take_result(opener)) return;
        // The width typed in the dialog is used as it is; true here would replace it with the
        // stored brush diameter.
        stroke(row, width, false);
      },
      [this, opener] { close_dialog(opener); });
  present(new WexoPathStrokeDialogWidget(dialog), "Stroke Path");
}

void WexoPathsVM::showSavePath(const Row& row) {
  const std::weak_ptr<WexoWindowSession> opener = boundDoc();
  if (opener.expired()) return;
  // A work path is offered the name "Path 1"; any other row is offered its own name.
  auto dialog = std::make_shared<WexoPathNameDialog>(
      row.isWorkPath ? std::string("Path 1") : row.name, "Save Path",
      [this, opener, row](const std::string& name) {
        if (!take_result(opener)) return;
        savePath(row, name);
      },
      [this, opener] { close_dialog(opener); });
  present(new WexoPathNameDialogWidget(dialog), "Save Path");
}

void WexoPathsVM::showClippingPath() {
  const std::weak_ptr<WexoWindowSession> opener = boundDoc();
  if (opener.expired()) return;
  skiabridge::RasterSession* m = model();
  std::vector<std::string> names;
  for (const Row& row : savedRows()) names.push_back(row.name);
  std::string name = m ? m->pathsJob().clippingPathName() : std::string();
  // When the document names no clipping path, the first saved path is offered; with no saved paths
  // the name stays empty.
  if (name.empty() && !names.empty()) name = names.front();
  const std::string flatness = pathDialogWholeText(m ? m->pathsJob().clippingFlatness() : 0, "");
  auto dialog = std::make_shared<WexoPathClippingDialog>(
      std::move(names), std::move(name), flatness,
      [this, opener](const std::string& chosen, double flat) {
        if (!take_result(opener)) return;
        std::string id;
        // The dialog returns a name, so the id is looked up in the rows as they are now, and the
        // first match in list order is taken. If none matches, the id stays empty.
        for (const Row& row : savedRows()) {
          if (row.name == chosen) {
            id = row.pathId;
            break;
          }
        }
        setClippingPath(id, flat);
      },
      [this, opener] {
        if (!take_result(opener)) return;
        setClippingPath("", 0);
      },
      [this, opener] { close_dialog(opener); });
  present(new WexoPathClippingDialogWidget(dialog), "Clipping Path");
}

}  // namespace brenlow

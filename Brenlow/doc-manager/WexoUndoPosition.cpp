/*
 * Turns each new undo position into the end of the boot window, a published value for the bottom
 * panel and fresh Undo and Redo titles. The first two happen at once inside note; the titles wait
 * for a debounce timer and then come from the raster model directly or from the vector engine on a
 * later main queue turn.
 */
#include "Brenlow/doc-manager/WexoUndoPosition.h"

#include <memory>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/window-controller/window_title_detail.h"
#include "Brenlow/doc-manager/undo_menu_titles.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/main_queue.h"

namespace brenlow {

void WexoUndoPosition::note(std::optional<std::int64_t> pointer) {
  std::int64_t position = pointer.value_or(0);
  advanceBootWindow(position);
  manager_.view().push_ruler_origin();
  position_ = position;
  SVGBottomPanelVM& panel = *manager_.palettes().svg_bottom_panel_sui_vm();
  // Set only when it differs, so noting the same position twice publishes once.
  if (panel.svg_undo_stack() != position) panel.svg_undo_stack.set(position);
  std::weak_ptr<WexoDocManager> weak = manager_.weak_from_this();
  // Each call replaces the timer held here, so a run of quick steps ends in one retitling.
  refreshTitlesTask_ = platform::Timer::once(WexoDocManager::kUndoTitlesDebounce, [weak] {
    if (auto self = weak.lock()) self->document().undo_position().refreshTitles();
  });
}

void WexoUndoPosition::advanceBootWindow(std::int64_t position) {
  // While advance returns false the position is treated as part of loading, and the document is
  // not marked.
  if (!bootWindow_.advance(position)) return;
  if (manager_.document().xdoc()) {
    manager_.document().xdoc()->end_boot_window();
    if (manager_.document().boot().editor_ready) manager_.document().xdoc()->mark_edited_unless_booting();
  }
}

void WexoUndoPosition::beginBootWindowSettling() {
  std::weak_ptr<WexoDocManager> weak = manager_.weak_from_this();
  bootWindow_.begin_settling([weak] {
    auto self = weak.lock();
    if (self && self->document().xdoc()) self->document().xdoc()->end_boot_window();
  });
}

void WexoUndoPosition::refreshTitles() {
  if (manager_.has_raster_document()) {
    setTitlesFromDivuz(*manager_.raster().divuz_model());
    return;
  }
  // The raster case above returned already; this one looks the window up again when the posted
  // task runs.
  std::weak_ptr<WexoDocManager> weak = manager_.shared_from_this();
  platform::main_queue_post([weak] {
    if (auto self = weak.lock()) self->document().undo_position().refreshTitlesFromEngine();
  });
}

void WexoUndoPosition::setTitles(const std::string& undo_label, const std::string& redo_label) {
  set_undo_titles(undo_menu_title(undo_label), redo_menu_title(redo_label));
}

void WexoUndoPosition::setTitlesFromDivuz(const skiabridge::RasterSession& model) {
  setTitles(model.undoLabel(), model.redoLabel());
}

void WexoUndoPosition::refreshTitlesFromEngine() {
  if (!manager_.vector().current_skia_engine()) return;
  std::string undo;
  std::string redo;
  // Without names from the engine the titles stay as they were.
  if (!manager_.vector().current_skia_engine()->undo_names(&undo, &redo)) return;
  setTitles(undo, redo);
}

void WexoUndoPosition::resetMenuTitles() { set_undo_titles("Undo", "Redo"); }

void WexoUndoPosition::cancel() {
  refreshTitlesTask_.cancel();
  bootWindow_.cancel();
}

}  // namespace brenlow

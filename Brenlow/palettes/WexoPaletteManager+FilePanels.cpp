// The palette manager's part in file panels: a panel shows as a sheet of
// the front document window, the palettes hide while it is open, and an
// orphaned panel is put away.

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <string>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/palette_window_queries.h"
#include "Brenlow/windowing/WexoChildWindows.h"
#include "Brenlow/windowing/text_focus.h"
#include "Brenlow/windowing/window_order.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"

namespace brenlow {

// Shows a file dialog as a window-modal sheet on a usable window, or as a free non-modal window
// when there is none, and keeps the palettes hidden meanwhile. Hiding is counted by
// open_hide_depth_: the outermost begin takes the snapshot and orders the palettes out, and the
// end that brings the count back to 0 shows them again. The dialog's finished signal ends the
// hide, runs the completion and then posts the tidying up. Each begin therefore needs one matching
// end, or the count stays above 0.
void WexoPaletteManager::runFilePanel(QFileDialog* panel, QWidget* window, std::function<void(int)> completion) {
  if (!panel) return;
  endEditingInVisibleWindows();
  // The reject in here emits finished at once, so the older panel's hide ends before the new one
  // begins.
  if (current_file_panel_ && current_file_panel_ != panel) cancelOrphanedFilePanel(current_file_panel_);
  current_file_panel_ = panel;
  panel->setOption(QFileDialog::DontUseNativeDialog);
  beginHidingForPanel();
  QPointer<QFileDialog> weak(panel);
  // Each run adds its own connection. The flag lets a connection act once, so a dialog that is run
  // again does not lower the hide count twice.
  auto done = std::make_shared<bool>(false);
  connect(panel, &QDialog::finished, this, [this, weak, done, completion = std::move(completion)](int result) {
    if (*done) return;
    *done = true;
    endHidingForPanel(wexo_main_window());
    if (completion) completion(result);
    platform::main_queue_post([this, weak] {
      if (!weak) return;
      // The completion may already have started another panel; the comparison keeps that newer one
      // current.
      if (current_file_panel_ == weak) current_file_panel_ = nullptr;
      weak->hide();
      int others = 0;
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != weak && is_file_panel(top)) ++others;
      }
      if (others > 0) {
        utilities::QiroLogger::shared().debug("NE-2046: " + std::to_string(others) +
                                   " other save-panel window(s) still alive after dismissal");
      }
    });
  });
  QWidget* host = window ? window : sheetWindowForFilePanel();
  if (!host) {
    if (sheet_file_panel_ == panel) sheet_file_panel_ = nullptr;
    panel->setWindowModality(Qt::NonModal);
    panel->show();
    panel->raise();
    panel->activateWindow();
    return;
  }
  sheet_file_panel_ = panel;
  // Setting a parent replaces the window flags, so they are passed again with Qt::Dialog;
  // otherwise the panel would be embedded in the host as a plain child.
  if (panel->parentWidget() != host) panel->setParent(host, panel->windowFlags() | Qt::Dialog);
  panel->setWindowModality(Qt::WindowModal);
  panel->open();
}

void WexoPaletteManager::beginHidingForPanel() {
  // A nested begin must not take a new snapshot, since the palettes are already hidden and it
  // would come out empty.
  if (open_hide_depth_ == 0) {
    open_hide_snapshot_.clear();
    for (const std::string& name : paletteNames()) {
      if (isRegisteredPanelVisible(name)) open_hide_snapshot_.push_back(name);
    }
    for (const std::string& name : open_hide_snapshot_) {
      WexoPalettePanel* p = panel(name);
      WexoChildWindows::shared().remove_child(p);
      p->order_out();
    }
  }
  ++open_hide_depth_;
}

void WexoPaletteManager::endHidingForPanel(QWidget* window) {
  if (open_hide_depth_ <= 0) return;
  if (--open_hide_depth_ > 0) return;
  std::vector<std::string> names;
  names.swap(open_hide_snapshot_);
  // Nothing was hidden by the begin, so the stored visibility decides. The depth is already 0
  // here, which restoreVisibility requires.
  if (names.empty()) {
    restoreVisibility(window);
    return;
  }
  for (const std::string& name : names) showPalette(name, window);
}

void WexoPaletteManager::cancelOrphanedFilePanel(QFileDialog* panel) {
  if (!panel) return;
  // Both pointers are cleared before reject, because its finished handlers run inside that call.
  if (current_file_panel_ == panel) current_file_panel_ = nullptr;
  if (sheet_file_panel_ == panel) sheet_file_panel_ = nullptr;
  panel->reject();
  QPointer<QFileDialog> weak(panel);
  platform::main_queue_post([weak] {
    if (weak) weak->hide();
  });
}

QWidget* WexoPaletteManager::sheetWindowForFilePanel() const {
  // A window that already carries a sheet is refused, as are hidden and minimized ones; the caller
  // then shows a free window.
  auto usable = [](QWidget* w) { return w && w->isVisible() && !w->isMinimized() && !has_attached_sheet(w); };
  QWidget* main = wexo_main_window();
  if (document_window_of(main) && usable(main)) return main;
  QWidget* front = window_of(window_session(frontDocumentManager(nullptr)));
  if (usable(front)) return front;
  return nullptr;
}

}  // namespace brenlow

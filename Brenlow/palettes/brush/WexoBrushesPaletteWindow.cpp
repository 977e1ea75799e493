/*
 * Builds the Brushes panel on first demand and moves it in step with Qt's focus changes. Each
 * change of focus window is traced to its top-level widget and goes first to the file-panel check,
 * then, for a main window, to the step that restores a stored-open palette and queues a brush
 * push. Two flags carry the state between events: a pending restore, and a panel hidden behind a
 * file dialog.
 */
#include "Brenlow/palettes/brush/WexoBrushesPaletteWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QLayout>
#include <QMainWindow>
#include <QWindow>

#include "Brenlow/models/brushes/WexoBrushesStore.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/brush/WexoBrushesPaletteView.h"
#include "Brenlow/palettes/palette_window_queries.h"
#include "Brenlow/palettes/self_managed_palette.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr const char* kName = "Brushes";

}  // namespace

WexoBrushesPaletteWindow::WexoBrushesPaletteWindow(WexoPaletteManager& manager)
    : QObject(&manager), manager_(manager) {
  setObjectName("WexoBrushesPaletteWindow");
  restore_pending_ = manager.defaults().get_bool(palette_visible_key(kName), false);
  // The menu rows reach the store before the palette is first built.
  WexoBrushesPaletteView::bindStore(manager);
  if (qApp) {
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
      QWidget* window = top_level_widget_of(focus);
      if (!window) return;
      windowBecameKey(window);
      if (qobject_cast<QMainWindow*>(window)) windowBecameMain(window);
    });
  }
}

// The guarded pointer turns null when the panel is destroyed, so a later call builds a new one.
// The layout is activated before adjustSize so that the size comes from the finished content, and
// the stored frame is applied last so that adjustSize can't override it.
WexoPalettePanel* WexoBrushesPaletteWindow::ensurePanel() {
  if (panel_) return panel_;
  auto* content = new WexoBrushesPaletteView(manager_);
  WexoPalettePanel* panel = makePalettePanel(kName, new WexoPaletteChromeView(manager_, kName, content));
  if (QLayout* layout = panel->layout()) layout->activate();
  panel->adjustSize();
  restore_self_managed_frame(manager_, panel, kName);
  panel_ = panel;
  // The window goes with its manager, whose palettes it reads.
  connect(this, &QObject::destroyed, panel, [panel] { delete panel; });
  return panel;
}

void WexoBrushesPaletteWindow::showPalette() {
  WexoPalettePanel* panel = ensurePanel();
  show_self_managed(manager_, panel, kName);
}

void WexoBrushesPaletteWindow::hidePalette() { hide_self_managed(manager_, panel_, kName); }

void WexoBrushesPaletteWindow::windowBecameMain(QWidget* window) {
  if (restore_pending_) {
    // Cleared before the show, so a focus change caused by showing can't start a second restore.
    restore_pending_ = false;
    manager_.showPalette(kName, window);
  }
  // The posted task may run after this object is gone; the guarded pointer then reads null and
  // nothing is pushed.
  QPointer<WexoBrushesPaletteWindow> self(this);
  platform::main_queue_post([self] {
    if (self) WexoBrushesStore::shared().pushActiveBrushToActiveDocument();
  });
}

void WexoBrushesPaletteWindow::windowBecameKey(QWidget* window) {
  auto* dialog = qobject_cast<QFileDialog*>(window);
  // A late activation of a panel already closed changes nothing.
  if (!dialog || !is_file_panel(window) || !dialog->isVisible() || !panel_ || !panel_->isVisible()) return;
  hidden_for_open_panel_ = true;
  panel_->order_out();
  // A dialog that regains focus is already connected; returning here avoids stacking another
  // destroyed handler, since a lambda can't use Qt::UniqueConnection.
  if (file_panel_ == dialog) return;
  file_panel_ = dialog;
  connect(dialog, &QDialog::finished, this, &WexoBrushesPaletteWindow::filePanelClosing, Qt::UniqueConnection);
  connect(dialog, &QObject::destroyed, this, [this] { filePanelClosing(); });
}

// Reached from both the dialog's finish and its destruction; the flag makes the second call a
// no-op.
void WexoBrushesPaletteWindow::filePanelClosing() {
  file_panel_ = nullptr;
  if (!hidden_for_open_panel_) return;
  hidden_for_open_panel_ = false;
  if (panel_) panel_->order_front();
}

void installBrushesPaletteWindow(WexoPaletteManager& manager) {
  auto* window = new WexoBrushesPaletteWindow(manager);
  register_self_managed(manager, kName, window);
}

}  // namespace brenlow

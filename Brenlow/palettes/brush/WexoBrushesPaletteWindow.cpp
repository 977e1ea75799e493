#include "Brenlow/palettes/brush/WexoBrushesPaletteWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QLayout>
#include <QMainWindow>
#include <QWindow>

#include "Brenlow/models/brushes/WexoBrushesStore.h"
#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/palettes/palette_catalogue.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/brush/WexoBrushesPaletteView.h"
#include "Brenlow/palettes/palette_window_queries.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr const char* kName = "Brushes";

QWidget* top_level_of(QWindow* window) {
  if (!window) return nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowHandle() == window) return top;
  }
  return nullptr;
}

}  // namespace

WexoBrushesPaletteWindow::WexoBrushesPaletteWindow(WexoPaletteManager& manager)
    : QObject(&manager), manager_(manager) {
  setObjectName("WexoBrushesPaletteWindow");
  restore_pending_ = manager.defaults().get_bool(palette_visible_key(kName), false);
  // The menu rows reach the store before the palette is first built.
  WexoBrushesPaletteView::bindStore(manager);
  if (qApp) {
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
      QWidget* window = top_level_of(focus);
      if (!window) return;
      windowBecameKey(window);
      if (qobject_cast<QMainWindow*>(window)) windowBecameMain(window);
    });
  }
}

WexoPalettePanel* WexoBrushesPaletteWindow::ensurePanel() {
  if (panel_) return panel_;
  auto* content = new WexoBrushesPaletteView(manager_);
  WexoPalettePanel* panel = makePalettePanel(kName, new WexoPaletteChromeView(manager_, kName, content));
  if (QLayout* layout = panel->layout()) layout->activate();
  panel->adjustSize();
  const WexoRect stored = rect_from_string(manager_.defaults().get_string(palette_frame_key(kName), ""));
  if (stored.width > 10 && stored.height > 10 && WexoPaletteManager::frameIsMostlyOnScreen(stored))
    set_window_frame(panel, stored);
  panel_ = panel;
  // The window goes with its manager, whose palettes it reads.
  connect(this, &QObject::destroyed, panel, [panel] { delete panel; });
  return panel;
}

void WexoBrushesPaletteWindow::showPalette() {
  WexoPalettePanel* panel = ensurePanel();
  manager_.keepOnScreen(panel, manager_.documentWindow());
  panel->order_front();
  // Kept above the document window, as the docked palettes are, so a click
  // on the document does not bury it.
  manager_.attach(panel, manager_.documentWindow());
  manager_.defaults().set(palette_visible_key(kName), true);
}

void WexoBrushesPaletteWindow::hidePalette() {
  if (!panel_ || !panel_->isVisible()) return;
  manager_.defaults().set(palette_frame_key(kName), rect_string(window_frame(panel_)));
  panel_->order_out();
  manager_.defaults().set(palette_visible_key(kName), false);
}

void WexoBrushesPaletteWindow::windowBecameMain(QWidget* window) {
  if (restore_pending_) {
    restore_pending_ = false;
    manager_.showPalette(kName, window);
  }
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
  if (file_panel_ == dialog) return;
  file_panel_ = dialog;
  connect(dialog, &QDialog::finished, this, &WexoBrushesPaletteWindow::filePanelClosing, Qt::UniqueConnection);
  connect(dialog, &QObject::destroyed, this, [this] { filePanelClosing(); });
}

void WexoBrushesPaletteWindow::filePanelClosing() {
  file_panel_ = nullptr;
  if (!hidden_for_open_panel_) return;
  hidden_for_open_panel_ = false;
  if (panel_) panel_->order_front();
}

void installBrushesPaletteWindow(WexoPaletteManager& manager) {
  auto* window = new WexoBrushesPaletteWindow(manager);
  QPointer<WexoBrushesPaletteWindow> weak(window);
  WexoPaletteManager::SelfManagedPalette roads;
  roads.panel = [weak]() -> QWidget* { return weak ? weak->panel() : nullptr; };
  roads.show = [weak] {
    if (weak) weak->showPalette();
  };
  roads.hide = [weak] {
    if (weak) weak->hidePalette();
  };
  manager.registerSelfManaged(kName, roads);
}

}  // namespace brenlow

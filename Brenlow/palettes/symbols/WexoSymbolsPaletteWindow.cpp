#include "Brenlow/palettes/symbols/WexoSymbolsPaletteWindow.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QWindow>

#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/palettes/palette_catalogue.h"
#include "Brenlow/models/symbols/WexoSymbolsStore.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/palette_window_queries.h"
#include "Brenlow/palettes/symbols/WexoSymbolsPaletteView.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr const char* kName = "Symbols";

QWidget* top_level_of(QWindow* window) {
  if (!window) return nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->windowHandle() == window) return top;
  return nullptr;
}

}  // namespace

WexoSymbolsPaletteWindow::WexoSymbolsPaletteWindow(WexoPaletteManager& manager)
    : QObject(&manager), manager_(manager) {
  setObjectName("WexoSymbolsPaletteWindow");
  restore_pending_ = manager.defaults().get_bool(palette_visible_key(kName), false);
  WexoSymbolsPaletteView::bindStore();
  if (qApp) {
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
      QWidget* window = top_level_of(focus);
      if (window && qobject_cast<QMainWindow*>(window)) windowBecameMain(window);
    });
  }
}

WexoPalettePanel* WexoSymbolsPaletteWindow::ensurePanel() {
  if (panel_) return panel_;
  auto* content = new WexoSymbolsPaletteView(manager_);
  WexoPalettePanel* panel = makePalettePanel(kName, new WexoPaletteChromeView(manager_, kName, content));
  if (QLayout* layout = panel->layout()) layout->activate();
  panel->setMinimumSize(210, 300);
  panel->resize(242, 420);
  const WexoRect stored = rect_from_string(manager_.defaults().get_string(palette_frame_key(kName), ""));
  if (stored.width > 10 && stored.height > 10 && WexoPaletteManager::frameIsMostlyOnScreen(stored))
    set_window_frame(panel, stored);
  panel_ = panel;
  connect(this, &QObject::destroyed, panel, [panel] { delete panel; });
  return panel;
}

void WexoSymbolsPaletteWindow::showPalette() {
  WexoPalettePanel* panel = ensurePanel();
  manager_.keepOnScreen(panel, manager_.documentWindow());
  panel->order_front();
  // Kept above the document window, as the docked palettes are, so a click
  // on the document does not bury it.
  manager_.attach(panel, manager_.documentWindow());
  manager_.defaults().set(palette_visible_key(kName), true);
  WexoSymbolsStore& store = WexoSymbolsStore::shared();
  if (std::shared_ptr<WexoDocManager> doc = manager_.activeDoc())
    store.can_break_link.set(WexoSymbolsPaletteView::hasVectorSelection(doc));
  store.refresh();
}

void WexoSymbolsPaletteWindow::hidePalette() {
  if (!panel_ || !panel_->isVisible()) return;
  manager_.defaults().set(palette_frame_key(kName), rect_string(window_frame(panel_)));
  panel_->order_out();
  manager_.defaults().set(palette_visible_key(kName), false);
}

void WexoSymbolsPaletteWindow::windowBecameMain(QWidget* window) {
  if (restore_pending_) {
    restore_pending_ = false;
    manager_.showPalette(kName, window);
  }
  QPointer<WexoSymbolsPaletteWindow> self(this);
  platform::main_queue_post([self] {
    if (self) WexoSymbolsStore::shared().refresh();
  });
}

void installSymbolsPaletteWindow(WexoPaletteManager& manager) {
  auto* window = new WexoSymbolsPaletteWindow(manager);
  QPointer<WexoSymbolsPaletteWindow> weak(window);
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

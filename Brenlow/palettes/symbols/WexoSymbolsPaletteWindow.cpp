/*
 * Creates the palette's panel on demand and connects it to the application's focus changes.
 * Showing goes through ensurePanel, then the shared helper for self-managed palettes, and ends
 * with a store refresh. A focus change to a main window leads to windowBecameMain, which reopens a
 * palette stored as visible, once, and posts a refresh for the newly active document.
 */
#include "Brenlow/palettes/symbols/WexoSymbolsPaletteWindow.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QWindow>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/models/symbols/WexoSymbolsStore.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/palette_window_queries.h"
#include "Brenlow/palettes/self_managed_palette.h"
#include "Brenlow/palettes/symbols/WexoSymbolsPaletteView.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr const char* kName = "Symbols";

}  // namespace

WexoSymbolsPaletteWindow::WexoSymbolsPaletteWindow(WexoPaletteManager& manager)
    : QObject(&manager), manager_(manager) {
  setObjectName("WexoSymbolsPaletteWindow");
  // Only remembered here; the palette is shown once there is a main window to show it with.
  restore_pending_ = manager.defaults().get_bool(palette_visible_key(kName), false);
  WexoSymbolsPaletteView::bindStore();
  if (qApp) {
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
      // Focus also moves to dialogs and palettes. Only a QMainWindow counts, so clicking in a
      // palette does not set off a refresh.
      QWidget* window = top_level_widget_of(focus);
      if (window && qobject_cast<QMainWindow*>(window)) windowBecameMain(window);
    });
  }
}

// Returns the existing panel or builds one. `panel_` is a QPointer, so it turns null if the panel
// is deleted elsewhere and the next call builds a new one.
WexoPalettePanel* WexoSymbolsPaletteWindow::ensurePanel() {
  if (panel_) return panel_;
  auto* content = new WexoSymbolsPaletteView(manager_);
  WexoPalettePanel* panel = makePalettePanel(kName, new WexoPaletteChromeView(manager_, kName, content));
  if (QLayout* layout = panel->layout()) layout->activate();
  panel->setMinimumSize(210, 300);
  panel->resize(242, 420);
  // The stored frame comes after the default size of 242 by 420, so it is not overwritten by it.
  restore_self_managed_frame(manager_, panel, kName);
  panel_ = panel;
  // The panel is not a child of this object, so it is deleted by this connection. With the panel
  // as context, the connection disappears if the panel goes first, which prevents a second delete.
  connect(this, &QObject::destroyed, panel, [panel] { delete panel; });
  return panel;
}

void WexoSymbolsPaletteWindow::showPalette() {
  WexoPalettePanel* panel = ensurePanel();
  show_self_managed(manager_, panel, kName);
  WexoSymbolsStore& store = WexoSymbolsStore::shared();
  // Without an active document the flag keeps its previous value.
  if (std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc()))
    store.can_break_link.set(WexoSymbolsPaletteView::hasVectorSelection(doc));
  store.refresh();
}

void WexoSymbolsPaletteWindow::hidePalette() { hide_self_managed(manager_, panel_, kName); }

void WexoSymbolsPaletteWindow::windowBecameMain(QWidget* window) {
  if (restore_pending_) {
    // Cleared before showing, because showing can move the focus and bring control back here.
    restore_pending_ = false;
    manager_.showPalette(kName, window);
  }
  // This object may be gone when the posted turn runs; the QPointer is then null and the refresh
  // is dropped.
  QPointer<WexoSymbolsPaletteWindow> self(this);
  platform::main_queue_post([self] {
    if (self) WexoSymbolsStore::shared().refresh();
  });
}

void installSymbolsPaletteWindow(WexoPaletteManager& manager) {
  // The manager is the parent and deletes this object.
  auto* window = new WexoSymbolsPaletteWindow(manager);
  register_self_managed(manager, kName, window);
}

}  // namespace brenlow

#include "Brenlow/palettes/self_managed_palette.h"

#include <QApplication>
#include <QWindow>

#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "platform/user_defaults.h"

namespace brenlow {

QWidget* top_level_widget_of(QWindow* window) {
  if (!window) return nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowHandle() == window) return top;
  }
  return nullptr;
}

void restore_self_managed_frame(WexoPaletteManager& manager, WexoPalettePanel* panel, const char* name) {
  const WexoRect stored = rect_from_string(manager.defaults().get_string(palette_frame_key(name), ""));
  if (stored.width > 10 && stored.height > 10 && WexoPaletteManager::frameIsMostlyOnScreen(stored)) {
    set_window_frame(panel, stored);
    return;
  }
  // Without a usable frame the manager gives it its slot beside Tools, clear
  // of the palettes already shown.
  manager.resetPlacement(panel);
}

void show_self_managed(WexoPaletteManager& manager, WexoPalettePanel* panel, const char* name) {
  manager.keepOnScreen(panel, manager.documentWindow());
  panel->order_front();
  // Kept above the document window, as the docked palettes are, so a click
  // on the document does not bury it.
  manager.attach(panel, manager.documentWindow());
  manager.defaults().set(palette_visible_key(name), true);
}

void hide_self_managed(WexoPaletteManager& manager, WexoPalettePanel* panel, const char* name) {
  if (!panel || !panel->isVisible()) return;
  manager.defaults().set(palette_frame_key(name), rect_string(window_frame(panel)));
  panel->order_out();
  manager.defaults().set(palette_visible_key(name), false);
}

}  // namespace brenlow

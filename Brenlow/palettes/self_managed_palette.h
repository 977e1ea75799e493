#pragma once

// What the palettes that own their window share: the stored frame, showing
// and hiding with the visibility kept, attaching to the document window, and
// registering the window's roads with the palette manager. Main thread only.

#include <QPointer>

#include "Brenlow/palettes/WexoPaletteManager.h"

class QWidget;
class QWindow;

namespace brenlow {

class WexoPalettePanel;

// The top-level widget whose handle is `window`; null when none.
QWidget* top_level_widget_of(QWindow* window);
// Puts the palette at its stored frame when that is usable and mostly on
// screen, else at its default place.
void restore_self_managed_frame(WexoPaletteManager& manager, WexoPalettePanel* panel, const char* name);
// On screen, in front, kept above the document window, stored as shown.
void show_self_managed(WexoPaletteManager& manager, WexoPalettePanel* panel, const char* name);
// Its frame stored, ordered out, stored as hidden; nothing when not shown.
void hide_self_managed(WexoPaletteManager& manager, WexoPalettePanel* panel, const char* name);

// Registers `window`'s panel, showPalette and hidePalette under `name`; the
// roads do nothing once the window has gone.
template <class Window>
void register_self_managed(WexoPaletteManager& manager, const char* name, Window* window) {
  QPointer<Window> weak(window);
  WexoPaletteManager::SelfManagedPalette roads;
  roads.panel = [weak]() -> QWidget* { return weak ? weak->panel() : nullptr; };
  roads.show = [weak] {
    if (weak) weak->showPalette();
  };
  roads.hide = [weak] {
    if (weak) weak->hidePalette();
  };
  manager.registerSelfManaged(name, roads);
}

}  // namespace brenlow

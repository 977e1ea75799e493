#include "Brenlow/palettes/brush/WexoBrushesPaletteWindow.h"

#include <QLayout>
#include <QPointer>

#include <memory>

#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/palettes/palette_catalogue.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/brush/WexoBrushesPaletteView.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr const char* kName = "Brushes";

struct BrushesWindow {
  QPointer<WexoPalettePanel> panel;
};

}  // namespace

void installBrushesPaletteWindow(WexoPaletteManager& manager) {
  auto window = std::make_shared<BrushesWindow>();
  platform::UserDefaults& defaults = manager.defaults();
  WexoPaletteManager* owner = &manager;
  auto ensure = [window, owner]() -> WexoPalettePanel* {
    if (window->panel) return window->panel;
    auto* content = new WexoBrushesPaletteView(*owner);
    WexoPalettePanel* panel = makePalettePanel(kName, new WexoPaletteChromeView(*owner, kName, content));
    if (QLayout* layout = panel->layout()) layout->activate();
    panel->adjustSize();
    const WexoRect stored = rect_from_string(owner->defaults().get_string(palette_frame_key(kName), ""));
    if (stored.width > 10 && stored.height > 10 && WexoPaletteManager::frameIsMostlyOnScreen(stored))
      set_window_frame(panel, stored);
    window->panel = panel;
    // The window goes with its manager, whose palettes it reads.
    QObject::connect(owner, &QObject::destroyed, panel, [panel] { delete panel; });
    return panel;
  };
  WexoPaletteManager::SelfManagedPalette roads;
  roads.panel = [window]() -> QWidget* { return window->panel; };
  roads.show = [ensure, owner] {
    WexoPalettePanel* panel = ensure();
    owner->keepOnScreen(panel, owner->documentWindow());
    panel->order_front();
    owner->defaults().set(palette_visible_key(kName), true);
  };
  roads.hide = [window, owner] {
    if (!window->panel || !window->panel->isVisible()) return;
    owner->defaults().set(palette_frame_key(kName), rect_string(window_frame(window->panel)));
    window->panel->order_out();
    owner->defaults().set(palette_visible_key(kName), false);
  };
  manager.registerSelfManaged(kName, roads);
  if (defaults.get_bool(palette_visible_key(kName), false)) {
    QPointer<WexoPaletteManager> guard(owner);
    platform::main_queue_post([guard] {
      if (guard) guard->showPalette(kName, guard->documentWindow());
    });
  }
}

}  // namespace brenlow

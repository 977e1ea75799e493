/*
 * Binds a palette to one window's session and decides when it refreshes: at once when the binding
 * is set, or after a short delay when the document or its display changes. The session is held
 * weakly, so model can return null at any refresh. Delayed and observer callbacks check the alive_
 * token first, as they can fire after the palette is gone.
 */
#include "Brenlow/doc-manager/WexoRasterPaletteVM.h"

#include <string>

#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/models/window-controller/failure_reporting.h"
#include "Brenlow/windowing/palette_host.h"
#include "platform/timer.h"
#include "SkiaBridge/raster-facade/raster_session.h"

namespace brenlow {

void WexoRasterPaletteVM::setDoc(const std::shared_ptr<WexoWindowSession>& controller) {
  // The expired test makes a null controller rebind too, since a dead binding and null would
  // otherwise compare equal.
  if (doc.lock() != controller || doc.expired()) {
    doc = controller;
    didRebind();
  }
  refreshNow();
}

void WexoRasterPaletteVM::documentDidChange(const std::shared_ptr<WexoWindowSession>& controller) {
  std::shared_ptr<WexoWindowSession> bound = doc.lock();
  // News from another window is ignored while the bound one lives.
  if (bound && bound != controller) return;
  if (!bound) doc = controller;
  scheduleRefresh();
}

void WexoRasterPaletteVM::scheduleRefresh() {
  // Each change restarts the delay, so a burst of them ends in one refresh.
  refresh_task.cancel();
  std::weak_ptr<bool> alive = alive_;
  refresh_task = platform::Timer::once(debounce_, [this, alive] {
    if (!alive.lock()) return;
    refresh();
  });
}

void WexoRasterPaletteVM::refreshNow() {
  // A pending refresh is dropped, as this one covers it.
  refresh_task.cancel();
  refresh();
}

skiabridge::RasterSession* WexoRasterPaletteVM::model() const {
  std::shared_ptr<WexoWindowSession> controller = doc.lock();
  // The returned pointer belongs to the session and should not be kept.
  if (!controller || !controller->raster().divuz_model() || !controller->raster().divuz_model()->hasDocument())
    return nullptr;
  return controller->raster().divuz_model().get();
}

platform::ObserverToken WexoRasterPaletteVM::watchDisplayChanges(std::function<void(std::uint64_t view)> changed) {
  std::weak_ptr<bool> alive = alive_;
  return platform::NotificationCenter::shared().add_observer(
      "WexoDivuzDisplayDidChangeNotification", [alive, changed = std::move(changed)](const platform::Notification& n) {
        if (alive.lock() && n.payload.contains("view") && n.payload["view"].is_number_unsigned())
          changed(n.payload["view"].get<std::uint64_t>());
      });
}

void WexoRasterPaletteVM::refreshForDisplay(std::uint64_t view, const std::function<bool()>& shown) {
  skiabridge::RasterSession* m = model();
  if (!m || !m->boundView()) return;
  // The view number is the address of the bound view, so changes in other windows' views stop
  // here.
  if (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(m->boundView().get())) != view) return;
  // An empty shown function counts as shown.
  if (shown && !shown()) return;
  scheduleRefresh();
}

std::function<bool()> WexoRasterPaletteVM::shownAs(std::string title) {
  // The host is looked up at each call, and without one the palette counts as hidden.
  return [title = std::move(title)] {
    const WexoPaletteHost* palettes = WexoPaletteHost::current();
    return palettes != nullptr && palettes->isPaletteVisible(title);
  };
}

void WexoRasterPaletteVM::reportFailure(const std::string& operation, const std::string& error) {
  // An empty error is passed on as no message.
  reportFailureTo(operation, error.empty() ? std::nullopt : std::optional<std::string>(error),
                  [](const std::string& text) { WexoErrorWindow::report(text); });
}

std::string palette_failure_text(const std::string& words, const std::string& error, const std::string& fallback) {
  return words + ": " + (error.empty() ? fallback : error);
}

}  // namespace brenlow

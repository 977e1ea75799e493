/*
 * Mirrors the Quick Mask state of one weakly held window into a published flag; both binding
 * functions end in the refresh that reads the window's raster model again.
 */
#include "Brenlow/doc-manager/WexoQuickMaskVM.h"

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/raster-facade/raster_session.h"

namespace brenlow {

WexoQuickMaskVM& WexoQuickMaskVM::shared() {
  static WexoQuickMaskVM* model = new WexoQuickMaskVM();
  return *model;
}

void WexoQuickMaskVM::refresh() {
  bool on = false;
  // A window that has no raster model also leaves `on` false.
  if (std::shared_ptr<WexoWindowSession> controller = doc.lock(); controller && controller->raster().divuz_model()) {
    on = controller->raster().divuz_model()->quickMaskActive();
  }
  if (on != active()) active.set(on);
}

void WexoQuickMaskVM::bind(const std::shared_ptr<WexoWindowSession>& controller) {
  if (!controller) return;
  // A null controller never gets here, so it keeps the earlier binding.
  if (doc.lock() != controller) doc = controller;
  refresh();
}

void WexoQuickMaskVM::bind_active_document(const WexoPaletteHost& manager) { bind(window_session(manager.activeDoc())); }

}  // namespace brenlow

/*
 * Shows the Control Palette, then bumps a counter to tell its observers that the focus is wanted.
 */
#include "Brenlow/palettes/options-bar/WexoOptionsBarFocus.h"

#include "Brenlow/palettes/WexoPaletteManager.h"

namespace brenlow {

WexoOptionsBarFocus& WexoOptionsBarFocus::shared() {
  static WexoOptionsBarFocus* focus = new WexoOptionsBarFocus();
  return *focus;
}

void WexoOptionsBarFocus::request() { request(WexoPaletteManager::shared()); }

void WexoOptionsBarFocus::request(WexoPaletteManager& manager) {
  manager.showPalette("Control Palette", manager.documentWindow());
  // Adding one makes each request a change, even with the palette already showing.
  nonce.set(nonce() + 1);
}

}  // namespace brenlow

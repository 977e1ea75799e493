/*
 * Shows the Control Palette unless the stored closed flag, taken as false when absent, is set or
 * the palette is already visible.
 */
#include "Brenlow/palettes/options-bar/options_bar_auto_show.h"

#include "Brenlow/palettes/WexoPaletteManager.h"
#include "platform/user_defaults.h"

namespace brenlow {

void showOptionsBarIfAllowed() {
  WexoPaletteManager& manager = WexoPaletteManager::shared();
  if (manager.defaults().get_bool("WexoOptionsBarUserClosed", false)) return;
  if (manager.isPaletteVisible("Control Palette")) return;
  manager.showPalette("Control Palette", manager.documentWindow());
}

}  // namespace brenlow

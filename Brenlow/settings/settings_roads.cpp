/*
 * Holds the one shared set of roads, created on first use.
 */
#include "Brenlow/settings/settings_roads.h"

namespace brenlow {

WexoSettingsRoads& WexoSettingsRoads::shared() {
  static WexoSettingsRoads roads;
  return roads;
}

}  // namespace brenlow

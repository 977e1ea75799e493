/*
 * Passes each switch straight to the shared user defaults, with `missing` as the fallback on
 * reading.
 */
#include "Brenlow/models/settings/WexoStoredSwitch.h"

#include "platform/user_defaults.h"

namespace brenlow {

bool WexoStoredSwitch::read() const { return platform::UserDefaults::shared().get_bool(key, missing); }

void WexoStoredSwitch::write(bool on) const { platform::UserDefaults::shared().set(key, on); }

}  // namespace brenlow

#pragma once

// The one owner of the settings record. Readers take `settings()` when they
// need it; writers assign a whole record, which tells the observers first and
// then saves it under the user default "settings". Main thread only.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "packages/utilities/settings/CRSettings.h"
#include "platform/observer_list.h"

namespace platform {
class UserDefaults;
}

namespace utilities {

class CRPrefUIObj {
 public:
  // Made on first use with a fresh record over the process's user defaults;
  // loading is the separate step `load_pref`.
  static CRPrefUIObj& shared();

  explicit CRPrefUIObj(platform::UserDefaults& defaults);
  CRPrefUIObj(const CRPrefUIObj&) = delete;
  CRPrefUIObj& operator=(const CRPrefUIObj&) = delete;

  const CRSettings& settings() const { return settings_; }
  // Tells the observers with the incoming record, assigns it, then saves.
  void set_settings(CRSettings record);

  // Takes in the stored record. No stored record: nothing changes. A damaged
  // one: a "load_pref " line and nothing changes. Otherwise it is assigned
  // (and so written back in the encoder's form).
  void load_pref();
  // Writes the current record under "settings"; a record that cannot be
  // encoded leaves the stored one and logs "save_pref ".
  void save_pref();

  // Called before every assignment with the record about to take effect.
  std::uint64_t add_observer(std::function<void(const CRSettings& next)> observer);
  void remove_observer(std::uint64_t id);

 private:
  platform::UserDefaults& defaults_;
  CRSettings settings_;
  platform::ObserverList<CRSettings> observers_;
};

}  // namespace utilities

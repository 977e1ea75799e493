/*
 * Loads, hands out and saves the one settings record. Both loading and outside writes end in
 * set_settings, which notifies, assigns and saves in that order. A stored record that fails strict
 * decoding is repaired field by field, after a copy of it is set aside.
 */
#include "packages/utilities/settings/CRPrefUIObj.h"

#include "packages/utilities/logging/QiroLogger.h"
#include "platform/user_defaults.h"

namespace {

constexpr const char* kSettingsKey = "settings";

}  // namespace

CRPrefUIObj& CRPrefUIObj::shared() {
  static CRPrefUIObj* owner = new CRPrefUIObj(platform::UserDefaults::shared());
  return *owner;
}

CRPrefUIObj::CRPrefUIObj(platform::UserDefaults& defaults) : defaults_(defaults) {}

void CRPrefUIObj::set_settings(CRSettings record) {
  // Observers run while settings() still returns the old record, so they can compare the two.
  // Notifying must also come before the move, which empties record.
  observers_.notify(record);
  settings_ = std::move(record);
  save_pref();
}

void CRPrefUIObj::load_pref() {
  if (!defaults_.contains(kSettingsKey)) return;
  const nlohmann::json stored = defaults_.get_json(kSettingsKey);
  std::optional<CRSettings> loaded = CRSettings::from_json(stored);
  if (!loaded) {
    // One bad or missing value costs only itself; the record as it was
    // stays beside, under the first free "settings.damaged" key.
    std::vector<std::string> problems;
    loaded = CRSettings::repaired_from_json(stored, &problems);
    std::string kept_as = std::string(kSettingsKey) + ".damaged";
    // With "settings.damaged" and "settings.damaged-2" taken, the copy goes to
    // "settings.damaged-3". It must be stored before set_settings overwrites the original.
    for (int n = 2; defaults_.contains(kept_as); ++n) kept_as = std::string(kSettingsKey) + ".damaged-" + std::to_string(n);
    defaults_.set(kept_as, stored);
    std::string line = "load_pref";
    for (const std::string& problem : problems) line += " " + problem;
    QiroLogger::shared().error(line + " The stored record was kept as \"" + kept_as + "\".");
  }
  set_settings(std::move(*loaded));
}

void CRPrefUIObj::save_pref() {
  QiroLogger::shared().debug("save_pref");
  nlohmann::json stored;
  std::string err;
  if (!settings_.to_json(&stored, &err)) {
    QiroLogger::shared().error("save_pref " + err);
    // The assignment stands in memory even when nothing is stored.
    return;
  }
  defaults_.set(kSettingsKey, std::move(stored));
}

std::uint64_t CRPrefUIObj::add_observer(std::function<void(const CRSettings&)> observer) {
  return observers_.add(std::move(observer));
}

void CRPrefUIObj::remove_observer(std::uint64_t id) { observers_.remove(id); }

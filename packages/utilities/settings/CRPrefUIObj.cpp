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
  observers_.notify(record);
  settings_ = std::move(record);
  save_pref();
}

void CRPrefUIObj::load_pref() {
  if (!defaults_.contains(kSettingsKey)) return;
  std::string err;
  std::optional<CRSettings> loaded = CRSettings::from_json(defaults_.get_json(kSettingsKey), &err);
  if (!loaded) {
    QiroLogger::shared().error("load_pref " + err);
    return;
  }
  set_settings(std::move(*loaded));
}

void CRPrefUIObj::save_pref() {
  QiroLogger::shared().debug("save_pref");
  nlohmann::json stored;
  std::string err;
  if (!settings_.to_json(&stored, &err)) {
    QiroLogger::shared().error("save_pref " + err);
    return;
  }
  defaults_.set(kSettingsKey, std::move(stored));
}

std::uint64_t CRPrefUIObj::add_observer(std::function<void(const CRSettings&)> observer) {
  return observers_.add(std::move(observer));
}

void CRPrefUIObj::remove_observer(std::uint64_t id) { observers_.remove(id); }

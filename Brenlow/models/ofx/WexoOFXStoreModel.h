#pragma once

// The OpenFX store window's model: each catalogue entry's install state,
// the install, update and uninstall commands, their progress, notes and
// failures, and the entry whose licence waits for review. Main thread only;
// installs run on the model's own queue and report back through the main
// queue. Every install and removal asks the installed plug-in list to rescan.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/ofx/WexoOFXCatalogEntry.h"
#include "Brenlow/models/ofx/WexoOFXInstaller.h"

namespace platform {
class SerialQueue;
}

namespace brenlow {

struct WexoOFXStoreState {
  enum class Kind { installed, installedByHand, notInstalled };
  Kind kind = Kind::notInstalled;
  std::string version;
  bool outdated = false;
  bool operator==(const WexoOFXStoreState&) const = default;
};

class WexoOFXStoreModel : public WexoObservableObject {
 public:
  struct Environment {
    WexoOFXInstallEnvironment install = WexoOFXInstallEnvironment::standard();
    // The forced rescan of the installed plug-in list.
    std::function<void()> rescan;
    // Runs installs off the main thread; the model's own queue when unset.
    std::function<void(std::function<void()>)> background;
  };

  static WexoOFXStoreModel& shared();
  // The interface layer hands in the desktop's Trash before first use.
  static void set_move_to_trash(std::function<bool(const std::filesystem::path&, std::string*)> trash);
  explicit WexoOFXStoreModel(Environment environment);
  ~WexoOFXStoreModel();

  const WexoOFXManifest& records() const { return records_.get(); }
  const std::set<std::string>& presentBundles() const { return present_.get(); }
  const std::map<std::string, double>& progress() const { return progress_.get(); }
  const std::map<std::string, std::string>& note() const { return note_.get(); }
  const std::map<std::string, std::string>& failure() const { return failure_.get(); }
  const std::set<std::string>& busy() const { return busy_.get(); }
  const std::optional<WexoOFXCatalogEntry>& licencePrompt() const { return licence_prompt_.get(); }
  const WexoOFXInstallEnvironment& installEnvironment() const { return environment_.install; }

  void refreshInstalledState();
  WexoOFXStoreState state(const WexoOFXCatalogEntry& entry) const;
  void install(const WexoOFXCatalogEntry& entry, bool licenceAccepted);
  void remove(const WexoOFXCatalogEntry& entry);
  void agreeToLicence(const WexoOFXCatalogEntry& entry);
  void declineLicence();
  // Any thread.
  void reportProgress(const std::string& text, double fraction, const WexoOFXCatalogEntry& entry);
  // Blocks until queued installs have ended (tests, application exit).
  void finishBackgroundWork();

  // The plug-in folders' "*.ofx.bundle" names with their folder, each
  // folder's sorted by code point, folders in scan order.
  std::vector<std::pair<std::string, std::filesystem::path>> installedBundleItems() const;
  // The file names of every path the store placed.
  std::set<std::string> storeNames() const;

 private:
  template <class Map, class Key>
  void erase_from(WexoPublished<Map>& field, const Key& key) {
    Map copy = field.get();
    copy.erase(key);
    field.set(std::move(copy));
  }
  template <class Map, class Value>
  void put(WexoPublished<Map>& field, const std::string& key, Value value) {
    Map copy = field.get();
    copy[key] = std::move(value);
    field.set(std::move(copy));
  }
  std::function<void()> on_main(std::function<void()> task);

  Environment environment_;
  std::unique_ptr<platform::SerialQueue> queue_;
  WexoPublished<WexoOFXManifest> records_{*this, {}};
  WexoPublished<std::set<std::string>> present_{*this, {}};
  WexoPublished<std::map<std::string, double>> progress_{*this, {}};
  WexoPublished<std::map<std::string, std::string>> note_{*this, {}};
  WexoPublished<std::map<std::string, std::string>> failure_{*this, {}};
  WexoPublished<std::set<std::string>> busy_{*this, {}};
  WexoPublished<std::optional<WexoOFXCatalogEntry>> licence_prompt_{*this, std::nullopt};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow

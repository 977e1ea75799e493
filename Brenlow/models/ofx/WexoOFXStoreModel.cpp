/*
 * Holds what the plug-in store shows and carries out its installs and removals. install() marks an
 * entry busy and hands the work to a background runner; the outcome returns through on_main(),
 * where the manifest is saved, the published fields are updated and a rescan is requested.
 * remove() does all its steps on the calling thread. The saved manifest is the lasting record of
 * what the store placed, and records_ is a copy of it that refreshInstalledState() reloads after a
 * change.
 */
#include "Brenlow/models/ofx/WexoOFXStoreModel.h"

#include <algorithm>

#include "Brenlow/models/ofx/WexoOFXLicences.h"
#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"
#include "platform/serial_queue.h"

namespace fs = std::filesystem;

namespace brenlow {

namespace {

// Built on first use and returned by reference, so the setter and the shared model's trash
// function work on the same object.
std::function<bool(const fs::path&, std::string*)>& trash_hook() {
  static std::function<bool(const fs::path&, std::string*)> hook;
  return hook;
}

// The length test comes first because the subtraction would wrap for a name shorter than the 11
// characters of the tail, such as "a.bundle" with 8.
bool has_bundle_suffix(const std::string& name) {
  static const std::string tail = ".ofx.bundle";
  return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> bundle_names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code forms a missing or unreadable folder gives an empty list, not an
  // exception. An error midway ends the loop and keeps the names found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (has_bundle_suffix(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

void WexoOFXStoreModel::set_move_to_trash(std::function<bool(const fs::path&, std::string*)> trash) {
  trash_hook() = std::move(trash);
}

WexoOFXStoreModel& WexoOFXStoreModel::shared() {
  // The model is created once and not deleted, so its destructor does not run at exit.
  static WexoOFXStoreModel* model = [] {
    Environment env;
    env.install.move_to_trash = [](const fs::path& path, std::string* error) {
      // The hook is looked up at each call, so it may be set after the model exists. Until then
      // each move to the Trash reports failure.
      return trash_hook() ? trash_hook()(path, error) : false;
    };
    env.rescan = [] { WexoOFXMenuPlugins::shared().startScan(true); };
    return new WexoOFXStoreModel(std::move(env));
  }();
  return *model;
}

WexoOFXStoreModel::WexoOFXStoreModel(Environment environment) : environment_(std::move(environment)) {
  // The model's own queue exists only when the environment brings no runner. The lambda holds a
  // plain pointer to it, so it must not be called once queue_ is gone.
  if (!environment_.background) {
    queue_ = std::make_unique<platform::SerialQueue>("bq.ofx.store");
    environment_.background = [queue = queue_.get()](std::function<void()> task) { queue->async(std::move(task)); };
  }
  refreshInstalledState();
}

WexoOFXStoreModel::~WexoOFXStoreModel() {
  *alive_ = false;
  // Releases the queue while the other members still exist, since its tasks reach them through
  // this. The flag is cleared first so that posted tasks do nothing.
  queue_.reset();
}

void WexoOFXStoreModel::finishBackgroundWork() {
  // An empty task on a serial queue runs after those queued before it. With a runner from the
  // environment there is no queue and this returns at once.
  if (queue_) queue_->sync([] {});
}

// Returns a function that posts the task when called, hence the trailing "()" at the call sites.
// The task runs only if the flag still exists and is true; the flag turns false as destruction
// begins, before the pointer expires.
std::function<void()> WexoOFXStoreModel::on_main(std::function<void()> task) {
  return [alive = std::weak_ptr<bool>(alive_), task = std::move(task)] {
    platform::main_queue_post([alive, task] {
      auto live = alive.lock();
      if (live && *live) task();
    });
  };
}

void WexoOFXStoreModel::refreshInstalledState() {
  records_.set(WexoOFXInstaller::loadManifest(environment_.install));
  std::set<std::string> present;
  for (const fs::path& folder : environment_.install.folders())
    for (std::string& name : bundle_names_in(folder)) present.insert(std::move(name));
  present_.set(std::move(present));
}

// A store record wins over a bundle found by name, and one remaining path is enough to count as
// installed. If all recorded paths are gone, the bundle names decide. Outdated means different,
// not older: version 2.0 on record against 1.9 in the catalogue is outdated.
WexoOFXStoreState WexoOFXStoreModel::state(const WexoOFXCatalogEntry& entry) const {
  if (auto found = records().find(entry.id); found != records().end()) {
    for (const std::string& path : found->second.installedPaths) {
      std::error_code ec;
      // The link itself is examined, so a link with a missing target still counts as present.
      if (fs::exists(fs::symlink_status(path, ec)))
        return {WexoOFXStoreState::Kind::installed, found->second.version, found->second.version != entry.version};
    }
  }
  for (const std::string& name : entry.bundleNames)
    if (presentBundles().count(name)) return {WexoOFXStoreState::Kind::installedByHand, {}, false};
  return {};
}

void WexoOFXStoreModel::install(const WexoOFXCatalogEntry& entry, bool licenceAccepted) {
  // Allows one running install or removal per entry; a second request is dropped without a
  // message.
  if (busy().count(entry.id)) return;
  if (!licenceAccepted && !WexoOFXLicences::isLicenceAccepted(entry)) {
    // Nothing else has changed yet, so declining only has to clear the prompt. agreeToLicence()
    // starts the install again.
    licence_prompt_.set(entry);
    return;
  }
  std::set<std::string> busy_now = busy();
  busy_now.insert(entry.id);
  busy_.set(std::move(busy_now));
  erase_from(failure_, entry.id);
  put(progress_, entry.id, 0.0);
  put(note_, entry.id, std::string("Starting…"));
  std::optional<WexoOFXInstallRecord> previous;
  // Copied here because records_ belongs to the main thread and the worker must not read it.
  if (auto found = records().find(entry.id); found != records().end()) previous = found->second;
  const WexoOFXInstallEnvironment env = environment_.install;
  auto report = [this, alive = std::weak_ptr<bool>(alive_), entry](const std::string& text, double fraction) {
    if (alive.lock()) reportProgress(text, fraction, entry);
  };
  // Already wrapped by on_main(), so calling it posts a further task. The entry stays busy until
  // that task runs, after the manifest has been saved.
  auto succeeded = on_main([this, entry] {
    erase_from(busy_, entry.id);
    erase_from(progress_, entry.id);
    erase_from(note_, entry.id);
    refreshInstalledState();
    if (environment_.rescan) environment_.rescan();
  });
  environment_.background([env, entry, previous, report, succeeded, this, alive = std::weak_ptr<bool>(alive_)] {
    std::string error;
    std::optional<WexoOFXInstallRecord> record = WexoOFXInstaller::installPlugin(env, entry, previous, report, &error);
    if (record) {
      // The manifest is the main thread's; the save waits for it there.
      on_main([env, record = *record, succeeded] {
        // Loaded afresh at this moment, so changes saved while the install ran are kept and only
        // this entry is replaced.
        WexoOFXManifest manifest = WexoOFXInstaller::loadManifest(env);
        manifest[record.id] = record;
        WexoOFXInstaller::saveManifest(env, manifest);
        succeeded();
      })();
      return;
    }
    // Logged before the check below, so the failure is recorded even when the model is gone.
    utilities::QiroLogger::shared().log("OFX store: install of " + entry.id + " failed — " + error,
                                        utilities::qirolog_level::Err);
    if (!alive.lock()) return;
    on_main([this, entry, error] {
      erase_from(busy_, entry.id);
      erase_from(progress_, entry.id);
      erase_from(note_, entry.id);
      put(failure_, entry.id, error);
    })();
  });
}

void WexoOFXStoreModel::remove(const WexoOFXCatalogEntry& entry) {
  auto found = records().find(entry.id);
  // A bundle installed by hand has no record and is left alone.
  if (found == records().end()) return;
  if (busy().count(entry.id)) return;
  const WexoOFXInstallRecord record = found->second;
  std::set<std::string> busy_now = busy();
  busy_now.insert(entry.id);
  busy_.set(std::move(busy_now));
  erase_from(failure_, entry.id);
  const std::vector<std::string> moved = WexoOFXInstaller::removePlugin(environment_.install, record);
  // Paths that are still there stay recorded, so the store keeps owning them.
  WexoOFXManifest manifest = WexoOFXInstaller::loadManifest(environment_.install);
  WexoOFXInstallRecord left = record;
  left.installedPaths.clear();
  // Of three recorded paths, one moved, one already missing and one that could not be moved, only
  // the last stays on record.
  for (const std::string& path : record.installedPaths) {
    std::error_code ec;
    if (std::find(moved.begin(), moved.end(), path) == moved.end() && fs::exists(fs::symlink_status(path, ec)))
      left.installedPaths.push_back(path);
  }
  if (left.installedPaths.empty()) {
    manifest.erase(entry.id);
  } else {
    // The entry keeps a record of the remaining paths, so a later removal can try them again.
    manifest[entry.id] = left;
  }
  WexoOFXInstaller::saveManifest(environment_.install, manifest);
  erase_from(busy_, entry.id);
  refreshInstalledState();
  if (!moved.empty()) {
    put(note_, entry.id, std::string("Moved to the Trash. A plug-in already loaded stays available until Korvi is relaunched."));
  } else {
    put(failure_, entry.id, std::string("Nothing was removed — the files are no longer where they were installed."));
  }
  if (environment_.rescan) environment_.rescan();
}

void WexoOFXStoreModel::agreeToLicence(const WexoOFXCatalogEntry& entry) {
  WexoOFXLicences::acceptLicence(entry);
  licence_prompt_.set(std::nullopt);
  // Passing true skips the licence question, so the prompt cannot open a second time.
  install(entry, true);
}

void WexoOFXStoreModel::declineLicence() { licence_prompt_.set(std::nullopt); }

void WexoOFXStoreModel::reportProgress(const std::string& text, double fraction, const WexoOFXCatalogEntry& entry) {
  on_main([this, text, fraction, id = entry.id] {
    put(progress_, id, fraction);
    put(note_, id, text);
  })();
}

// A bundle present in two folders is listed twice, once with each folder, whereas presentBundles()
// holds its name once.
std::vector<std::pair<std::string, fs::path>> WexoOFXStoreModel::installedBundleItems() const {
  std::vector<std::pair<std::string, fs::path>> items;
  for (const fs::path& folder : environment_.install.folders())
    for (std::string& name : bundle_names_in(folder)) items.emplace_back(std::move(name), folder);
  return items;
}

// Only the last path component is kept, so a bundle of the same name in another folder matches as
// well.
std::set<std::string> WexoOFXStoreModel::storeNames() const {
  std::set<std::string> names;
  for (const auto& [id, record] : records())
    for (const std::string& path : record.installedPaths) names.insert(fs::path(path).filename().string());
  return names;
}

}  // namespace brenlow

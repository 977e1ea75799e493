/*
 * Keeps the list of OpenFX plug-ins, starting from the cached snapshot and rescanning when the
 * folders' fingerprint no longer matches the stored one. Launch and folder events lead to a
 * fingerprint check, a mismatch leads to a forced scan, and scans run here or by the parameter
 * dialog both end in applyScan. Slow work fills a shared result on the background queue, and
 * on_main brings it back to the main queue, where the members are changed. Requests that arrive
 * while a scan or check is running set one flag, which is acted on when that work ends.
 */
#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"

#include <sys/stat.h>

#include "Brenlow/models/ofx/WexoOFXPluginCache.h"
#include "Brenlow/models/ofx/folder_watcher.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/values/WexoOFXParam.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/serial_queue.h"

namespace brenlow {

namespace {

// Follows links, so a link to a folder counts; a path that cannot be read does not.
bool is_folder(const std::filesystem::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void log_debug(const std::string& line) { utilities::QiroLogger::shared().log(line, utilities::qirolog_level::Debug); }
void log_warn(const std::string& line) { utilities::QiroLogger::shared().log(line, utilities::qirolog_level::Warn); }

}  // namespace

std::vector<std::filesystem::path> ofxPluginFolders() { return wexoofx::plugin_folders(); }

// Filled on the background queue, then moved into applyScan on the main queue. Without a
// fingerprint the results are shown but not written to the cache.
struct WexoOFXMenuPlugins::ScanResult {
  std::vector<skiabridge::WexoOFXPlugin> plugins;
  std::vector<skiabridge::WexoOFXScanFailure> failures;
  std::set<std::string> editable;
  std::optional<std::string> fingerprint;
  bool adopted = false;
};

WexoOFXMenuPlugins& WexoOFXMenuPlugins::shared() {
  static WexoOFXMenuPlugins* instance = new WexoOFXMenuPlugins();
  return *instance;
}

WexoOFXMenuPlugins::WexoOFXMenuPlugins() : WexoOFXMenuPlugins(Environment{}) {}

WexoOFXMenuPlugins::WexoOFXMenuPlugins(Environment environment) : environment_(std::move(environment)) {
  // The queue exists only when the caller supplied no background function.
  if (!environment_.background) {
    queue_ = std::make_unique<platform::SerialQueue>("bq.ofx.scan");
    environment_.background = [queue = queue_.get()](std::function<void()> task) { queue->async(std::move(task)); };
  }
  if (auto snapshot = WexoOFXPluginCache::load()) {
    std::vector<skiabridge::WexoOFXPlugin> plugins;
    for (const auto& r : snapshot->plugins) plugins.push_back({r.identifier, r.label, r.grouping, r.version, r.bundlePath});
    std::vector<skiabridge::WexoOFXScanFailure> failures;
    for (const auto& r : snapshot->failures) failures.push_back({r.name, r.bundlePath, r.reason});
    plugins_.set(std::move(plugins));
    failures_.set(std::move(failures));
    editable_.set({snapshot->editable.begin(), snapshot->editable.end()});
    stored_fingerprint_ = snapshot->fingerprint;
    from_cache_.set(true);
  }
}

WexoOFXMenuPlugins::~WexoOFXMenuPlugins() {
  *alive_ = false;
  // Finishes queued work first; its main-queue continuations then find the
  // list gone and do nothing.
  queue_.reset();
}

// The queue runs in order, so an empty synchronous task returns once everything queued before it
// has run. Results already posted to the main queue may still be waiting.
void WexoOFXMenuPlugins::finishBackgroundWork() {
  if (queue_) queue_->sync([] {});
}

// The returned function may be called from the background queue. The liveness flag is read only
// once the task reaches the main queue, so a task that captured `this` is dropped if the list was
// destroyed in the meantime.
std::function<void()> WexoOFXMenuPlugins::on_main(std::function<void()> task) {
  return [alive = std::weak_ptr<bool>(alive_), task = std::move(task)] {
    platform::main_queue_post([alive, task] {
      auto live = alive.lock();
      if (live && *live) task();
    });
  };
}

void WexoOFXMenuPlugins::post_change() { platform::NotificationCenter::shared().post("WexoOFXPluginsDidChange"); }

// One parameter that is neither secret nor a group, page, push button or parametric is enough; a
// plug-in with just a page and a push button is left out.
std::set<std::string> WexoOFXMenuPlugins::editableIdentifiers(const std::vector<skiabridge::WexoOFXPlugin>& plugins) {
  std::set<std::string> editable;
  for (const auto& plugin : plugins)
    for (const auto& param : skiabridge::FiltersJob::ofxParametersForPlugin(plugin.identifier)) {
      if (param.secret || param.type == "OfxParamTypeGroup" || param.type == "OfxParamTypePage" ||
          param.type == "OfxParamTypePushButton" || param.type == "OfxParamTypeParametric")
        continue;
      editable.insert(plugin.identifier);
      break;
    }
  return editable;
}

void WexoOFXMenuPlugins::startAtLaunchIfNeeded() {
  if (scan_started_) return;
  scan_started_ = true;
  if (!folder_watches_installed_) {
    folder_watches_installed_ = true;
    installFolderWatches();
  }
  checkFolderFingerprint(plugins() ? "launch" : "first run, nothing remembered");
}

// A call made while a scan is running returns without queuing another.
void WexoOFXMenuPlugins::startScan(bool force) {
  scan_started_ = true;
  if (!folder_watches_installed_) {
    folder_watches_installed_ = true;
    installFolderWatches();
  }
  if (scanning()) return;
  scanning_.set(true);
  post_change();
  auto folders = environment_.folders();
  auto finish = std::make_shared<ScanResult>();
  auto apply = on_main([this, finish] { applyScan(std::move(*finish)); });
  environment_.background([force, folders, finish, apply] {
    // Without force, a scan the host has already run is reused, and the fingerprint stays empty
    // because the folders may have changed since then.
    if (force || !skiabridge::FiltersJob::ofxScanHasRun()) {
      // Taken before the scan, so a change made during it leaves the older fingerprint stored and
      // the next check sees a difference.
      finish->fingerprint = WexoOFXPluginCache::fingerprint(folders);
      skiabridge::FiltersJob::scanOFXPlugins();
    }
    finish->plugins = skiabridge::FiltersJob::ofxPlugins();
    finish->failures = skiabridge::FiltersJob::ofxScanFailures();
    finish->editable = editableIdentifiers(finish->plugins);
    apply();
  });
}

void WexoOFXMenuPlugins::applyScan(ScanResult result) {
  plugins_.set(std::move(result.plugins));
  failures_.set(std::move(result.failures));
  editable_.set(std::move(result.editable));
  // Cleared before observers and callbacks run, so that one of them can start a new scan.
  scanning_.set(false);
  from_cache_.set(false);
  if (result.fingerprint) {
    stored_fingerprint_ = result.fingerprint;
    WexoOFXPluginCache::store(*plugins(), failures(), editable(), *result.fingerprint);
  }
  post_change();
  runAfterScan();
  if (recheck_when_done_) {
    recheck_when_done_ = false;
    checkFolderFingerprint(result.adopted ? "queued while the dialog scanned" : "the folders changed while the scan ran");
  }
}

// Holds back startScan and fingerprint checks while the dialog scans. Only applyScan clears the
// scanning flag, so adoptScanResults has to follow.
void WexoOFXMenuPlugins::noteDialogScanStarting() {
  scan_started_ = true;
  scanning_.set(true);
  if (!folder_watches_installed_) {
    folder_watches_installed_ = true;
    installFolderWatches();
  }
  post_change();
}

void WexoOFXMenuPlugins::adoptScanResults(std::vector<skiabridge::WexoOFXPlugin> plugins, std::optional<std::string> fingerprint) {
  scan_started_ = true;
  if (!folder_watches_installed_) {
    folder_watches_installed_ = true;
    installFolderWatches();
  }
  auto finish = std::make_shared<ScanResult>();
  finish->plugins = std::move(plugins);
  finish->fingerprint = std::move(fingerprint);
  finish->adopted = true;
  auto apply = on_main([this, finish] { applyScan(std::move(*finish)); });
  environment_.background([finish, apply] {
    finish->failures = skiabridge::FiltersJob::ofxScanFailures();
    finish->editable = editableIdentifiers(finish->plugins);
    apply();
  });
}

// However many requests arrive during a scan or check, they become a single recheck afterwards.
void WexoOFXMenuPlugins::checkFolderFingerprint(const std::string& reason) {
  if (scanning() || fingerprint_check_in_flight_) {
    recheck_when_done_ = true;
    return;
  }
  fingerprint_check_in_flight_ = true;
  auto stored = stored_fingerprint_;
  auto folders = environment_.folders();
  auto current = std::make_shared<std::string>();
  auto finish = on_main([this, current, stored, reason] { finishFingerprintCheck(*current, stored, reason); });
  environment_.background([folders, current, finish] {
    *current = WexoOFXPluginCache::fingerprint(folders);
    finish();
  });
}

void WexoOFXMenuPlugins::finishFingerprintCheck(const std::string& current, const std::optional<std::string>& stored,
                                                const std::string& reason) {
  fingerprint_check_in_flight_ = false;
  // A scan may have begun while the fingerprint was being computed; the comparison then waits for
  // its results.
  if (scanning()) {
    recheck_when_done_ = true;
    return;
  }
  if (stored && *stored == current && plugins()) {
    log_debug("OpenFX: plug-in folders unchanged (" + reason + ") — the remembered list stands, no scan");
    if (recheck_when_done_) {
      recheck_when_done_ = false;
      checkFolderFingerprint("queued while a check ran");
    }
    return;
  }
  // The remembered list is known to be stale, so it is withdrawn before the rescan. A list that
  // has no stored fingerprint stays visible until the new results replace it.
  if (plugins() && stored) {
    plugins_.set(std::nullopt);
    failures_.set({});
    editable_.set({});
    from_cache_.set(false);
    post_change();
  }
  log_debug(std::string("OpenFX: scanning plug-ins — ") +
            (stored ? "the plug-in folders changed" : "nothing remembered yet") + " (" + reason + ")");
  // Forced, since otherwise the host's earlier scan would be reused.
  startScan(true);
}

std::string WexoOFXMenuPlugins::displayName(const std::string& identifier) const {
  if (!plugins()) return identifier;
  for (const auto& plugin : *plugins())
    if (plugin.identifier == identifier) return plugin.label.empty() ? identifier : plugin.label;
  return identifier;
}

void WexoOFXMenuPlugins::appendAfterScan(std::function<void()> callback) { after_scan_.push_back(std::move(callback)); }

void WexoOFXMenuPlugins::runAfterScan() {
  // The list is taken out first, so a callback that calls appendAfterScan registers for the
  // following scan and does not disturb this loop.
  auto callbacks = std::move(after_scan_);
  after_scan_.clear();
  for (auto& callback : callbacks)
    if (callback) callback();
}

// Rebuilds all watches from scratch. A missing folder is watched through its parent, so its
// creation is noticed.
void WexoOFXMenuPlugins::installFolderWatches() {
  if (!environment_.watch_folders) return;
  if (!watcher_) {
    auto alive = std::weak_ptr<bool>(alive_);
    watcher_ = std::make_unique<FolderWatcher>([this, alive](const std::string& path) {
      auto live = alive.lock();
      if (live && *live) folderChanged(path);
    });
  }
  watcher_->unwatch_all();
  for (const auto& folder : environment_.folders()) {
    std::filesystem::path target = folder;
    if (!is_folder(folder)) {
      if (is_folder(folder.parent_path())) {
        target = folder.parent_path();
      } else {
        log_debug("OpenFX: neither " + folder.string() + " nor its parent exists — not watched");
        continue;
      }
    }
    if (!watcher_->watch(target)) log_warn("OpenFX: cannot watch " + target.string());
  }
}

void WexoOFXMenuPlugins::folderChanged(const std::string& path) {
  folder_debounce_.cancel();
  auto alive = std::weak_ptr<bool>(alive_);
  folder_debounce_ = environment_.schedule(kFolderQuietPeriod, [this, alive, path] {
    auto live = alive.lock();
    if (!live || !*live) return;
    folder_debounce_ = platform::Timer();
    // Repeated here because a folder watched through its parent may now exist and can be watched
    // directly.
    installFolderWatches();
    checkFolderFingerprint(path + " changed");
  });
}

}  // namespace brenlow

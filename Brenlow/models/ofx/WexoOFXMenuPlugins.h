#pragma once

// The application's one answer to which OpenFX plug-ins are installed. The
// list starts from the scan cache and stands while the plug-in folders'
// fingerprint is unchanged; the folders are watched, and a real scan runs only
// when nothing is remembered, the folders changed or a caller forces one.
// Every change after creation, and every scan start, posts
// "WexoOFXPluginsDidChange". Main thread only; scans and fingerprints run on
// a serial queue and come back through the main queue.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "SkiaBridge/values/WexoOFXPlugin.h"
#include "SkiaBridge/values/WexoOFXScanFailure.h"
#include "platform/timer.h"

namespace platform {
class SerialQueue;
}

namespace brenlow {

class FolderWatcher;

// The plug-in folders the host scans, built afresh on each call.
std::vector<std::filesystem::path> ofxPluginFolders();

class WexoOFXMenuPlugins : public WexoObservableObject {
 public:
  // What the list reaches outside itself; tests replace parts of it.
  struct Environment {
    std::function<std::vector<std::filesystem::path>()> folders = ofxPluginFolders;
    // Runs work off the main thread, in order.
    std::function<void(std::function<void()>)> background;
    // Runs `fire` on the main queue after `delay`; cancelled with the Timer.
    std::function<platform::Timer(std::chrono::milliseconds delay, std::function<void()> fire)> schedule =
        platform::Timer::once;
    bool watch_folders = true;
  };

  static constexpr std::chrono::milliseconds kFolderQuietPeriod{1500};

  // Made on first use from the cache; kept for the life of the process.
  static WexoOFXMenuPlugins& shared();
  WexoOFXMenuPlugins();
  explicit WexoOFXMenuPlugins(Environment environment);
  ~WexoOFXMenuPlugins();

  // Absent: nothing is known.
  const std::optional<std::vector<skiabridge::WexoOFXPlugin>>& plugins() const { return plugins_.get(); }
  const std::vector<skiabridge::WexoOFXScanFailure>& failures() const { return failures_.get(); }
  bool scanning() const { return scanning_.get(); }
  // Plug-ins with at least one parameter a user can edit.
  const std::set<std::string>& editable() const { return editable_.get(); }
  bool fromCache() const { return from_cache_.get(); }
  const std::optional<std::string>& storedFingerprint() const { return stored_fingerprint_; }
  bool scanStarted() const { return scan_started_; }
  bool fingerprintCheckInFlight() const { return fingerprint_check_in_flight_; }

  // Only the first call in a process acts.
  void startAtLaunchIfNeeded();
  void startScan(bool force);
  void checkFolderFingerprint(const std::string& reason);
  void installFolderWatches();
  void folderChanged(const std::string& path);
  // A scan run elsewhere (the parameter dialog's own); the editable set is
  // worked out off the main thread before the results are applied.
  void adoptScanResults(std::vector<skiabridge::WexoOFXPlugin> plugins, std::optional<std::string> fingerprint);
  // The label, else the identifier; the identifier when it is not listed.
  std::string displayName(const std::string& identifier) const;
  // Runs once, after the next scan's results are applied.
  void appendAfterScan(std::function<void()> callback);

  // Marks a scan the parameter dialog starts itself.
  void noteDialogScanStarting();
  // Blocks until queued scans have ended: the scan writes process-wide
  // tables that must outlive it, so the application waits before it exits.
  void finishBackgroundWork();

  // The editable rule, asked of the host for each plug-in in turn.
  static std::set<std::string> editableIdentifiers(const std::vector<skiabridge::WexoOFXPlugin>& plugins);

 private:
  struct ScanResult;
  void finishFingerprintCheck(const std::string& current, const std::optional<std::string>& stored,
                              const std::string& reason);
  void applyScan(ScanResult result);
  void runAfterScan();
  void post_change();
  // Runs on the main queue while this object lives.
  std::function<void()> on_main(std::function<void()> task);

  Environment environment_;
  std::unique_ptr<platform::SerialQueue> queue_;
  WexoPublished<std::optional<std::vector<skiabridge::WexoOFXPlugin>>> plugins_{*this, std::nullopt};
  WexoPublished<std::vector<skiabridge::WexoOFXScanFailure>> failures_{*this, {}};
  WexoPublished<bool> scanning_{*this, false};
  WexoPublished<std::set<std::string>> editable_{*this, {}};
  WexoPublished<bool> from_cache_{*this, false};

  bool scan_started_ = false;
  std::optional<std::string> stored_fingerprint_;
  bool fingerprint_check_in_flight_ = false;
  bool recheck_when_done_ = false;
  std::vector<std::function<void()>> after_scan_;
  bool folder_watches_installed_ = false;
  std::unique_ptr<FolderWatcher> watcher_;
  platform::Timer folder_debounce_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow

#pragma once

// Watches folders' own nodes with inotify: adding, removing or renaming an
// entry, and changes of the folder itself, fire; changes deeper inside (an
// executable touched inside a bundle) do not. Events reach the callback on
// the main queue with the watched path.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace brenlow {

class FolderWatcher {
 public:
  explicit FolderWatcher(std::function<void(const std::string& path)> changed);
  // Stops the reading thread; events not yet delivered are dropped.
  ~FolderWatcher();
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // False, with a sentence, when the folder cannot be watched.
  bool watch(const std::filesystem::path& folder, std::string* error = nullptr);
  void unwatch_all();

 private:
  void read_events();

  std::function<void(const std::string&)> changed_;
  int inotify_fd_ = -1;
  int wake_fd_ = -1;
  std::mutex mutex_;
  std::map<int, std::string> watches_;
  // Cleared at destruction so tasks still queued do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::thread thread_;
};

}  // namespace brenlow

/*
 * Reports changes in watched folders from a reading thread to a callback on the main queue.
 * watch() and unwatch_all() edit the map from watch number to path under the mutex, and the thread
 * looks up each event in it. An eventfd polled beside inotify lets the destructor end the thread's
 * endless wait.
 */
#include "Brenlow/models/ofx/folder_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/main_queue.h"
#include "platform/set_error.h"

namespace brenlow {

namespace {

// IN_ONLYDIR is no event but a condition: adding the watch fails if the path is not a folder.
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                        IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FolderWatcher::FolderWatcher(std::function<void(const std::string& path)> changed) : changed_(std::move(changed)) {
  inotify_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (inotify_fd_ >= 0 && wake_fd_ >= 0) thread_ = std::thread([this] { read_events(); });
}

FolderWatcher::~FolderWatcher() {
  *alive_ = false;
  if (thread_.joinable()) {
    std::uint64_t one = 1;
    (void)!write(wake_fd_, &one, sizeof one);
    // The thread polls both descriptors, so they may be closed only after it has ended.
    thread_.join();
  }
  if (inotify_fd_ >= 0) close(inotify_fd_);
  if (wake_fd_ >= 0) close(wake_fd_);
}

bool FolderWatcher::watch(const std::filesystem::path& folder, std::string* error) {
  if (inotify_fd_ < 0) {
    platform::set_error(error, "The system offers no folder watches.");
    return false;
  }
  int wd = inotify_add_watch(inotify_fd_, folder.c_str(), kFolderEvents);
  if (wd < 0) {
    platform::set_error(error, "Cannot watch " + folder.string() + ": " + std::strerror(errno) + ".");
    return false;
  }
  std::lock_guard lock(mutex_);
  // Watching the same folder again yields the same number and just rewrites its entry.
  watches_[wd] = folder.string();
  return true;
}

void FolderWatcher::unwatch_all() {
  std::lock_guard lock(mutex_);
  for (const auto& [wd, path] : watches_) inotify_rm_watch(inotify_fd_, wd);
  watches_.clear();
}

void FolderWatcher::read_events() {
  alignas(inotify_event) char buffer[8192];
  pollfd fds[2] = {{inotify_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  while (true) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tested before reading, so shutdown does not wait for pending events.
    if (fds[1].revents) return;
    ssize_t length = read(inotify_fd_, buffer, sizeof buffer);
    if (length <= 0) continue;
    // Several events for one folder in a single read become one callback.
    std::map<std::string, bool> fired;
    for (char* at = buffer; at < buffer + length;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      // Records vary in length: a fixed header followed by len bytes of name.
      at += sizeof(inotify_event) + event->len;
      std::lock_guard lock(mutex_);
      auto found = watches_.find(event->wd);
      if (found != watches_.end()) fired[found->second] = true;
    }
    for (const auto& entry : fired)
      platform::main_queue_post([alive = std::weak_ptr<bool>(alive_), path = entry.first, this] {
        auto live = alive.lock();
        if (live && *live) changed_(path);
      });
  }
}

}  // namespace brenlow

#include "Brenlow/models/mcp/WexoMCPHeartbeat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Brenlow/models/mcp/mcp_bridge_files.h"

namespace brenlow {

namespace {

void write_heartbeat(const std::filesystem::path& file) { writeFileAtomically(std::to_string(::getpid()), file); }

// Clients judge the heartbeat by its time alone, so a beat only renews the
// time instead of rewriting the file every few seconds; a file that has gone
// is written again.
void touch_heartbeat(const std::filesystem::path& file) {
  if (::utimensat(AT_FDCWD, file.c_str(), nullptr, AT_SYMLINK_NOFOLLOW) != 0) write_heartbeat(file);
}

}  // namespace

void WexoMCPHeartbeat::start(const std::filesystem::path& folder, std::chrono::milliseconds interval) {
  stop();
  folder_ = folder;
  stopping_ = false;
  write_heartbeat(folder_ / kMCPHeartbeatName);
  thread_ = std::thread([this, folder, interval] { beat(folder, interval); });
}

void WexoMCPHeartbeat::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  woken_.notify_all();
  thread_.join();
  ::unlink((folder_ / kMCPHeartbeatName).c_str());
}

void WexoMCPHeartbeat::beat(std::filesystem::path folder, std::chrono::milliseconds interval) {
  const std::filesystem::path file = folder / kMCPHeartbeatName;
  std::unique_lock lock(mutex_);
  while (!woken_.wait_for(lock, interval, [this] { return stopping_; })) touch_heartbeat(file);
}

}  // namespace brenlow

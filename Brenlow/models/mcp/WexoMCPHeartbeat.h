#pragma once

// The running application's heartbeat in the bridge folder: the file
// "host.alive" holding the process id, renewed on a thread of its own, so
// that a main thread busy with a long script or tool still shows the
// application as there and no client starts a second one.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace brenlow {

class WexoMCPHeartbeat {
 public:
  WexoMCPHeartbeat() = default;
  ~WexoMCPHeartbeat() { stop(); }
  WexoMCPHeartbeat(const WexoMCPHeartbeat&) = delete;
  WexoMCPHeartbeat& operator=(const WexoMCPHeartbeat&) = delete;

  // Writes the heartbeat into `folder` now, then renews it every `interval`
  // until stop(); a running heartbeat is stopped first.
  void start(const std::filesystem::path& folder, std::chrono::milliseconds interval);
  // Ends the renewals and removes the heartbeat file (a failure is ignored).
  void stop();

 private:
  void beat(std::filesystem::path folder, std::chrono::milliseconds interval);

  std::mutex mutex_;
  std::condition_variable woken_;
  bool stopping_ = false;
  std::filesystem::path folder_;
  std::thread thread_;
};

}  // namespace brenlow

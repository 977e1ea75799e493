#pragma once

// Watches whether a usable network path exists: some interface other than
// loopback that is up, running and has an address. Updates come from the
// kernel's routing notifications.

#include <functional>
#include <memory>
#include <string>

namespace platform {

// True when a usable path exists now.
bool network_path_usable();

class NetworkPathMonitor {
 public:
  explicit NetworkPathMonitor(std::string label);
  // Stops the watching thread.
  ~NetworkPathMonitor();
  NetworkPathMonitor(const NetworkPathMonitor&) = delete;
  NetworkPathMonitor& operator=(const NetworkPathMonitor&) = delete;

  // Calls `update` once at once and again after every change of the network
  // configuration, on the monitor's own thread. A second start does nothing.
  void start(std::function<void(bool usable)> update);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

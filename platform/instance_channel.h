#pragma once

// One running copy of the application per user session: the first process
// claims the channel in a private folder (a lock it holds for its life and a
// local socket beside it); a later one hands its files to the first and
// exits. A stale socket (its process gone, so its lock free) is replaced.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class InstanceChannel {
 public:
  // What one sender may hand over: more is cut off and refused.
  static constexpr std::size_t kMaxMessageBytes = 1 << 20;
  static constexpr std::size_t kMaxPaths = 4096;

  ~InstanceChannel();
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;

  // The folder for the channel: `$XDG_RUNTIME_DIR/Korvi` when the runtime
  // folder is this user's own (0700); none otherwise, and then every copy
  // runs on its own.
  static std::optional<std::filesystem::path> session_folder();

  // Claims the channel in `folder` (made 0700 when missing). Null when
  // another live process holds it, or when it cannot be made (`error` then
  // says why; a held channel leaves it empty).
  static std::unique_ptr<InstanceChannel> claim(const std::filesystem::path& folder, std::string* error = nullptr);

  // Hands `paths` to the process holding the channel in `folder`; waits up
  // to `wait_ms` for it to listen (it may be starting). False when nobody
  // listens.
  static bool hand_off(const std::filesystem::path& folder, const std::vector<std::string>& paths, int wait_ms,
                       std::string* error = nullptr);

  // The listening socket, for the owner's event loop to watch for readability.
  int listening_fd() const { return listen_fd_; }
  // Accepts one waiting sender and reads what it handed over: none when no
  // sender waits or the sender is another user, was cut off or sent too much.
  std::optional<std::vector<std::string>> accept_one();

 private:
  InstanceChannel(int lock_fd, int listen_fd) : lock_fd_(lock_fd), listen_fd_(listen_fd) {}
  int lock_fd_ = -1;
  int listen_fd_ = -1;
};

}  // namespace platform

/*
 * Lets one process per folder receive file paths from later ones over a local socket. claim takes
 * a file lock first and only then replaces the socket, so the lock decides who owns the channel
 * and the socket merely carries data. hand_off connects, writes its paths as zero-terminated
 * strings and closes; that close tells accept_one the message is complete. Both ends apply the
 * same size and path limits, and both check that the folder or the peer belongs to the current
 * user.
 */
#include "platform/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/paths.h"
#include "platform/set_error.h"

namespace platform {

namespace {

constexpr const char* kSocketName = "instance";
constexpr const char* kLockName = "instance.lock";
// A sender writes its paths at once; a peer that stalls longer is dropped.
constexpr int kReadTimeoutMs = 1000;

// lstat does not follow links, so a symbolic link fails the directory test even when its target
// would pass. The mask refuses any group or other bit: 0700 leaves 0, while 0750 leaves 050 and is
// refused.
bool private_directory(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

bool socket_address(const std::filesystem::path& folder, sockaddr_un* address, std::string* error) {
  const std::string path = (folder / kSocketName).string();
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  // The comparison keeps a byte for the terminator copied below: with Linux's 108-byte sun_path, a
  // path of 107 bytes fits and one of 108 is refused instead of being cut to another name.
  if (path.size() >= sizeof(address->sun_path)) {
    set_error(error, "The path of the instance socket is too long: " + path);
    return false;
  }
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A stream socket may take only part of the data, so the loop advances until nothing is left.
// MSG_NOSIGNAL turns a closed peer into a false result; without it SIGPIPE would by default end
// the process.
bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// Listening stops before the lock is given up, so the next owner never competes with this socket.
// Both files stay on disk; a later claim reuses the lock file and unlinks the old socket.
InstanceChannel::~InstanceChannel() {
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

// Only the runtime folder is checked here. The subfolder need not exist yet: claim creates it, and
// hand_off refuses when it is missing.
std::optional<std::filesystem::path> InstanceChannel::session_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0' || !private_directory(runtime)) return std::nullopt;
  return std::filesystem::path(runtime) / "Korvi";
}

std::unique_ptr<InstanceChannel> InstanceChannel::claim(const std::filesystem::path& folder, std::string* error) {
  if (!ensure_private_dir(folder, error)) return nullptr;
  if (!private_directory(folder)) {
    set_error(error, "The instance folder " + folder.string() + " is not private to this user.");
    return nullptr;
  }
  // The lock belongs to this open descriptor, so it must stay open as long as the channel lives.
  // O_CLOEXEC keeps a program started from here from inheriting it and holding the lock after this
  // process has gone.
  const int lock = ::open((folder / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) {
    set_error(error, "Could not open the instance lock: " + std::string(std::strerror(errno)));
    return nullptr;
  }
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    // Held by a live process: that one is the running copy.
    ::close(lock);
    return nullptr;
  }
  sockaddr_un address{};
  if (!socket_address(folder, &address, error)) {
    ::close(lock);
    return nullptr;
  }
  // The lock is ours, so a socket left here belongs to a process that died.
  ::unlink(address.sun_path);
  // Non-blocking, so accept_one returns at once when no sender is waiting, even if the event loop
  // reported one that has since left.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd, 16) != 0) {
    set_error(error, "Could not listen on the instance socket: " + std::string(std::strerror(errno)));
    if (fd >= 0) ::close(fd);
    ::close(lock);
    return nullptr;
  }
  // Both descriptors pass to the object, whose destructor closes them; until here each failing
  // path closes what it opened.
  return std::unique_ptr<InstanceChannel>(new InstanceChannel(lock, fd));
}

bool InstanceChannel::hand_off(const std::filesystem::path& folder, const std::vector<std::string>& paths,
                               int wait_ms, std::string* error) {
  if (!private_directory(folder)) {
    set_error(error, "No running copy: the instance folder is missing or not private.");
    return false;
  }
  sockaddr_un address{};
  if (!socket_address(folder, &address, error)) return false;
  std::string message;
  // Each path gets its own terminator, the last included: "/a" and "/b" become 6 bytes. The reader
  // relies on that final zero to tell a whole message from a cut one.
  for (const std::string& path : paths) message.append(path).push_back('\0');
  if (message.size() > kMaxMessageBytes || paths.size() > kMaxPaths) {
    set_error(error, "Too many files to hand to the running copy.");
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  // Only a failed connect is tried again, on a fresh socket every 25 ms. The deadline is tested
  // after the attempt, so a wait of 0 still makes one try.
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      set_error(error, std::strerror(errno));
      return false;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
      // Once written, the bytes wait in the socket even while the running
      // copy is busy: it reads them when it next can.
      const bool sent = send_all(fd, message.data(), message.size());
      ::close(fd);
      if (!sent) set_error(error, "The running copy closed the instance socket.");
      return sent;
    }
    // Saved first because close may overwrite errno before the message is built.
    const int failure = errno;
    ::close(fd);
    if (std::chrono::steady_clock::now() >= deadline) {
      set_error(error, "No running copy answers: " + std::string(std::strerror(failure)));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

std::optional<std::vector<std::string>> InstanceChannel::accept_one() {
  const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ucred peer{};
  socklen_t length = sizeof(peer);
  // The kernel supplies these credentials, so the sender cannot choose the user id compared here.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
    ::close(fd);
    return std::nullopt;
  }
  std::string message;
  char buffer[8192];
  // One deadline covers the whole message: a sender trickling single bytes cannot extend its time,
  // since each poll gets only what is left.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
      ::close(fd);
      return std::nullopt;
    }
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    message.append(buffer, static_cast<std::size_t>(n));
    // Tested after each piece, so memory use passes the limit by at most one buffer before the
    // sender is dropped.
    if (message.size() > kMaxMessageBytes) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < message.size()) {
    const std::size_t end = message.find('\0', start);
    // A message ends with its last path's terminator; anything else was cut.
    if (end == std::string::npos || paths.size() == kMaxPaths) return std::nullopt;
    // Empty paths are skipped, not refused. A message of no bytes gives an empty list, which
    // differs from none: a sender did come, but brought no files.
    if (end > start) paths.push_back(message.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

}  // namespace platform

#include "Brenlow/models/mcp/mcp_bridge_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <utility>

#include "platform/paths.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

void set_bridge_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Asked once: every look at a bridge file checks its owner, and the
// process never changes who it runs as.
uid_t own_uid() {
  static const uid_t uid = ::geteuid();
  return uid;
}

bool ours_and_regular(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == own_uid(); }

}  // namespace

std::optional<std::filesystem::path> bridgeFolderURL(std::string* error, BridgeFolderId* id) {
  const std::filesystem::path support = platform::application_support_dir();
  if (support.empty()) {
    set_bridge_error(error, "the app container is not reachable, so the MCP bridge cannot be opened.");
    return std::nullopt;
  }
  const std::filesystem::path folder = support / kMCPBridgeFolderName;
  // One look at the folder a call: it is made (and looked at again) only
  // when missing.
  std::string made;
  struct stat st {};
  bool found = ::lstat(folder.c_str(), &st) == 0;
  if (!found && errno == ENOENT) {
    platform::ensure_private_dir(folder, &made);
    found = ::lstat(folder.c_str(), &st) == 0;
  }
  if (!found) {
    set_bridge_error(error, made.empty() ? "the MCP bridge folder " + folder.string() + " cannot be made." : made);
    return std::nullopt;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != own_uid() || (st.st_mode & 077) != 0) {
    set_bridge_error(error, "the MCP bridge folder " + folder.string() +
                   " is not private to this user (it must be a folder of yours that only you may enter, mode 0700), "
                   "so it is not used.");
    return std::nullopt;
  }
  if (id) *id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return folder;
}

int takeBridgeHostLock(const std::filesystem::path& folder, std::string* error, int* waiting) {
  const std::filesystem::path file = folder / kMCPHostLockName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    set_bridge_error(error, "the MCP bridge lock " + file.string() + " cannot be opened.");
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !ours_and_regular(st)) {
    ::close(fd);
    set_bridge_error(error, "the MCP bridge lock " + file.string() + " is not a file of yours, so the bridge is not served.");
    return -1;
  }
  int taken;
  while ((taken = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (taken != 0) {
    if (waiting && errno == EWOULDBLOCK) {
      *waiting = fd;
    } else {
      ::close(fd);
    }
    set_bridge_error(error, "another Korvi serves the MCP bridge folder " + folder.string() + ".");
    return -1;
  }
  return fd;
}

namespace {

// A read-only descriptor of the file just made at `file` (the one `fd`
// wrote), locked; -1 when it cannot be had.
int locked_reader(int fd, const std::filesystem::path& file) {
  const int reader = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat written {}, read {};
  if (reader >= 0 && ::fstat(fd, &written) == 0 && ::fstat(reader, &read) == 0 && written.st_ino == read.st_ino &&
      written.st_dev == read.st_dev && ::flock(reader, LOCK_EX | LOCK_NB) == 0) {
    return reader;
  }
  if (reader >= 0) ::close(reader);
  return -1;
}

// The atomic write; with `held`, the temporary is locked before a byte is
// written, so the name appears only with its lock, and `held` gets the
// descriptor, kept open. The lock is held by a read-only descriptor and the
// writing one is closed before the rename: letting go of the request later
// then tells the folder's watchers of no write, and wakes nobody.
bool write_atomically(const std::string& text, const std::filesystem::path& target, int* held) {
  const std::filesystem::path temporary = target.string() + ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    // A temporary a killed writer left (or anything else by that name):
    // removing it never follows a link.
    ::unlink(temporary.c_str());
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) return false;
  const int lock = held ? locked_reader(fd, temporary) : -1;
  const bool written = (!held || lock >= 0) && writeAllBytes(fd, text);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
    if (lock >= 0) ::close(lock);
    ::unlink(temporary.c_str());
    return false;
  }
  if (held) *held = lock;
  return true;
}

}  // namespace

bool writeFileAtomically(const std::string& text, const std::filesystem::path& target) {
  return write_atomically(text, target, nullptr);
}

int writeHeldFileAtomically(const std::string& text, const std::filesystem::path& target) {
  int held = -1;
  return write_atomically(text, target, &held) ? held : -1;
}

bool BridgeSpareFile::reusable() const {
  if (fd_ < 0) return false;
  ++looks_;
  struct stat st {};
  return ::fstat(fd_, &st) == 0 && st.st_nlink == 1;
}

void BridgeSpareFile::dropUnlessReusable() {
  known_reusable_ = reusable();
  if (!known_reusable_) drop();
}

void BridgeSpareFile::drop() {
  known_reusable_ = false;
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  size_ = 0;
  ::unlink(file_.c_str());
  file_.clear();
}

void BridgeSpareFile::unlock() {
  if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

namespace {

// Set once the kernel refused to link a descriptor by itself (before Linux
// 6.10 only CAP_DAC_READ_SEARCH may): /proc is used from then on.
std::atomic<bool> g_descriptor_links_refused{false};

}  // namespace

bool BridgeSpareFile::link_at(int at, const char* name) {
  // By the descriptor itself where the kernel allows it: the way through
  // /proc walks a path of its own on every message.
  if (!g_descriptor_links_refused.load(std::memory_order_relaxed)) {
    if (::linkat(fd_, "", at, name, AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT && errno != EPERM) return false;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  ++proc_links_;
  if (::linkat(AT_FDCWD, self.c_str(), at, name, AT_SYMLINK_FOLLOW) != 0) return false;
  // The same link was refused by descriptor: that way is closed to this process.
  g_descriptor_links_refused.store(true, std::memory_order_relaxed);
  return true;
}

bool BridgeSpareFile::publish(std::string_view text, const std::filesystem::path& target, bool locked,
                              int folder_fd) {
  if (unlinkable_) return false;
  const std::filesystem::path folder = target.parent_path();
  const bool known = std::exchange(known_reusable_, false);
  if (fd_ >= 0 && (file_.parent_path() != folder || !(known || reusable()))) drop();
  if (fd_ < 0) {
    file_ = folder / (platform::random_uuid_text() + ".spare.tmp");
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      file_.clear();
      return false;
    }
    ++made_;
  }
  // The names the link and the rename take: found from the folder's
  // handle when there is one, else by their whole paths.
  const int at = folder_fd >= 0 ? folder_fd : AT_FDCWD;
  const std::string name = folder_fd >= 0 ? target.filename().string() : target.string();
  const std::string temporary = name + ".tmp";
  if (folder_fd < 0) ++path_walks_;
  // Only a shorter text needs the file cut; a longer one grows it.
  bool linked = (!locked || ::flock(fd_, LOCK_EX | LOCK_NB) == 0) &&
                (text.size() >= size_ || ::ftruncate(fd_, off_t(text.size())) == 0);
  size_ = text.size();
  for (std::size_t done = 0; linked && done < text.size();) {
    const ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    linked = n > 0;
    if (linked) done += std::size_t(n);
  }
  if (linked) {
    // The file itself, by its descriptor: a name planted in its place is
    // never what gets linked.
    linked = link_at(at, temporary.c_str());
    if (!linked && errno == EEXIST) {
      // A temporary a killed writer left (or anything else by that name).
      ::unlinkat(at, temporary.c_str(), 0);
      linked = link_at(at, temporary.c_str());
    }
    // Without /proc, or without links in this folder, no spare can ever
    // carry a message (one whose own name went meanwhile is another
    // matter): each one is then left to a fresh file.
    // A handle of a folder removed since takes no links, which says nothing
    // of the folder by that name now.
    if (!linked && errno != EEXIST && folder_fd < 0 && reusable()) unlinkable_ = true;
  }
  if (!linked || ::renameat(at, temporary.c_str(), at, name.c_str()) != 0) {
    if (linked) ::unlinkat(at, temporary.c_str(), 0);
    drop();
    return false;
  }
  return true;
}

bool bridgeFileLockHeld(int fd) {
  int taken;
  while ((taken = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  return taken != 0 && errno == EWOULDBLOCK;
}

bool readBridgeFile(const std::filesystem::path& file, std::string* text, int* kept, int at) {
  const int fd = ::openat(at, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && ours_and_regular(st) && std::size_t(st.st_size) <= kMCPMaxFileBytes;
  std::string bytes;
  if (ok) {
    bytes.resize(std::size_t(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += std::size_t(n);
    }
    bytes.resize(done);
  }
  if (ok && kept) {
    *kept = fd;
  } else {
    ::close(fd);
  }
  if (ok) *text = std::move(bytes);
  return ok;
}

std::optional<double> bridgeFileModified(const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !ours_and_regular(st)) return std::nullopt;
  return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9;
}

namespace {

std::vector<std::string> names_ending_in(DIR* dir, const std::string& suffix) {
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() > suffix.size() && name.ends_with(suffix)) names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> bridgeFileNames(const std::filesystem::path& folder, const std::string& suffix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  std::vector<std::string> names = names_ending_in(dir, suffix);
  ::closedir(dir);
  return names;
}

bool BridgeFolderListing::open(const std::filesystem::path& folder) {
  close();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  dir_ = ::fdopendir(fd);
  if (!dir_) {
    ::close(fd);
    return false;
  }
  folder_ = folder;
  ++opened_;
  return true;
}

void BridgeFolderListing::close() {
  if (dir_) ::closedir(dir_);
  dir_ = nullptr;
  folder_.clear();
}

std::vector<std::string> BridgeFolderListing::names(const std::filesystem::path& folder, const std::string& suffix) {
  const bool kept = dir_ && folder_ == folder;
  if (kept) {
    ::rewinddir(dir_);
  } else if (!open(folder)) {
    return {};
  }
  std::vector<std::string> names = names_ending_in(dir_, suffix);
  if (!names.empty() || !kept) return names;
  // A removed folder lists nothing: one made again by that name is opened.
  struct stat st {};
  if (::fstat(::dirfd(dir_), &st) == 0 && st.st_nlink > 0) return names;
  if (!open(folder)) return {};
  return names_ending_in(dir_, suffix);
}

bool writeAllBytes(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

double bridgeNow() {
  std::timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace brenlow

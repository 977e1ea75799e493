#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/set_error.h"

namespace platform {

namespace {

// A write in progress holds an exclusive lock on its temporary file until
// the file has its final name; a temporary file nobody holds was left by a
// writer that died. A file this young may still be waiting for its lock,
// unless the process that made it is gone.
constexpr auto kStaleTemporaryAge = std::chrono::seconds(10);
constexpr int kMaxLinkHops = 40;
constexpr std::size_t kNameMax = 255;

std::string sentence(const std::string& what, const std::filesystem::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error) + ".";
}

// ".<name>.tmp-": the start of the temporary files that earlier versions made;
// mkostemp added six characters.
std::string legacy_prefix(const std::filesystem::path& path) { return "." + path.filename().string() + ".tmp-"; }
constexpr std::size_t kTemporarySuffix = 6;
constexpr std::string_view kMarker = ".korvi-save-";

// The name cut to at most `limit` bytes, at a UTF-8 character boundary.
std::string cut_name(std::string name, std::size_t limit) {
  if (name.size() <= limit) return name;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  name.resize(end);
  return name;
}

// ".<name>.korvi-save-<pid>-": the start of this process's temporaries of
// `path`, the name cut so that the whole fits a file name.
std::string temporary_prefix(const std::filesystem::path& path) {
  const std::string tail = std::string(kMarker) + std::to_string(::getpid()) + "-";
  const std::size_t room = kNameMax - 1 - tail.size() - kTemporarySuffix;
  return "." + cut_name(path.filename().string(), room) + tail;
}

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The process that made a temporary named ".<name>.korvi-save-<pid>-XXXXXX";
// none for any other name.
std::optional<pid_t> temporary_owner(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return std::nullopt;
  const std::size_t at = name.rfind(kMarker);
  if (at == std::string_view::npos || at < 2) return std::nullopt;
  std::string_view rest = name.substr(at + kMarker.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 10 || rest.size() != dash + 1 + kTemporarySuffix) {
    return std::nullopt;
  }
  long long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  for (char c : rest.substr(dash + 1)) {
    if (!is_alnum(c)) return std::nullopt;
  }
  if (pid <= 0 || pid > INT32_MAX) return std::nullopt;
  return static_cast<pid_t>(pid);
}

bool process_gone(pid_t pid) { return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

// Unlinks `candidate` when it is a regular file of this user that no writer
// holds and that is old, or whose writer `owner` is gone.
bool remove_if_unheld(const std::filesystem::path& candidate, std::optional<pid_t> owner) {
  const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool removed = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()) {
    const auto modified = std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                                std::chrono::nanoseconds(st.st_mtim.tv_nsec));
    const bool old = std::chrono::system_clock::now() - modified >= kStaleTemporaryAge;
    if ((old || (owner && process_gone(*owner))) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      removed = ::unlink(candidate.c_str()) == 0;
    }
  }
  ::close(fd);
  return removed;
}

// The file a write of `path` replaces: the final target of its links.
bool resolve_links(const std::filesystem::path& path, std::filesystem::path* out, std::string* err) {
  std::filesystem::path current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *out = current;
      return true;
    }
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(current, ec);
    if (ec) {
      set_error(err, sentence("Could not write", path, ec.value()));
      return false;
    }
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  set_error(err, sentence("Could not write", path, ELOOP));
  return false;
}

std::mutex& notes_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::filesystem::path& notes_folder() {
  static std::filesystem::path folder;
  return folder;
}

// The note of one write in progress: a file in the notes folder holding the
// temporary file's path, gone with the object.
class UnfinishedSaveNote {
 public:
  explicit UnfinishedSaveNote(const char* temporary_name) {
    std::filesystem::path folder;
    {
      std::lock_guard lock(notes_mutex());
      folder = notes_folder();
    }
    if (folder.empty() || !ensure_private_dir(folder)) return;
    std::string pattern = (folder / ("save-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return;
    note_.assign(name.data());
    std::error_code ec;
    // Absolute, as a later launch may start in another folder.
    const std::string temporary = std::filesystem::absolute(temporary_name, ec).string();
    const char* p = temporary.data();
    std::size_t left = temporary.size();
    while (left > 0) {
      const ssize_t n = ::write(fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  ~UnfinishedSaveNote() {
    if (!note_.empty()) ::unlink(note_.c_str());
  }
  UnfinishedSaveNote(const UnfinishedSaveNote&) = delete;
  UnfinishedSaveNote& operator=(const UnfinishedSaveNote&) = delete;

 private:
  std::string note_;
};

}  // namespace

bool write_file_atomically(const std::filesystem::path& requested, std::string_view bytes, std::string* err,
                           unsigned mode) {
  std::filesystem::path path;
  if (!resolve_links(requested, &path, err)) return false;
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  remove_stale_temporaries_in(dir);
  std::string pattern = (dir / (temporary_prefix(path) + std::string(kTemporarySuffix, 'X'))).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    set_error(err, sentence("Could not write", requested, errno));
    return false;
  }
  ::flock(fd, LOCK_EX);
  UnfinishedSaveNote note(name.data());
  struct stat old {};
  mode_t final_mode = (::stat(path.c_str(), &old) == 0) ? (old.st_mode & 07777) : static_cast<mode_t>(mode);
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(name.data());
    set_error(err, sentence("Could not write", requested, error));
    return false;
  };
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, final_mode) != 0) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  if (::rename(name.data(), path.c_str()) != 0) {
    int error = errno;
    ::close(fd);
    ::unlink(name.data());
    set_error(err, sentence("Could not replace", requested, error));
    return false;
  }
  // Closed only now, so the lock covers the temporary name until it is gone;
  // after fsync has succeeded, closing cannot lose data.
  ::close(fd);
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

int remove_stale_temporaries(const std::filesystem::path& path) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  const std::string legacy = legacy_prefix(path);
  const std::string own = "." + cut_name(path.filename().string(), kNameMax) + std::string(kMarker);
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return 0;
  int removed = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::filesystem::path& candidate = it->path();
    const std::string name = candidate.filename().string();
    if (name.size() == legacy.size() + kTemporarySuffix && name.compare(0, legacy.size(), legacy) == 0) {
      removed += remove_if_unheld(candidate, std::nullopt);
    } else if (name.compare(0, own.size(), own) == 0) {
      if (const std::optional<pid_t> owner = temporary_owner(name)) removed += remove_if_unheld(candidate, owner);
    }
    if (ec) break;
  }
  return removed;
}

int remove_stale_temporaries_in(const std::filesystem::path& folder) {
  // Plain readdir: a folder of many photos is swept at every save, and
  // only names holding the marker are looked at further.
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  DIR* stream = ::opendir(dir.c_str());
  if (!stream) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(stream)) {
    if (entry->d_name[0] != '.' || !std::strstr(entry->d_name, kMarker.data())) continue;
    if (const std::optional<pid_t> owner = temporary_owner(entry->d_name)) {
      removed += remove_if_unheld(dir / entry->d_name, owner);
    }
  }
  ::closedir(stream);
  return removed;
}

void set_unfinished_save_notes(const std::filesystem::path& folder) {
  std::lock_guard lock(notes_mutex());
  notes_folder() = folder;
}

int remove_unfinished_saves() {
  std::filesystem::path folder;
  {
    std::lock_guard lock(notes_mutex());
    folder = notes_folder();
  }
  if (folder.empty()) return 0;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return 0;
  int removed = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::filesystem::path note = it->path();
    const std::string name = note.filename().string();
    // "save-<pid>-XXXXXX": notes of live processes stay.
    if (name.rfind("save-", 0) != 0) continue;
    const std::size_t dash = name.find('-', 5);
    long long pid = 0;
    if (dash == std::string::npos || !parse_int(std::string_view(name).substr(5, dash - 5), &pid) || pid <= 0 ||
        pid > INT32_MAX || !process_gone(static_cast<pid_t>(pid))) {
      continue;
    }
    std::string temporary;
    if (read_file(note, &temporary, nullptr, 8192) && !temporary.empty()) {
      const std::filesystem::path path(temporary);
      const std::optional<pid_t> owner = temporary_owner(path.filename().string());
      // Only a temporary that the note's own process made is taken.
      if (path.is_absolute() && owner && *owner == static_cast<pid_t>(pid)) removed += remove_if_unheld(path, owner);
    }
    ::unlink(note.c_str());
    if (ec) break;
  }
  return removed;
}

namespace {

template <class Buffer>
bool read_whole_file(const std::filesystem::path& path, Buffer* out, std::string* err, std::size_t max_bytes) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    set_error(err, sentence("Could not open", path, errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    set_error(err, "Could not read " + path.string() + ": it is not a regular file.");
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (static_cast<std::size_t>(st.st_size) > max_bytes) {
    ::close(fd);
    set_error(err, "Could not read " + path.string() + ": the file is too large.");
    return false;
  }
  Buffer data;
  data.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < data.size()) {
    ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      set_error(err, sentence("Could not read", path, error));
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  data.resize(got);
  if (out) *out = std::move(data);
  return true;
}

}  // namespace

bool read_file(const std::filesystem::path& path, std::string* out, std::string* err, std::size_t max_bytes) {
  return read_whole_file(path, out, err, max_bytes);
}

bool read_file(const std::filesystem::path& path, std::vector<std::uint8_t>* out, std::string* err,
               std::size_t max_bytes) {
  return read_whole_file(path, out, err, max_bytes);
}

}  // namespace platform

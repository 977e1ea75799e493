#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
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

// Small writes gather in a buffer of kWriteBuffer bytes; from kDirectWrite
// on they go straight to the file.
constexpr std::size_t kWriteBuffer = std::size_t{1} << 20;
constexpr std::size_t kDirectWrite = std::size_t{64} << 10;

bool write_all(int fd, const char* p, std::size_t left) {
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

struct AtomicFileWriter::Note {
  explicit Note(const char* temporary_name) : note(temporary_name) {}
  UnfinishedSaveNote note;
};

AtomicFileWriter::AtomicFileWriter() = default;

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temporary_.c_str());
  }
}

bool AtomicFileWriter::fail(int error, const char* what) {
  if (error_.empty()) error_ = sentence(what, requested_, error);
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temporary_.c_str());
    fd_ = -1;
  }
  note_.reset();
  return false;
}

bool AtomicFileWriter::open(const std::filesystem::path& requested, std::string* err, unsigned mode) {
  requested_ = requested;
  if (!resolve_links(requested, &path_, &error_)) {
    set_error(err, error_);
    return false;
  }
  dir_ = path_.parent_path();
  if (dir_.empty()) dir_ = ".";
  remove_stale_temporaries_in(dir_);
  std::string pattern = (dir_ / (temporary_prefix(path_) + std::string(kTemporarySuffix, 'X'))).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    fail(errno, "Could not write");
    set_error(err, error_);
    return false;
  }
  temporary_.assign(name.data());
  ::flock(fd_, LOCK_EX);
  note_ = std::make_unique<Note>(temporary_.c_str());
  struct stat old {};
  mode_ = (::stat(path_.c_str(), &old) == 0) ? (old.st_mode & 07777)
                                             : static_cast<mode_t>(mode & 07777 & ~current_umask());
  buffer_.reserve(kWriteBuffer);
  return true;
}

bool AtomicFileWriter::flush() {
  if (fd_ < 0) return false;
  if (!buffer_.empty() && !write_all(fd_, buffer_.data(), buffer_.size())) return fail(errno, "Could not write");
  buffer_.clear();
  return true;
}

bool AtomicFileWriter::write(const void* data, std::size_t size) {
  if (fd_ < 0) return false;
  const auto* p = static_cast<const char*>(data);
  size_ += size;
  if (size >= kDirectWrite) {
    if (!flush()) return false;
    return write_all(fd_, p, size) || fail(errno, "Could not write");
  }
  if (buffer_.size() + size > kWriteBuffer && !flush()) return false;
  buffer_.insert(buffer_.end(), p, p + size);
  return true;
}

bool AtomicFileWriter::write_at(std::uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0 || offset + size > size_) return fd_ >= 0 ? fail(EINVAL, "Could not write") : false;
  if (!flush()) return false;
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : EIO, "Could not write");
    p += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool AtomicFileWriter::commit(std::string* err) {
  auto failed = [&] {
    set_error(err, error_.empty() ? sentence("Could not write", requested_, EBADF) : error_);
    return false;
  };
  if (fd_ < 0 || !flush()) return failed();
  if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) {
    fail(errno, "Could not write");
    return failed();
  }
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    fail(errno, "Could not replace");
    return failed();
  }
  // Closed only now, so the lock covers the temporary name until it is gone;
  // after fsync has succeeded, closing cannot lose data.
  ::close(fd_);
  fd_ = -1;
  note_.reset();
  // Make the rename itself durable.
  const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

unsigned current_umask() {
  // umask(2) can only be read by setting it, which would open a moment in
  // which another thread's new files get no mask at all.
  std::FILE* status = std::fopen("/proc/self/status", "re");
  unsigned mask = 022;
  if (!status) return mask;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "Umask:", 6) != 0) continue;
    const char* first = line + 6;
    while (*first == ' ' || *first == '\t') ++first;
    const char* last = first;
    while (*last >= '0' && *last <= '7') ++last;
    unsigned value = 0;
    if (last > first && std::from_chars(first, last, value, 8).ec == std::errc()) mask = value & 0777;
    break;
  }
  std::fclose(status);
  return mask;
}

bool write_file_atomically(const std::filesystem::path& requested, std::string_view bytes, std::string* err,
                           unsigned mode) {
  AtomicFileWriter writer;
  if (!writer.open(requested, err, mode)) return false;
  writer.write(bytes.data(), bytes.size());  // a failure is commit's to report
  return writer.commit(err);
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

std::filesystem::path move_damaged_aside(const std::filesystem::path& file) {
  for (int n = 1; n <= 1000; ++n) {
    std::filesystem::path aside = file;
    aside += n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    // File systems without the flag: a hard link cannot replace either.
    if ((errno == EINVAL || errno == ENOSYS) && ::link(file.c_str(), aside.c_str()) == 0) {
      ::unlink(file.c_str());
      return aside;
    }
    if (errno == EEXIST) continue;
    return {};
  }
  return {};
}

bool read_file(const std::filesystem::path& path, std::string* out, std::string* err, std::size_t max_bytes) {
  return read_whole_file(path, out, err, max_bytes);
}

bool read_file(const std::filesystem::path& path, std::vector<std::uint8_t>* out, std::string* err,
               std::size_t max_bytes) {
  return read_whole_file(path, out, err, max_bytes);
}

}  // namespace platform

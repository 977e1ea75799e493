#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/set_error.h"

namespace platform {

namespace {

// A write in progress holds an exclusive lock on its temporary file until
// the file has its final name; a temporary file nobody holds was left by a
// writer that died. A file this young may still be waiting for its lock.
constexpr auto kStaleTemporaryAge = std::chrono::seconds(10);

std::string sentence(const std::string& what, const std::filesystem::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error) + ".";
}

// ".<name>.tmp-": the start of the temporary files that writes of `path` make;
// mkostemp adds six characters.
std::string temporary_prefix(const std::filesystem::path& path) { return "." + path.filename().string() + ".tmp-"; }
constexpr std::size_t kTemporarySuffix = 6;

}  // namespace

bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes, std::string* err,
                           unsigned mode) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::string pattern = (dir / (temporary_prefix(path) + std::string(kTemporarySuffix, 'X'))).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    set_error(err, sentence("Could not write", path, errno));
    return false;
  }
  ::flock(fd, LOCK_EX);
  struct stat old {};
  mode_t final_mode = (::stat(path.c_str(), &old) == 0) ? (old.st_mode & 07777) : static_cast<mode_t>(mode);
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(name.data());
    set_error(err, sentence("Could not write", path, error));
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
    set_error(err, sentence("Could not replace", path, error));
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
  const std::string prefix = temporary_prefix(path);
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return 0;
  const auto now = std::filesystem::file_time_type::clock::now();
  int removed = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::filesystem::path& candidate = it->path();
    const std::string name = candidate.filename().string();
    if (name.size() != prefix.size() + kTemporarySuffix || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    const auto modified = std::filesystem::last_write_time(candidate, ec);
    if (!ec && now - modified >= kStaleTemporaryAge && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlink(candidate.c_str()) == 0) {
      ++removed;
    }
    ::close(fd);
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

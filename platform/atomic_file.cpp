#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

std::string sentence(const std::string& what, const std::filesystem::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error) + ".";
}

}  // namespace

bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes, std::string* err,
                           unsigned mode) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::string pattern = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    if (err) *err = sentence("Could not write", path, errno);
    return false;
  }
  struct stat old {};
  mode_t final_mode = (::stat(path.c_str(), &old) == 0) ? (old.st_mode & 07777) : static_cast<mode_t>(mode);
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(name.data());
    if (err) *err = sentence("Could not write", path, error);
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
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(name.data());
    if (err) *err = sentence("Could not write", path, error);
    return false;
  }
  if (::rename(name.data(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(name.data());
    if (err) *err = sentence("Could not replace", path, error);
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

namespace {

template <class Buffer>
bool read_whole_file(const std::filesystem::path& path, Buffer* out, std::string* err, std::size_t max_bytes) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (err) *err = sentence("Could not open", path, errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (err) *err = "Could not read " + path.string() + ": it is not a regular file.";
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (static_cast<std::size_t>(st.st_size) > max_bytes) {
    ::close(fd);
    if (err) *err = "Could not read " + path.string() + ": the file is too large.";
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
      if (err) *err = sentence("Could not read", path, error);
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

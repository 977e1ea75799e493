/*
 * Reads regular files whole and writes files so that the target name never shows half-written
 * content. Both writers go through prepare_temporary, which fills and flushes a hidden file in the
 * target's folder; replace_file then renames it over the target, while create_new_file uses a
 * rename that refuses an existing name. The folder is synced last, so that the new name itself
 * reaches the disk. Errors travel as errno values, saved before a clean-up call can overwrite
 * them.
 */
#include "quick-action/foundation/file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

namespace quickaction {

namespace {

// A new file beside `target` (same folder, so the rename cannot cross file
// systems), created exclusively with the mode new files get; its name goes
// to `name`.
int open_temporary_beside(const std::filesystem::path& target, std::string* name) {
  static std::mt19937_64 random{std::random_device{}()};
  static std::mutex random_mutex;
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t tag;
    {
      std::lock_guard lock(random_mutex);
      tag = random();
    }
    char suffix[24];
    // The mask keeps 48 bits, exactly 12 hex digits: with the 7 characters before them and the
    // terminator, 20 of the 24 bytes are used.
    std::snprintf(suffix, sizeof suffix, ".korvi-%012llx", static_cast<unsigned long long>(tag & 0xFFFFFFFFFFFFull));
    const std::string candidate = (dir / ("." + target.filename().string() + suffix)).string();
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *name = candidate;
      return fd;
    }
    // Only a name clash is worth another draw; a missing folder or a denied permission would fail
    // the same way again.
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// write may take fewer bytes than asked, so the loop advances by what was accepted. An interrupted
// call is repeated, and empty data succeeds without a write.
int write_all(int fd, std::span<const std::uint8_t> data) {
  const std::uint8_t* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Copies every extended attribute (POSIX ACLs included) of `from` onto the
// open file. Attributes of namespaces the process may not set (trusted,
// security) are skipped; user attributes must arrive.
int copy_attributes(const std::filesystem::path& from, int fd) {
  const ssize_t size = ::llistxattr(from.c_str(), nullptr, 0);
  // No attributes, or a file system that does not support them, counts as success.
  if (size <= 0) return size < 0 && errno != ENOTSUP ? errno : 0;
  std::vector<char> names(static_cast<std::size_t>(size));
  const ssize_t got = ::llistxattr(from.c_str(), names.data(), names.size());
  if (got < 0) return errno;
  // The list holds NUL-terminated names laid end to end, so strlen plus one leads to the next.
  for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    const ssize_t length = ::lgetxattr(from.c_str(), name, nullptr, 0);
    if (length < 0) return errno;
    std::vector<char> value(static_cast<std::size_t>(length));
    const ssize_t read = ::lgetxattr(from.c_str(), name, value.data(), value.size());
    if (read < 0) return errno;
    if (::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(read), 0) != 0) {
      const bool optional = std::strncmp(name, "user.", 5) != 0 && (errno == EPERM || errno == ENOTSUP);
      if (!optional) return errno;
    }
  }
  return 0;
}

// Flushing the folder lets the rename outlast a crash. A failure is not reported: the new file is
// already in place by then.
void sync_folder(const std::filesystem::path& target) {
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Writes and flushes a temporary file beside `target`; on success its name.
int prepare_temporary(const std::filesystem::path& target, std::span<const std::uint8_t> data,
                      const std::filesystem::path* attributes_of, const struct stat* like, std::string* name) {
  const int fd = open_temporary_beside(target, name);
  if (fd < 0) return errno;
  int error = write_all(fd, data);
  // `attributes_of` is read only when `like` is set, so create_new_file can pass null for both;
  // the file then keeps the mode it was created with.
  if (!error && like) {
    // Owner before mode: changing the owner clears set-id bits.
    if (::fchown(fd, like->st_uid, like->st_gid) != 0) error = errno;
    if (!error && ::fchmod(fd, like->st_mode & 07777) != 0) error = errno;
    if (!error) error = copy_attributes(*attributes_of, fd);
  }
  // Flushed before the caller renames it, so that the name cannot reach the disk ahead of the
  // content.
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (error) ::unlink(name->c_str());
  return error;
}

}  // namespace

int read_whole_file(const std::filesystem::path& path, std::size_t max_bytes, std::vector<std::uint8_t>* out) {
  // O_NOFOLLOW refuses a symbolic link as the last part of the path. O_NONBLOCK keeps the open
  // from waiting on a pipe that has no writer, so fstat gets to reject it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    error = EFBIG;
  }
  if (!error) {
    out->resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out->size()) {
      const ssize_t n = ::read(fd, out->data() + got, out->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = errno;
        break;
      }
      // The file shrank after fstat: what was read so far is returned as success, and the resize
      // below drops the rest.
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    out->resize(got);
  }
  ::close(fd);
  return error;
}

int replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> data, const struct stat* like) {
  std::string temporary;
  if (const int error = prepare_temporary(target, data, &target, like, &temporary)) return error;
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return error;
  }
  sync_folder(target);
  return 0;
}

int create_new_file(const std::filesystem::path& target, std::span<const std::uint8_t> data) {
  std::string temporary;
  if (const int error = prepare_temporary(target, data, nullptr, nullptr, &temporary)) return error;
  int error = 0;
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    error = errno;
    // File systems without the no-replace rename: a hard link fails on an existing name too.
    if (error == EINVAL || error == ENOSYS) error = ::link(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
    ::unlink(temporary.c_str());
  }
  if (!error) sync_folder(target);
  return error;
}

std::string errno_sentence(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text + ".";
}

}  // namespace quickaction

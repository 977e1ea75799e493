/*
 * Maps a regular file read-only and hands out its bytes in place. Opening drops any earlier
 * mapping first and keeps just the address and length, since a mapping outlives its descriptor. A
 * null address with zero size stands for both the closed state and an empty file.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/set_error.h"

namespace platform {

MappedFile::~MappedFile() { close(); }

bool MappedFile::open(const std::string& path, std::string* err) {
  close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    set_error(err, "The file " + path + " could not be opened: " + std::strerror(errno) + ".");
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    set_error(err, "The file " + path + " is not a regular file.");
    return false;
  }
  // mmap refuses a length of zero, so an empty file succeeds with data_ left null.
  if (st.st_size == 0) {
    ::close(fd);
    return true;
  }
  void* map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  // Saved before ::close, which may overwrite errno.
  const int map_errno = errno;
  ::close(fd);
  if (map == MAP_FAILED) {
    set_error(err, "The file " + path + " could not be mapped: " + std::strerror(map_errno) + ".");
    return false;
  }
  data_ = static_cast<const std::uint8_t*>(map);
  size_ = static_cast<std::size_t>(st.st_size);
  return true;
}

void MappedFile::release(std::uint64_t offset, std::uint64_t length) const {
  if (!data_ || offset >= size_) return;
  const std::uint64_t end = std::min<std::uint64_t>(size_, offset + std::min<std::uint64_t>(length, size_));
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  // The start rounds up and the end down, so pages shared with neighbouring bytes stay: in a
  // larger file with 4096-byte pages, offset 100 and length 10000 give end 10100, first 4096, last
  // 8192.
  const std::uint64_t first = (offset + page - 1) / page * page;
  const std::uint64_t last = end == size_ ? end : end / page * page;
  if (last <= first) return;
  // A private read-only mapping of a file: dropped pages come back from it.
  ::madvise(const_cast<std::uint8_t*>(data_) + first, static_cast<std::size_t>(last - first), MADV_DONTNEED);
}

void MappedFile::close() {
  if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform

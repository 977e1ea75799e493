/*
 * Opens a path once for reading and serves its size and reads at given offsets through that one
 * descriptor, which the destructor closes. A failed open shows up later, as false from
 * regular_size.
 */
#include "raster-decode/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace photodoc {

FileReader::FileReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileReader::regular_size(std::uint64_t* size) const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

std::int64_t FileReader::read_at(std::uint64_t offset, std::uint8_t* out, std::size_t n) const {
  std::size_t got = 0;
  while (got < n) {
    // pread may return fewer bytes than asked, so the loop goes on; a return of 0 is the end of
    // the file.
    const ssize_t r = ::pread(fd_, out + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<std::int64_t>(got);
}

}  // namespace photodoc

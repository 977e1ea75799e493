#pragma once

// Reading a file by offset, for decoders that stream a file instead of
// holding it whole.

#include <cstddef>
#include <cstdint>
#include <string>

namespace photodoc {

class FileReader {
 public:
  explicit FileReader(const std::string& path);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The size of a regular file; false for anything else.
  bool regular_size(std::uint64_t* size) const;

  // Reads up to `n` bytes at `offset`; the count read, or -1 on an error.
  std::int64_t read_at(std::uint64_t offset, std::uint8_t* out, std::size_t n) const;

 private:
  int fd_;
};

}  // namespace photodoc

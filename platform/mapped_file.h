#pragma once

// A regular file mapped read-only into memory for the life of the object.
// Readers walk the mapping in place instead of reading the file into memory.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps `path`, which must name a regular file; an empty file maps as no
  // bytes. False with a sentence when it cannot be opened or mapped.
  bool open(const std::string& path, std::string* err = nullptr);
  // Unmaps; data() is null afterwards.
  void close();

  // Drops the resident pages wholly inside [offset, offset + length), bytes
  // a reader has finished with; touched again they are read from the file.
  void release(std::uint64_t offset, std::uint64_t length) const;

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform

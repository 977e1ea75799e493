#pragma once

// Appending the big-endian fields (numbers through platform/byte_order.h) of Photoshop structures and TIFF
// directories to a growing byte vector. The appends cannot fail.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>


namespace platform {
class AtomicFileWriter;
}

namespace phototiff {

using Bytes = std::vector<std::uint8_t>;

// The first four characters of `text`, padded with spaces to four.
void put_signature(Bytes& out, std::string_view text);

// One length byte min(length, 255), that many bytes of `text`, then zero
// bytes until the bytes appended are a multiple of `multiple` (at least 1).
void put_pascal_string(Bytes& out, std::string_view text, int multiple);

// Replaces the file at `path` with the bytes atomically: a failed write
// leaves the old file as it was. False with the reason in `error`.
bool write_bytes_to_file(const std::string& path, const Bytes& bytes, std::string* error);

// Where a writer puts a file's bytes, in order, so that large files go to
// disk as they are made instead of being built whole in memory first.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False once the destination failed; every later write fails too.
  virtual bool write(const std::uint8_t* data, std::size_t size) = 0;
  bool write(const Bytes& bytes) { return write(bytes.data(), bytes.size()); }
  // Rewrites bytes already written (a field known only later).
  virtual bool write_at(std::uint64_t offset, const std::uint8_t* data, std::size_t size) = 0;
  // Bytes written so far.
  virtual std::uint64_t size() const = 0;
};

// Appends to a byte vector.
class BytesSink final : public ByteSink {
 public:
  explicit BytesSink(Bytes& out) : out_(out) {}
  bool write(const std::uint8_t* data, std::size_t size) override {
    out_.insert(out_.end(), data, data + size);
    return true;
  }
  bool write_at(std::uint64_t offset, const std::uint8_t* data, std::size_t size) override {
    if (offset > out_.size() || size > out_.size() - offset) return false;
    std::copy_n(data, size, out_.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
  }
  std::uint64_t size() const override { return out_.size(); }

 private:
  Bytes& out_;
};

// Writes to a new file that replaces `path` atomically once commit()
// succeeds; dropped uncommitted, it leaves the old file as it was.
class FileSink final : public ByteSink {
 public:
  FileSink();
  ~FileSink() override;
  // False with the reason in `error` when the file cannot be made.
  bool open(const std::string& path, std::string* error);
  bool write(const std::uint8_t* data, std::size_t size) override;
  using ByteSink::write;
  std::uint64_t size() const override;
  bool write_at(std::uint64_t offset, const std::uint8_t* data, std::size_t size) override;
  bool commit(std::string* error);
  // Why a write failed; empty while all went well.
  std::string failure() const;

 private:
  std::unique_ptr<platform::AtomicFileWriter> file_;
};

}  // namespace phototiff

#pragma once

// The bounded cursor every layered-format parser reads through. A read that
// needs more bytes than remain yields 0 (or an empty result), moves the
// position to the end and sets a sticky failure flag, so a parser may read a
// whole structure and test the flag once. It never reads past its data.

#include <cstdint>
#include <string>

namespace phototiff {

class ByteReader {
 public:
  // `data` is not owned and must outlive the reader.
  ByteReader(const std::uint8_t* data, std::uint64_t size, bool big_endian = true)
      : data_(data), size_(data ? size : 0), big_endian_(big_endian) {}

  std::uint8_t read_u8();
  // In the reader's byte order.
  std::uint16_t read_u16();
  std::uint32_t read_u32();
  std::uint64_t read_u64();
  // The next 4 bytes as text in file order when big-endian, reversed when
  // little-endian (a little-endian "MIB8" reads "8BIM"); empty on failure.
  std::string read_signature();
  // The next 4 bytes as one big-endian number after the same reversal, for
  // comparing four-character codes with `fourcc`.
  std::uint32_t read_fourcc();
  // A pointer to the next n bytes, skipped over; null when fewer remain.
  const std::uint8_t* take_span(std::uint64_t n);
  bool skip(std::uint64_t n) { return take_span(n) != nullptr || n == 0; }
  // A length byte L, L bytes of text, then filler up to a multiple of
  // `multiple` bytes counted from the length byte. Empty on failure.
  std::string read_pascal_string(int multiple);

  // Moves to `position`; a position past the end fails.
  void seek(std::uint64_t position);

  const std::uint8_t* data() const { return data_; }
  std::uint64_t size() const { return size_; }
  std::uint64_t position() const { return position_; }
  std::uint64_t remaining() const { return size_ - position_; }
  bool big_endian() const { return big_endian_; }
  bool failed() const { return failed_; }

 private:
  // The n bytes at the position, or null after failing.
  const std::uint8_t* need(std::uint64_t n);

  const std::uint8_t* data_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
  bool big_endian_;
  bool failed_ = false;
};

// A four-character code as a big-endian number: fourcc("8BIM").
constexpr std::uint32_t fourcc(const char (&text)[5]) {
  return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16 |
         std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint32_t(std::uint8_t(text[3]));
}

}  // namespace phototiff

#pragma once

// Builds a big-endian ("MM") TIFF file with one directory in one buffer:
// strips and other blocks first, then, when finished, the large entry
// payloads in tag order, the directory and the header's pointer to it. All
// offsets are 32-bit; keeping the file below 4 GiB is the caller's duty.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-formats/bytes/byte_writing.h"

namespace phototiff {

class TiffBuilder {
 public:
  struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    Bytes payload;  // already big-endian
  };

  TiffBuilder();

  // Room for a file of about this size, so appending strips never copies
  // what is already there. Pages not written stay free.
  void reserve(std::uint64_t bytes) { bytes_.reserve(static_cast<std::size_t>(bytes)); }

  // Pads to an even length, appends the data and returns its offset.
  std::uint32_t append_payload(const std::uint8_t* data, std::uint64_t length);

  void add_short(std::uint16_t tag, std::uint16_t value);
  void add_shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values);
  void add_long(std::uint16_t tag, std::uint32_t value);
  void add_longs(std::uint16_t tag, const std::vector<std::uint32_t>& values);
  void add_rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);
  void add_ascii(std::uint16_t tag, const std::string& text);
  void add_bytes(std::uint16_t tag, Bytes bytes, std::uint16_t type);

  // The bytes the file will have once finished.
  std::uint64_t finished_size() const;
  std::uint64_t size() const { return bytes_.size(); }

  // The complete file; the builder is left empty.
  Bytes finish();

 private:
  Bytes bytes_;
  std::vector<Entry> entries_;
};

}  // namespace phototiff

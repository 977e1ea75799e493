#pragma once

// Builds a big-endian ("MM") TIFF file with one directory: strips and other
// blocks first, then, when finished, the large entry payloads in tag order,
// the directory and the header's pointer to it. The file is built in one
// buffer, or written to a sink as it is made, with the same bytes. All
// offsets are 32-bit; keeping the file below 4 GiB is the caller's duty.

#include <cstdint>
#include <functional>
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
    // A payload made only when the file is finished: `streamed_size` bytes
    // that `stream` writes to the sink.
    std::uint64_t streamed_size = 0;
    std::function<bool(ByteSink&)> stream;

    std::uint64_t payload_size() const { return stream ? streamed_size : payload.size(); }
  };

  // In memory; finish() hands the file over.
  TiffBuilder();
  // Straight to `sink`, which must outlive the builder; finish_streaming()
  // ends the file.
  explicit TiffBuilder(ByteSink& sink);
  TiffBuilder(const TiffBuilder&) = delete;
  TiffBuilder& operator=(const TiffBuilder&) = delete;

  // Room for a file of about this size, so appending strips never copies
  // what is already there. Pages not written stay free. Nothing when streaming.
  void reserve(std::uint64_t bytes) {
    if (sink_ == &memory_) bytes_.reserve(static_cast<std::size_t>(bytes));
  }

  // Pads to an even length, appends the data and returns its offset.
  std::uint32_t append_payload(const std::uint8_t* data, std::uint64_t length);

  void add_short(std::uint16_t tag, std::uint16_t value);
  void add_shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values);
  void add_long(std::uint16_t tag, std::uint32_t value);
  void add_longs(std::uint16_t tag, const std::vector<std::uint32_t>& values);
  void add_rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);
  void add_ascii(std::uint16_t tag, const std::string& text);
  void add_bytes(std::uint16_t tag, Bytes bytes, std::uint16_t type);
  // A payload of `size` bytes (more than 4) that `stream` writes when the
  // file is finished; `count` is the entry's count.
  void add_streamed(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint64_t size,
                    std::function<bool(ByteSink&)> stream);

  // The bytes the file will have once finished.
  std::uint64_t finished_size() const;
  std::uint64_t size() const { return sink_->size(); }
  // False once a write to the sink failed.
  bool good() const { return good_; }

  // The complete file; the builder is left empty.
  Bytes finish();
  // Writes the rest of a streamed file; false when a write failed.
  bool finish_streaming();

 private:
  bool write(const std::uint8_t* data, std::size_t size);
  void pad_even();
  bool finish_entries();

  Bytes bytes_;
  BytesSink memory_{bytes_};
  ByteSink* sink_ = &memory_;
  bool good_ = true;
  std::vector<Entry> entries_;
};

}  // namespace phototiff

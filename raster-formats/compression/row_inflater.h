#pragma once

// ZIP channel data as the Photoshop formats store it: one zlib stream of
// rows, taken a row at a time so a caller needs no buffer for the whole
// stream. With prediction every sample of a row was stored as its
// difference from the sample before it.

#include <cstdint>
#include <memory>

struct z_stream_s;

namespace phototiff {

class RowInflater {
 public:
  // `source` is not owned and must outlive the inflater.
  RowInflater(const std::uint8_t* source, std::uint64_t length);
  ~RowInflater();
  RowInflater(const RowInflater&) = delete;
  RowInflater& operator=(const RowInflater&) = delete;

  // Fills `row` with the next `row_bytes` bytes of the stream; false once
  // the stream is damaged or ends before them.
  bool next(std::uint8_t* row, std::uint64_t row_bytes);

 private:
  std::unique_ptr<z_stream_s> z_;
  const std::uint8_t* in_;
  std::uint64_t in_left_;
  bool open_ = false;
  bool ended_ = false;
};

// Undoes prediction in place over one row of `samples` samples of
// `sample_bytes` bytes (1 or 2; 2 in the given byte order), sums modulo the
// sample's range.
void undo_row_prediction(std::uint8_t* row, std::uint64_t samples, int sample_bytes, bool big_endian);

}  // namespace phototiff

/*
 * Inflates one zlib stream row by row and turns stored differences back into samples. The
 * constructor opens the stream and successive `next` calls share its position, so rows come out in
 * stream order and cannot be read again; a failed `inflateInit` makes every `next` answer false.
 * `undo_row_prediction` keeps no state and works on a row that `next` has already filled.
 */
#include "raster-formats/compression/row_inflater.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace phototiff {

RowInflater::RowInflater(const std::uint8_t* source, std::uint64_t length)
    : z_(std::make_unique<z_stream_s>()), in_(source), in_left_(source ? length : 0) {
  *z_ = z_stream_s{};
  open_ = inflateInit(z_.get()) == Z_OK;
}

RowInflater::~RowInflater() {
  if (open_) inflateEnd(z_.get());
}

bool RowInflater::next(std::uint8_t* row, std::uint64_t row_bytes) {
  if (!open_) return false;
  // zlib counts in 32 bits, so input and output are handed over in pieces.
  const std::uint64_t chunk = std::numeric_limits<uInt>::max();
  std::uint64_t room = row_bytes;
  while (room > 0) {
    // Reached only while bytes are still wanted, so a stream that ends exactly at the row's last
    // byte still succeeds and the next non-empty row fails.
    if (ended_) return false;
    if (z_->avail_in == 0 && in_left_ > 0) {
      z_->next_in = const_cast<Bytef*>(in_);
      z_->avail_in = static_cast<uInt>(std::min(in_left_, chunk));
      in_ += z_->avail_in;
      in_left_ -= z_->avail_in;
    }
    const uInt give = static_cast<uInt>(std::min(room, chunk));
    z_->next_out = row + (row_bytes - room);
    z_->avail_out = give;
    const int status = inflate(z_.get(), Z_NO_FLUSH);
    const uInt made = give - z_->avail_out;
    room -= made;
    if (status == Z_STREAM_END) {
      ended_ = true;
    } else if (status == Z_BUF_ERROR) {
      // No progress is possible: the input ran out before the stream ended.
      if (made == 0 && z_->avail_in == 0 && in_left_ == 0) return false;
    } else if (status != Z_OK) {
      return false;
    }
  }
  return true;
}

void undo_row_prediction(std::uint8_t* row, std::uint64_t samples, int sample_bytes, bool big_endian) {
  if (sample_bytes == 1) {
    // Left to right, because each sum needs its neighbour already restored: stored 250, 10 gives
    // 250, then 260 modulo 256 = 4.
    for (std::uint64_t x = 1; x < samples; ++x) row[x] = static_cast<std::uint8_t>(row[x] + row[x - 1]);
    return;
  }
  const int high = big_endian ? 0 : 1, low = 1 - high;
  std::uint16_t previous = 0;
  for (std::uint64_t x = 0; x < samples; ++x) {
    std::uint8_t* s = row + 2 * x;
    const auto value = static_cast<std::uint16_t>(previous + (s[high] << 8 | s[low]));
    s[high] = static_cast<std::uint8_t>(value >> 8);
    s[low] = static_cast<std::uint8_t>(value);
    previous = value;
  }
}

}  // namespace phototiff

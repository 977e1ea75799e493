#include "raster-formats/compression/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace phototiff {

namespace {

// Runs inflate over the input in zlib's 32-bit pieces until the output is
// full, the stream ends or no progress is made; the last status is returned
// and `*out_left` says how much room was left.
int pump(z_stream& z, const std::uint8_t* in, std::uint64_t in_left, std::uint8_t* out, std::uint64_t room,
         int flush, std::uint64_t* out_left) {
  const std::uint64_t chunk = std::numeric_limits<uInt>::max();
  int status = Z_OK;
  while (status == Z_OK) {
    if (z.avail_in == 0 && in_left > 0) {
      z.next_in = const_cast<Bytef*>(in);
      z.avail_in = static_cast<uInt>(std::min(in_left, chunk));
      in += z.avail_in;
      in_left -= z.avail_in;
    }
    const uInt give = static_cast<uInt>(std::min(room, chunk));
    z.next_out = out;
    z.avail_out = give;
    status = inflate(&z, flush);
    const uInt made = give - z.avail_out;
    out += made;
    room -= made;
    if (status == Z_BUF_ERROR && (made > 0 || (z.avail_in == 0 && in_left > 0))) status = Z_OK;
    if (status == Z_OK && room == 0) break;
    if (made == 0 && z.avail_in == 0 && in_left == 0) break;
  }
  *out_left = room;
  return status;
}

}  // namespace

bool inflate_zlib(const std::uint8_t* source, std::uint64_t source_length, std::uint8_t* destination,
                  std::uint64_t expected) {
  if (!source || !destination || source_length < 2) return false;
  const std::uint64_t start = (source[0] & 0x0F) == 8 ? 2 : 0;
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  std::uint64_t out_left = 0;
  const int status = pump(z, source + start, source_length - start, destination, expected, Z_SYNC_FLUSH, &out_left);
  inflateEnd(&z);
  return out_left == 0 && (status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR);
}

bool inflate_exact(const std::uint8_t* source, std::uint64_t source_length, std::uint8_t* destination,
                   std::uint64_t expected, InflateWrapper wrapper, bool must_end) {
  if (!source || (!destination && expected > 0)) return false;
  const int bits = wrapper == InflateWrapper::Zlib ? MAX_WBITS : wrapper == InflateWrapper::Gzip ? MAX_WBITS + 16
                                                                                                 : MAX_WBITS + 32;
  z_stream z{};
  if (inflateInit2(&z, bits) != Z_OK) return false;
  std::uint64_t out_left = 0;
  const int status = pump(z, source, source_length, destination, expected, Z_FINISH, &out_left);
  inflateEnd(&z);
  if (out_left != 0) return false;
  if (status == Z_STREAM_END) return true;
  return !must_end && (status == Z_OK || status == Z_BUF_ERROR);
}

namespace {

int window_bits(InflateWrapper wrapper) {
  return wrapper == InflateWrapper::Zlib ? MAX_WBITS : wrapper == InflateWrapper::Gzip ? MAX_WBITS + 16 : MAX_WBITS + 32;
}

// Runs the stream through a small scratch buffer, keeping nothing, and stops
// as soon as its output passes `limit`; `*length` is what it inflates to.
BoundedInflate measure_stream(const std::uint8_t* source, std::uint64_t source_length, InflateWrapper wrapper,
                              std::uint64_t limit, std::uint64_t* length) {
  *length = 0;
  if (!source) return BoundedInflate::CutShort;
  // Far more than any limit a caller gives, and one piece for zlib.
  if (source_length > std::numeric_limits<uInt>::max()) return BoundedInflate::TooLarge;
  z_stream z{};
  if (inflateInit2(&z, window_bits(wrapper)) != Z_OK) return BoundedInflate::Damaged;
  z.next_in = const_cast<Bytef*>(source);
  z.avail_in = static_cast<uInt>(source_length);
  std::vector<std::uint8_t> scratch(std::size_t(64) << 10);
  std::uint64_t made = 0;
  BoundedInflate result = BoundedInflate::CutShort;
  while (true) {
    z.next_out = scratch.data();
    z.avail_out = static_cast<uInt>(scratch.size());
    const int status = inflate(&z, Z_NO_FLUSH);
    made += scratch.size() - z.avail_out;
    if (made > limit) {
      result = BoundedInflate::TooLarge;
      break;
    }
    if (status == Z_STREAM_END) {
      result = BoundedInflate::Done;
      break;
    }
    if (status != Z_OK && status != Z_BUF_ERROR) {
      result = BoundedInflate::Damaged;
      break;
    }
    if (z.avail_in == 0 && z.avail_out > 0) break;  // the data ended before the stream
  }
  inflateEnd(&z);
  *length = made;
  return result;
}

// The stream measured first, then inflated once into room of exactly its
// length: no more than the stream's own output is ever held.
template <typename Buffer>
BoundedInflate inflate_bounded_into(const std::uint8_t* source, std::uint64_t source_length, InflateWrapper wrapper,
                                    std::uint64_t limit, Buffer* out) {
  out->clear();
  std::uint64_t length = 0;
  const BoundedInflate measured = measure_stream(source, source_length, wrapper, limit, &length);
  if (measured != BoundedInflate::Done) return measured;
  out->resize(static_cast<std::size_t>(length));
  if (!inflate_exact(source, source_length, reinterpret_cast<std::uint8_t*>(out->data()), length, wrapper, true)) {
    out->clear();
    return BoundedInflate::Damaged;
  }
  return BoundedInflate::Done;
}

}  // namespace

BoundedInflate inflate_bounded(const std::uint8_t* source, std::uint64_t source_length, InflateWrapper wrapper,
                               std::uint64_t limit, std::vector<std::uint8_t>* out) {
  return inflate_bounded_into(source, source_length, wrapper, limit, out);
}

BoundedInflate inflate_bounded(const std::uint8_t* source, std::uint64_t source_length, InflateWrapper wrapper,
                               std::uint64_t limit, std::string* out) {
  return inflate_bounded_into(source, source_length, wrapper, limit, out);
}

}  // namespace phototiff

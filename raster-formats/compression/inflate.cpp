#include "raster-formats/compression/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace phototiff {

bool inflate_zlib(const std::uint8_t* source, std::uint64_t source_length, std::uint8_t* destination,
                  std::uint64_t expected) {
  if (!source || !destination || source_length < 2) return false;
  std::uint64_t start = (source[0] & 0x0F) == 8 ? 2 : 0;
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  const std::uint64_t chunk = std::numeric_limits<uInt>::max();
  std::uint64_t in_left = source_length - start, out_left = expected;
  const std::uint8_t* in = source + start;
  std::uint8_t* out = destination;
  int status = Z_OK;
  while (out_left > 0 && status == Z_OK) {
    if (z.avail_in == 0 && in_left > 0) {
      z.next_in = const_cast<Bytef*>(in);
      z.avail_in = static_cast<uInt>(std::min(in_left, chunk));
      in += z.avail_in;
      in_left -= z.avail_in;
    }
    const uInt give = static_cast<uInt>(std::min(out_left, chunk));
    z.next_out = out;
    z.avail_out = give;
    status = inflate(&z, Z_SYNC_FLUSH);
    const uInt made = give - z.avail_out;
    out += made;
    out_left -= made;
    if (status == Z_BUF_ERROR && made > 0) status = Z_OK;
    if (made == 0 && z.avail_in == 0 && in_left == 0) break;
  }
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
  const std::uint64_t chunk = std::numeric_limits<uInt>::max();
  std::uint64_t in_left = source_length, out_left = expected;
  const std::uint8_t* in = source;
  std::uint8_t* out = destination;
  int status = Z_OK;
  // One finishing call in practice; zlib's 32-bit counts need more only past 4 GB.
  while (status == Z_OK) {
    if (z.avail_in == 0 && in_left > 0) {
      z.next_in = const_cast<Bytef*>(in);
      z.avail_in = static_cast<uInt>(std::min(in_left, chunk));
      in += z.avail_in;
      in_left -= z.avail_in;
    }
    const uInt give = static_cast<uInt>(std::min(out_left, chunk));
    z.next_out = out;
    z.avail_out = give;
    status = inflate(&z, Z_FINISH);
    const uInt made = give - z.avail_out;
    out += made;
    out_left -= made;
    if (status == Z_BUF_ERROR && (made > 0 || (z.avail_in == 0 && in_left > 0))) status = Z_OK;
    if (status == Z_OK && out_left == 0) break;
    if (made == 0 && z.avail_in == 0 && in_left == 0) break;
  }
  inflateEnd(&z);
  if (out_left != 0) return false;
  if (status == Z_STREAM_END) return true;
  return !must_end && (status == Z_OK || status == Z_BUF_ERROR);
}

}  // namespace phototiff

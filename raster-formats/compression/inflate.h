#pragma once

// DEFLATE data: leniently as TIFF strips carry it, with or without the zlib
// header, and strictly as the layered formats' tiles and chunks hold it.

#include <cstdint>
#include <string>
#include <vector>

namespace phototiff {

// True when the stream fills exactly `expected` bytes (more data after that
// is ignored, and so is the Adler-32 trailer). A source shorter than 2 bytes
// fails.
bool inflate_zlib(const std::uint8_t* source, std::uint64_t source_length, std::uint8_t* destination,
                  std::uint64_t expected);

// The header a strict stream carries: zlib's, gzip's, or either (told apart
// by its first bytes).
enum class InflateWrapper { Zlib, Gzip, ZlibOrGzip };

// Inflates one stream from `source` into `destination`, which has room for
// exactly `expected` bytes. True when exactly that many came out with no
// error and, when `must_end`, the stream ended there. Bytes after the stream
// are not looked at.
bool inflate_exact(const std::uint8_t* source, std::uint64_t source_length, std::uint8_t* destination,
                   std::uint64_t expected, InflateWrapper wrapper, bool must_end);

// How a bounded inflate of unknown length ended.
enum class BoundedInflate { Done, CutShort, TooLarge, Damaged };

// Inflates one stream of unknown length into `out`: Done when the stream
// ended within `limit` bytes, CutShort when the data ended before it,
// TooLarge as soon as its output passes the limit. The stream is run twice,
// first measured through a small buffer, so that the memory held is never
// more than what it inflates to, and nothing beyond scratch for a refusal;
// `out` is empty unless Done.
BoundedInflate inflate_bounded(const std::uint8_t* source, std::uint64_t source_length, InflateWrapper wrapper,
                               std::uint64_t limit, std::vector<std::uint8_t>* out);
BoundedInflate inflate_bounded(const std::uint8_t* source, std::uint64_t source_length, InflateWrapper wrapper,
                               std::uint64_t limit, std::string* out);

}  // namespace phototiff

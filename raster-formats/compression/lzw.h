#pragma once

// TIFF's LZW: codes most significant bit first, Clear 256, End of
// Information 257, widths 9 to 12 bits growing one code early. The old-style
// stream with least-significant-bit-first codes is not read.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/page_buffer.h"

namespace phototiff {

// True only when exactly `expected` bytes were produced; codes after that
// point are not read. Never reads past the source or writes past `expected`.
bool lzw_decode(const std::uint8_t* source, std::uint64_t source_length, std::uint8_t* destination,
                std::uint64_t expected);

// Bytes written, 0 when the output does not fit `capacity` (or the
// destination is null, or the source is null with a length above 0). Safe to
// run on several threads at once: each thread keeps its own table.
std::uint64_t lzw_encode(const std::uint8_t* source, std::uint64_t length, std::uint8_t* destination,
                         std::uint64_t capacity);

// A capacity that always suffices for n input bytes.
constexpr std::uint64_t lzw_encode_bound(std::uint64_t n) { return ((n + n / 3836) * 12 + 43) / 8 + 2; }

// Coded bytes that outlive one call: the buffer is kept for the next one and
// grown only as far as a code needs, never much past lzw_encode_bound. Its
// own pages, so that a buffer freed on a pool thread leaves nothing resident.
struct LzwOutput {
  platform::PageBuffer buffer;
  // Bytes of the last code, from buffer.data().
  std::uint64_t size = 0;

  const std::uint8_t* data() const { return buffer.data(); }
};

// The same code as above into `out`; false (size 0) when the buffer could not
// grow or the source is null with a length above 0.
bool lzw_encode(const std::uint8_t* source, std::uint64_t length, LzwOutput& out);

// The same code of `rows` rows of `row_bytes` each, joined, which `row`
// makes one at a time (valid until its next call; null fails): the rows are
// never held together.
bool lzw_encode_rows(std::uint64_t rows, std::uint64_t row_bytes,
                     const std::function<const std::uint8_t*(std::uint64_t)>& row, LzwOutput& out);

// Encodes into `out`, sized to the encoding (empty on failure).
void lzw_compress(const std::uint8_t* source, std::uint64_t length, std::vector<std::uint8_t>& out);

}  // namespace phototiff

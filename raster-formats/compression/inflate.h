#pragma once

// DEFLATE data as TIFF strips carry it, with or without the zlib header.

#include <cstdint>

namespace phototiff {

// True when the stream fills exactly `expected` bytes (more data after that
// is ignored, and so is the Adler-32 trailer). A source shorter than 2 bytes
// fails.
bool inflate_zlib(const std::uint8_t* source, std::uint64_t source_length, std::uint8_t* destination,
                  std::uint64_t expected);

}  // namespace phototiff

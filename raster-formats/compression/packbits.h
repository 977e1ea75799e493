#pragma once

// PackBits run-length coding: a signed header n, then n + 1 literal bytes
// (0 to 127) or one byte repeated 1 - n times (-1 to -127); -128 is a no-op.

#include <cstdint>
#include <vector>

namespace phototiff {

// Strict: true only when exactly `expected` bytes came out before the source
// ran out; source bytes left over are ignored.
bool packbits_decode(const std::uint8_t* source, std::uint64_t source_length, std::uint8_t* destination,
                     std::uint64_t expected);

// Lenient: a literal copies what remains of the source, a repeat without its
// byte ends decoding, and the rest of the destination is zero-filled.
void packbits_decode_lenient(const std::uint8_t* source, std::uint64_t source_length, std::uint8_t* destination,
                             std::uint64_t expected);

// The fewest bytes any encoding of `length` bytes takes: every header
// covers at most 128 bytes and brings at least one byte with it.
constexpr std::uint64_t packbits_shortest(std::uint64_t length) { return (length + 127) / 128 * 2; }

// The most bytes the encoding of `length` bytes takes: a header for every
// 128 bytes of literal.
constexpr std::uint64_t packbits_bound(std::uint64_t length) { return length + (length + 127) / 128; }

// Appends the encoding of `length` bytes: runs of three or more equal bytes
// (at most 128) as repeats, everything else as literals of at most 128.
void packbits_encode(const std::uint8_t* source, std::uint64_t length, std::vector<std::uint8_t>& out);
// The same encoding into `out`, which has room for packbits_bound(length)
// bytes; answers one past the last byte written.
std::uint8_t* packbits_encode_into(const std::uint8_t* source, std::uint64_t length, std::uint8_t* out);
// How many bytes the encoding takes, without making it.
std::uint64_t packbits_encoded_size(const std::uint8_t* source, std::uint64_t length);

}  // namespace phototiff

#include "raster-formats/compression/packbits.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace phototiff {

namespace {

// Decodes until the destination is full or the source ends; returns the
// bytes written. `strict` refuses a literal or repeat cut short.
std::uint64_t unpack(const std::uint8_t* src, std::uint64_t n, std::uint8_t* dst, std::uint64_t expected,
                     bool strict, bool* broken) {
  std::uint64_t i = 0, out = 0;
  while (out < expected && i < n) {
    const auto header = static_cast<std::int8_t>(src[i++]);
    if (header >= 0) {
      std::uint64_t count = std::uint64_t(header) + 1;
      if (count > n - i) {
        if (strict) {
          *broken = true;
          return out;
        }
        count = n - i;
      }
      const std::uint64_t take = std::min(count, expected - out);
      std::memcpy(dst + out, src + i, take);
      out += take;
      i += count;
    } else if (header != -128) {
      if (i >= n) {
        if (strict) *broken = true;
        return out;
      }
      const std::uint64_t take = std::min<std::uint64_t>(1 - std::int64_t{header}, expected - out);
      std::memset(dst + out, src[i++], take);
      out += take;
    }
  }
  return out;
}

}  // namespace

bool packbits_decode(const std::uint8_t* source, std::uint64_t source_length, std::uint8_t* destination,
                     std::uint64_t expected) {
  if ((!source && source_length > 0) || (!destination && expected > 0)) return false;
  bool broken = false;
  const std::uint64_t got = unpack(source, source_length, destination, expected, true, &broken);
  return !broken && got == expected;
}

void packbits_decode_lenient(const std::uint8_t* source, std::uint64_t source_length, std::uint8_t* destination,
                             std::uint64_t expected) {
  if (!destination || expected == 0) return;
  bool broken = false;
  const std::uint64_t got = source ? unpack(source, source_length, destination, expected, false, &broken) : 0;
  std::memset(destination + got, 0, expected - got);
}

namespace {

std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Bit 7 of byte k is set where byte k of `v` is zero; exact for the lowest
// zero byte, which is all that is asked of it.
std::uint64_t zero_bytes(std::uint64_t v) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  return (v - kOnes) & ~v & kHighs;
}

// How many bytes from `i` on (at most `limit`) equal source[i].
std::uint64_t run_length(const std::uint8_t* source, std::uint64_t i, std::uint64_t limit) {
  const std::uint8_t b = source[i];
  std::uint64_t run = 1;
  const std::uint64_t pattern = 0x0101010101010101ull * b;
  if constexpr (std::endian::native == std::endian::little) {
    while (run + 8 <= limit) {
      const std::uint64_t differ = load64(source + i + run) ^ pattern;
      if (differ != 0) return run + static_cast<std::uint64_t>(std::countr_zero(differ)) / 8;
      run += 8;
    }
  }
  while (run < limit && source[i + run] == b) ++run;
  return run;
}

// The first position p in [from, end) where source[p], source[p + 1] and
// source[p + 2] are equal (p + 2 below `length`), or `end` when none is.
std::uint64_t next_triple(const std::uint8_t* source, std::uint64_t from, std::uint64_t end, std::uint64_t length) {
  const std::uint64_t last = length >= 3 ? std::min(end, length - 2) : from;
  std::uint64_t p = from;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight starts at a time: byte k of x is zero where p + k starts a triple.
    while (p + 10 <= length && p + 8 <= last) {
      const std::uint64_t a = load64(source + p);
      const std::uint64_t x = (a ^ load64(source + p + 1)) | (a ^ load64(source + p + 2));
      const std::uint64_t zero = zero_bytes(x);
      if (zero != 0) return p + static_cast<std::uint64_t>(std::countr_zero(zero)) / 8;
      p += 8;
    }
  }
  for (; p < last; ++p)
    if (source[p] == source[p + 1] && source[p] == source[p + 2]) return p;
  return end;
}

// Walks the encoding: `repeat(byte, count)` for each repeat, `literal(first,
// count)` for each literal, in order.
template <class Repeat, class Literal>
void packbits_walk(const std::uint8_t* source, std::uint64_t length, const Repeat& repeat, const Literal& literal) {
  std::uint64_t i = 0;
  while (i < length) {
    const std::uint64_t run = run_length(source, i, std::min<std::uint64_t>(128, length - i));
    if (run >= 3) {
      repeat(source[i], run);
      i += run;
      continue;
    }
    // A literal takes its first byte whatever follows, then stops before the
    // next three equal bytes or after 128.
    const std::uint64_t end = std::min<std::uint64_t>(length, i + 128);
    const std::uint64_t stop = i + 1 < end ? next_triple(source, i + 1, end, length) : end;
    literal(i, stop - i);
    i = stop;
  }
}

}  // namespace

std::uint8_t* packbits_encode_into(const std::uint8_t* source, std::uint64_t length, std::uint8_t* out) {
  packbits_walk(
      source, length,
      [&](std::uint8_t byte, std::uint64_t count) {
        *out++ = static_cast<std::uint8_t>(static_cast<std::int8_t>(1 - static_cast<std::int64_t>(count)));
        *out++ = byte;
      },
      [&](std::uint64_t first, std::uint64_t count) {
        *out++ = static_cast<std::uint8_t>(count - 1);
        std::memcpy(out, source + first, count);
        out += count;
      });
  return out;
}

std::uint64_t packbits_encoded_size(const std::uint8_t* source, std::uint64_t length) {
  std::uint64_t size = 0;
  packbits_walk(
      source, length, [&](std::uint8_t, std::uint64_t) { size += 2; },
      [&](std::uint64_t, std::uint64_t count) { size += 1 + count; });
  return size;
}

void packbits_encode(const std::uint8_t* source, std::uint64_t length, std::vector<std::uint8_t>& out) {
  const std::size_t at = out.size();
  out.resize(at + packbits_bound(length));
  std::uint8_t* end = packbits_encode_into(source, length, out.data() + at);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace phototiff

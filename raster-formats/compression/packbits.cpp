#include "raster-formats/compression/packbits.h"

#include <algorithm>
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

void packbits_encode(const std::uint8_t* source, std::uint64_t length, std::vector<std::uint8_t>& out) {
  std::uint64_t i = 0;
  while (i < length) {
    std::uint64_t run = 1;
    while (run < 128 && i + run < length && source[i + run] == source[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(1 - static_cast<std::int64_t>(run))));
      out.push_back(source[i]);
      i += run;
      continue;
    }
    const std::uint64_t start = i;
    std::uint64_t literal = 0;
    while (literal < 128 && i < length) {
      if (literal > 0 && i + 2 < length && source[i] == source[i + 1] && source[i] == source[i + 2]) break;
      ++i;
      ++literal;
    }
    out.push_back(static_cast<std::uint8_t>(literal - 1));
    out.insert(out.end(), source + start, source + start + literal);
  }
}

}  // namespace phototiff

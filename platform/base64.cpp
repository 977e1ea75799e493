#include "platform/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/worker_pool.h"

namespace platform {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const std::array<signed char, 256>& decode_table() {
  static const auto table = [] {
    std::array<signed char, 256> t;
    t.fill(-1);
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return t;
  }();
  return table;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  base64_append(bytes, &out);
  return out;
}

namespace {

// Whole groups of three bytes into four characters each.
void encode_groups(const char* bytes, std::size_t groups, char* o) {
  for (std::size_t g = 0; g < groups; ++g, bytes += 3, o += 4) {
    const std::uint32_t v = (std::uint32_t(std::uint8_t(bytes[0])) << 16) |
                            (std::uint32_t(std::uint8_t(bytes[1])) << 8) | std::uint8_t(bytes[2]);
    o[0] = kAlphabet[(v >> 18) & 63];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
  }
}

// Inputs from this size on (embedded pictures, data URIs) are encoded in
// bands on the worker pool.
constexpr std::size_t kGroupsPerBand = std::size_t(1) << 18;

}  // namespace

void base64_append(std::string_view bytes, std::string* target) {
  std::string& out = *target;
  // Sized once and written in place: libraries of tips run to tens of MB.
  const std::size_t at = out.size();
  out.resize(at + base64_length(bytes.size()));
  char* o = out.data() + at;
  const std::size_t groups = bytes.size() / 3;
  if (groups < 2 * kGroupsPerBand) {
    encode_groups(bytes.data(), groups, o);
  } else {
    const int bands = static_cast<int>((groups + kGroupsPerBand - 1) / kGroupsPerBand);
    parallel_for(0, bands, [&](int first, int last) {
      for (int b = first; b < last; ++b) {
        const std::size_t start = std::size_t(b) * kGroupsPerBand;
        const std::size_t count = std::min(kGroupsPerBand, groups - start);
        encode_groups(bytes.data() + start * 3, count, o + start * 4);
      }
    });
  }
  const std::size_t i = groups * 3, rest = bytes.size() - i;
  o += groups * 4;
  if (rest > 0) {
    std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    o[0] = kAlphabet[(v >> 18) & 63];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    o[3] = '=';
  }
}

std::string base64_decode(std::string_view text) {
  const auto& table = decode_table();
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const int v = table[static_cast<unsigned char>(c)];
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xff));
    }
  }
  return out;
}

bool base64_decode_strict(std::string_view text, std::string* out) {
  if (text.size() % 4 != 0) return false;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  const auto& table = decode_table();
  for (std::size_t i = 0; i < text.size() - padding; ++i)
    if (table[static_cast<unsigned char>(text[i])] < 0) return false;
  // Bits that the padding drops must be zero, as an encoder writes them.
  if (padding > 0) {
    int last = table[static_cast<unsigned char>(text[text.size() - padding - 1])];
    if ((padding == 1 && (last & 3) != 0) || (padding == 2 && (last & 15) != 0)) return false;
  }
  *out = base64_decode(text);
  return true;
}

bool base64_decode_wrapped(std::string_view text, std::string* out) {
  const auto& table = decode_table();
  // Six bits a character at most: the text's length bounds the bytes.
  out->assign(text.size() / 4 * 3 + 3, '\0');
  char* bytes = out->data();
  std::size_t written = 0;
  std::uint32_t bits = 0;
  int count = 0;
  const auto at = [&](std::size_t i) { return static_cast<int>(table[static_cast<unsigned char>(text[i])]); };
  std::size_t i = 0;
  while (i < text.size()) {
    // Long unwrapped runs go a group of four at a time; anything else, and a
    // group that does not start on a byte boundary, one character at a time.
    if (count == 0 && i + 4 <= text.size()) {
      const int a = at(i), b = at(i + 1), c = at(i + 2), d = at(i + 3);
      if ((a | b | c | d) >= 0) {
        const auto v = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6 | d);
        bytes[written] = static_cast<char>(v >> 16);
        bytes[written + 1] = static_cast<char>((v >> 8) & 0xff);
        bytes[written + 2] = static_cast<char>(v & 0xff);
        written += 3;
        i += 4;
        continue;
      }
    }
    const char c = text[i++];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '=') continue;
    const int v = at(i - 1);
    if (v < 0) {
      out->resize(written);
      return false;
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes[written++] = static_cast<char>((bits >> count) & 0xff);
    }
  }
  out->resize(written);
  return true;
}

}  // namespace platform

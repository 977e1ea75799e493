/*
 * Converts text between UTF-8, UTF-16 units, Mac OS Roman bytes and ASCII in single passes that
 * keep no state between calls. Functions that decode UTF-8 step through it with
 * platform::next_code_point, and those that produce it append through platform::append_utf8. One
 * table serves both Mac OS Roman directions, indexed by byte one way and searched by value the
 * other. No function reports an error: bad input is replaced or dropped.
 */
#include "raster-formats/bytes/text_conversion.h"

#include <algorithm>
#include <iterator>

#include "platform/utf8.h"

namespace phototiff {

namespace {

// Entry i is the code point of byte 128 + i, so the order is the encoding itself; moving an entry
// changes both directions.
constexpr std::uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

}  // namespace

std::vector<std::uint16_t> utf8_to_utf16(std::string_view text) {
  std::vector<std::uint16_t> units;
  units.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = 0;
    if (!platform::next_code_point(text, &pos, &cp)) {
      cp = platform::kReplacementCharacter;
      ++pos;
    }
    if (cp < 0x10000) {
      units.push_back(static_cast<std::uint16_t>(cp));
    } else {
      // U+1F600 less 0x10000 is 0xF600, whose top bits 0x3D give 0xD83D; the low ten bits, 0x200,
      // give 0xDE00. The low half needs no subtraction, since 0x10000 has those bits clear.
      units.push_back(static_cast<std::uint16_t>(0xD800 | ((cp - 0x10000) >> 10)));
      units.push_back(static_cast<std::uint16_t>(0xDC00 | (cp & 0x3FF)));
    }
  }
  return units;
}

std::string utf16_to_utf8(const std::vector<std::uint16_t>& units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint16_t u = units[i];
    if (u == 0) continue;
    // The bound is tested before units[i + 1] is read, so a high surrogate in last place falls
    // through as a lone one.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      platform::append_utf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00));
      ++i;
      continue;
    }
    platform::append_utf8(out, u);
  }
  return out;
}

std::string mac_roman_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // Where char is signed, a high byte would be negative and pass for ASCII without this cast.
    const auto b = static_cast<std::uint8_t>(ch);
    platform::append_utf8(out, b < 128 ? char32_t{b} : char32_t{kMacRomanHigh[b - 128]});
  }
  return out;
}

std::string utf8_to_mac_roman(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = 0;
    if (!platform::next_code_point(text, &pos, &cp)) {
      out.push_back('?');
      ++pos;
      continue;
    }
    if (cp < 128) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    // The position found gives the byte back: 0x20AC sits at index 91, so it becomes 219.
    const auto* hit = std::find(std::begin(kMacRomanHigh), std::end(kMacRomanHigh), cp);
    out.push_back(hit == std::end(kMacRomanHigh) ? '?'
                                                 : static_cast<char>(128 + (hit - std::begin(kMacRomanHigh))));
  }
  return out;
}

std::string ascii_reduced(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char ch : utf8) {
    const auto b = static_cast<std::uint8_t>(ch);
    // Judges bytes singly, without decoding: C3 A9 gives one "?" for its lead byte, and A9 falls
    // in neither branch.
    if (b < 128) {
      out.push_back(ch);
    } else if (b >= 192) {
      out.push_back('?');
    }
  }
  return out;
}

}  // namespace phototiff

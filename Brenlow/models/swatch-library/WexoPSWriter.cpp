/*
 * Builds one growing buffer of big-endian bytes, each call adding its piece at the end. No method
 * here goes back to patch earlier bytes, so a count has to be known before the items it announces
 * are appended.
 */
#include "Brenlow/models/swatch-library/WexoPSWriter.h"

#include <bit>
#include <string>

#include "platform/byte_order.h"
#include "platform/utf8.h"

namespace brenlow {

void WexoPSWriter::appendU32(std::uint64_t v) { platform::append_be32(&bytes_, static_cast<std::uint32_t>(v)); }

void WexoPSWriter::appendDouble(double v) { platform::append_uint(&bytes_, std::bit_cast<std::uint64_t>(v), 8, false); }

void WexoPSWriter::appendUnicodeString(std::string_view utf8) {
  std::vector<std::uint16_t> units;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    if (!platform::next_code_point(utf8, &pos, &c)) {
      c = platform::kReplacementCharacter;
      ++pos;
    }
    // Code points past U+FFFF need a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and
    // 0xDE00.
    if (c >= 0x10000) {
      units.push_back(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<std::uint16_t>(c));
    }
  }
  // Counted after conversion, since a surrogate pair is two units; the extra one is the closing
  // zero.
  appendU32(units.size() + 1);
  for (std::uint16_t u : units) platform::append_be16(&bytes_, u);
  platform::append_be16(&bytes_, 0);
}

void WexoPSWriter::appendKey(std::string_view key) {
  appendU32(key.size() == 4 ? 0 : key.size());
  bytes_.insert(bytes_.end(), key.begin(), key.end());
}

// Pads a short id with spaces and cuts a long one after four bytes: "RGB" becomes "RGB ".
void WexoPSWriter::appendFourCC(std::string_view id) {
  for (std::size_t i = 0; i < 4; ++i) bytes_.push_back(i < id.size() ? static_cast<std::uint8_t>(id[i]) : ' ');
}

void WexoPSWriter::appendDescriptorHeader(std::string_view cls, std::uint32_t itemCount) {
  appendUnicodeString("");
  appendKey(cls);
  appendU32(itemCount);
}

void WexoPSWriter::appendBytes(const std::vector<std::uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

}  // namespace brenlow

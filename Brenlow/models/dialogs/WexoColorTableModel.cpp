/*
 * Converts colours between the table's packed bytes, 0xRRGGBB numbers and hexadecimal text. For a
 * valid index color reads back what setEntry wrote, and parseColorTableHexText reads back what
 * colorTableHexText produced.
 */
#include "Brenlow/models/dialogs/WexoColorTableModel.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace brenlow {

WexoColorTableModel::WexoColorTableModel(const std::vector<std::uint8_t>& data) {
  std::copy_n(data.begin(), std::min(data.size(), kBytes), bytes_.begin());
}

std::uint32_t WexoColorTableModel::color(std::int64_t index) const {
  if (index < 0 || index >= static_cast<std::int64_t>(kEntries)) return 0;
  const std::size_t at = 3 * static_cast<std::size_t>(index);
  return static_cast<std::uint32_t>(bytes_[at]) << 16 | static_cast<std::uint32_t>(bytes_[at + 1]) << 8 | bytes_[at + 2];
}

void WexoColorTableModel::setEntry(std::int64_t index, std::uint32_t rgb) {
  if (index < 0 || index >= static_cast<std::int64_t>(kEntries)) return;
  const std::size_t at = 3 * static_cast<std::size_t>(index);
  // The casts keep the low eight bits, so anything above the 24 colour bits is dropped.
  bytes_[at] = static_cast<std::uint8_t>(rgb >> 16);
  bytes_[at + 1] = static_cast<std::uint8_t>(rgb >> 8);
  bytes_[at + 2] = static_cast<std::uint8_t>(rgb);
}

std::string colorTableHexText(std::uint32_t rgb) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  // Starts at the highest of the six digits, so leading zeros stay: 0x00FF0A gives "#00FF0A".
  for (int shift = 20; shift >= 0; shift -= 4) text += kDigits[(rgb >> shift) & 15];
  return text;
}

bool parseColorTableHexText(const std::string& text, std::uint32_t* rgb) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  if (digits.size() != 6) return false;
  std::uint32_t value = 0;
  for (char c : digits) {
    // The character functions are undefined for negative char values, hence the casts.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    // Each digit moves the earlier ones up four bits: after "1A" the value is 0x1A, and a
    // following "f" makes it 0x1AF.
    value = value << 4 | static_cast<std::uint32_t>(d);
  }
  if (rgb) *rgb = value;
  return true;
}

}  // namespace brenlow

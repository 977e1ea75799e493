#pragma once

// Appends the big-endian forms of descriptor values to a growing buffer;
// what it writes WexoPSReader reads back unchanged.

#include <cstdint>
#include <string_view>
#include <vector>

namespace brenlow {

class WexoPSWriter {
 public:
  void appendU32(std::uint64_t v);
  void appendDouble(double v);
  // Count of UTF-16 units plus one, the units, then a zero unit.
  void appendUnicodeString(std::string_view utf8);
  // A 4-byte key as 0 and the bytes; any other as its byte count and bytes.
  void appendKey(std::string_view key);
  void appendFourCC(std::string_view id);
  // Empty name, class id, item count.
  void appendDescriptorHeader(std::string_view cls, std::uint32_t itemCount);
  void appendBytes(const std::vector<std::uint8_t>& bytes);

  std::vector<std::uint8_t>& bytes() { return bytes_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace brenlow

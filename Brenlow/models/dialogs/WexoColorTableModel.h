#pragma once

// One 256-entry colour table as the Color Table dialog edits it: 768 bytes,
// entry i red at 3i, green at 3i + 1, blue at 3i + 2. A plain value.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brenlow {

class WexoColorTableModel {
 public:
  static constexpr std::size_t kEntries = 256;
  static constexpr std::size_t kBytes = 3 * kEntries;

  WexoColorTableModel() = default;
  // The first 768 bytes of `data` over black: shorter data leaves the rest
  // black, longer data is cut.
  explicit WexoColorTableModel(const std::vector<std::uint8_t>& data);

  const std::array<std::uint8_t, kBytes>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> data() const { return {bytes_.begin(), bytes_.end()}; }
  // 0xRRGGBB; black outside 0…255.
  std::uint32_t color(std::int64_t index) const;
  // Nothing outside 0…255.
  void setEntry(std::int64_t index, std::uint32_t rgb);

  bool operator==(const WexoColorTableModel&) const = default;

 private:
  std::array<std::uint8_t, kBytes> bytes_{};
};

// "#RRGGBB", upper-case digits.
std::string colorTableHexText(std::uint32_t rgb);
// Six hexadecimal digits after an optional "#", either case; none otherwise.
bool parseColorTableHexText(const std::string& text, std::uint32_t* rgb);

}  // namespace brenlow

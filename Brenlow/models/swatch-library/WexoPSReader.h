#pragma once

// A big-endian cursor over a block of library bytes with the primitive reads
// of Photoshop descriptors and the fixed-layout GRD and ABR records.
// Reads are lenient: one that needs more bytes than remain gives nothing,
// never moves past the end, and the counted reads keep their count consumed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/swatch-library/WexoPSValue.h"

namespace brenlow {

class WexoPSReader {
 public:
  // Views the bytes, which must outlive the reader, as must `budget`: the
  // descriptors and values it reads draw on that one (on one of the
  // reader's own when none is given).
  explicit WexoPSReader(std::span<const std::uint8_t> bytes, std::int64_t position = 0,
                        WexoPSBudget* budget = nullptr);
  explicit WexoPSReader(std::vector<std::uint8_t>&&, std::int64_t = 0, WexoPSBudget* = nullptr) = delete;

  std::int64_t position() const { return position_; }
  void setPosition(std::int64_t position);
  std::int64_t remaining() const;
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  const WexoPSBudget& budget() const { return budget_ ? *budget_ : ownBudget_; }

  std::optional<std::uint16_t> readU16();
  std::optional<std::uint32_t> readU32();
  std::optional<std::uint64_t> readU64();
  std::optional<std::vector<std::uint8_t>> readBytes(std::int64_t count);
  // Four ASCII characters; a byte of 0x80 or above gives nothing, the four
  // bytes consumed all the same.
  std::optional<std::string> readFourCC();
  // 32-bit count of UTF-16 units; one trailing zero unit is dropped.
  std::optional<std::string> readUnicodeString();
  // Length byte and bytes, UTF-8 when valid, else ISO Latin-1; with padding
  // above 1 the bytes consumed are rounded up to its multiple (cut at the end).
  std::optional<std::string> readPascalString(int padding = 1);
  // 32-bit length; 0 means a 4-character id follows.
  std::optional<std::string> readKey();
  // Display name, class id and items; an item that cannot be read ends the
  // items, keeping those before it. Once the budget is exhausted these give
  // nothing, and what a caller holds is cut: budget().exhausted tells.
  std::optional<WexoPSValue> readDescriptor();
  std::optional<WexoPSValue> readValue(std::string_view typeId);

 private:
  bool has(std::int64_t count) const;
  WexoPSBudget& spend() { return budget_ ? *budget_ : ownBudget_; }

  std::span<const std::uint8_t> bytes_;
  std::int64_t position_ = 0;
  int depth_ = 0;
  WexoPSBudget* budget_ = nullptr;
  WexoPSBudget ownBudget_;
};

// Latin-1 when the bytes are not valid UTF-8.
std::string wexoPSText(std::span<const std::uint8_t> bytes);

}  // namespace brenlow

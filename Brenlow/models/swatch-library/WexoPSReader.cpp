/*
 * Turns big-endian library bytes into WexoPSValue trees through one cursor. The small reads check
 * what is left, advance position_ and give a value or nothing; keys and texts are built on them.
 * readDescriptor and readValue call each other for nested content, sharing depth_ to limit nesting
 * and the budget to limit memory. Malformed or missing data ends a descriptor or list early and
 * keeps what came before it, while an exhausted budget discards the result. Containers are charged
 * before they grow, texts just after they are read.
 */
#include "Brenlow/models/swatch-library/WexoPSReader.h"

#include <algorithm>
#include <bit>

#include "platform/byte_order.h"
#include "platform/utf8.h"

namespace brenlow {

namespace {

// Largest counts accepted from a file. A descriptor declaring 99999 items is read, one declaring
// 100000 is refused before its first item.
constexpr std::uint32_t kMaxDescriptorItems = 99999;
constexpr std::uint32_t kMaxListElements = 999999;
// Room reserved ahead of what is actually read, whatever a file declares.
constexpr std::size_t kReserveAhead = 64;

// Joins surrogate pairs into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600. A surrogate without its partner is passed on as it stands.
std::string utf8OfUnits(const std::vector<char16_t>& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    platform::append_utf8(out, c);
  }
  return out;
}

// Heap bytes of a text beyond the string object itself.
std::uint64_t heapBytes(const std::string& s) {
  // An empty string's capacity is the room inside the object itself, so short texts cost nothing.
  // Longer ones count their capacity plus the terminating zero.
  return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
}

// Grows `v` to hold `capacity` elements, charging the growth first; false,
// with nothing allocated, when the budget refuses it.
template <class T>
bool reserveCharged(std::vector<T>& v, std::size_t capacity, WexoPSBudget& budget) {
  if (capacity <= v.capacity()) return true;
  // Charges just the added room: growing from 64 to 128 elements takes 64 * sizeof(T), since the
  // first 64 were paid for earlier.
  if (!budget.take((capacity - v.capacity()) * sizeof(T))) return false;
  v.reserve(capacity);
  return true;
}

// Room for one more element, doubling as a vector would.
template <class T>
bool roomForOne(std::vector<T>& v, WexoPSBudget& budget) {
  // The minimum of 1 lets a vector without capacity start growing, as doubling zero would stay at
  // zero.
  return v.size() < v.capacity() || reserveCharged(v, std::max<std::size_t>(v.capacity() * 2, 1), budget);
}

// Counts the nesting of descriptors and lists while one is being read.
class DepthGuard {
 public:
  // Holds a reference to the reader's counter, so the destructor undoes the count on each early
  // return of the method that created the guard.
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool tooDeep() const { return depth_ > kWexoPSMaxDepth; }

 private:
  int& depth_;
};

}  // namespace

// In the fallback each byte is taken as the code point of the same number, so a lone 0xE9 becomes
// U+00E9, two bytes in UTF-8.
std::string wexoPSText(std::span<const std::uint8_t> bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (platform::is_valid_utf8(raw)) return std::string(raw);
  std::string out;
  for (std::uint8_t b : bytes) platform::append_utf8(out, b);
  return out;
}

WexoPSReader::WexoPSReader(std::span<const std::uint8_t> bytes, std::int64_t position, WexoPSBudget* budget)
    : bytes_(bytes), budget_(budget) {
  setPosition(position);
}

void WexoPSReader::setPosition(std::int64_t position) {
  // Keeps position_ between 0 and the size, which has() and the pointer arithmetic of the reads
  // depend on. A target past the end lands on the end, where remaining() is 0.
  position_ = std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(bytes_.size()));
}

std::int64_t WexoPSReader::remaining() const { return static_cast<std::int64_t>(bytes_.size()) - position_; }

// Compares with what remains instead of adding count to the position, so a huge count cannot
// overflow the sum.
bool WexoPSReader::has(std::int64_t count) const { return count >= 0 && count <= remaining(); }

std::optional<std::uint16_t> WexoPSReader::readU16() {
  if (!has(2)) return std::nullopt;
  const auto v = platform::load_be16(bytes_.data() + position_);
  position_ += 2;
  return v;
}

std::optional<std::uint32_t> WexoPSReader::readU32() {
  if (!has(4)) return std::nullopt;
  const auto v = platform::load_be32(bytes_.data() + position_);
  position_ += 4;
  return v;
}

std::optional<std::uint64_t> WexoPSReader::readU64() {
  if (!has(8)) return std::nullopt;
  const auto v = platform::load_uint(bytes_.data() + position_, 8, false);
  position_ += 8;
  return v;
}

std::optional<std::vector<std::uint8_t>> WexoPSReader::readBytes(std::int64_t count) {
  if (!has(count)) return std::nullopt;
  const auto* begin = bytes_.data() + position_;
  position_ += count;
  return std::vector<std::uint8_t>(begin, begin + count);
}

std::optional<std::string> WexoPSReader::readFourCC() {
  if (!has(4)) return std::nullopt;
  const auto* p = bytes_.data() + position_;
  position_ += 4;
  if (std::any_of(p, p + 4, [](std::uint8_t b) { return b >= 0x80; })) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(p), 4);
}

std::optional<std::string> WexoPSReader::readUnicodeString() {
  const auto count = readU32();
  // Widened to 64 bits before doubling: a count of 0x80000000 would wrap to 0 in 32 bits and pass.
  // Checking here also means the reserve below is bounded by bytes that really exist.
  if (!count || !has(std::int64_t{*count} * 2)) return std::nullopt;
  std::vector<char16_t> units;
  units.reserve(*count);
  // The check above covers all units, so readU16 has a value to dereference on each pass.
  for (std::uint32_t i = 0; i < *count; ++i) units.push_back(static_cast<char16_t>(*readU16()));
  if (!units.empty() && units.back() == 0) units.pop_back();
  return utf8OfUnits(units);
}

std::optional<std::string> WexoPSReader::readPascalString(int padding) {
  if (!has(1)) return std::nullopt;
  const std::int64_t start = position_;
  const std::int64_t n = bytes_[position_++];
  if (!has(n)) return std::nullopt;
  const auto text = wexoPSText(bytes_.subspan(position_, n));
  std::int64_t consumed = 1 + n;
  // Rounds up with the length byte included: 4 characters with padding 4 make 5 bytes, and (5 + 3)
  // / 4 * 4 moves the cursor 8 from the start. With 3 characters the total is already 4 and stays
  // so.
  if (padding > 1) consumed = (consumed + padding - 1) / padding * padding;
  setPosition(start + consumed);
  return text;
}

std::optional<std::string> WexoPSReader::readKey() {
  const auto length = readU32();
  if (!length) return std::nullopt;
  // Length 0 takes the four-character form, so a key is never empty when it comes from this
  // branch.
  if (*length == 0) return readFourCC();
  const auto raw = readBytes(*length);
  if (!raw) return std::nullopt;
  return wexoPSText(*raw);
}

std::optional<WexoPSValue> WexoPSReader::readDescriptor() {
  DepthGuard guard(depth_);
  WexoPSBudget& budget = spend();
  if (guard.tooDeep() || budget.exhausted) return std::nullopt;
  // The display name is read just to move the cursor past it; the value does not keep it.
  if (!readUnicodeString()) return std::nullopt;
  auto cls = readKey();
  if (!cls || !budget.take(heapBytes(*cls))) return std::nullopt;
  const auto count = readU32();
  if (!count || *count > kMaxDescriptorItems) return std::nullopt;
  std::vector<WexoPSValue::Item> items;
  // Reserves at most 64 slots whatever the count says, so a false count of 99999 costs little.
  // Further room comes by doubling as items really arrive.
  if (!reserveCharged(items, std::min<std::size_t>(*count, kReserveAhead), budget)) return std::nullopt;
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto key = readKey();
    if (!key) break;
    auto type = readFourCC();
    if (!type) break;
    auto value = readValue(*type);
    // The value's own contents were charged inside readValue; what is left to charge is the key's
    // text and the slot. After a break the cursor stays where the failed read left it, and an
    // enclosing descriptor or list goes on from there.
    if (!value || !budget.take(heapBytes(*key)) || !roomForOne(items, budget)) break;
    items.emplace_back(std::move(*key), std::move(*value));
  }
  // Separates the two reasons for leaving the loop: a malformed item keeps the items before it, a
  // spent budget gives up the whole descriptor.
  if (budget.exhausted) return std::nullopt;
  return WexoPSValue::makeDescriptor(std::move(*cls), std::move(items));
}

// Reads the payload that follows a type id, which the caller has already consumed. The id alone
// decides the layout, so a wrong id misplaces everything read after it.
std::optional<WexoPSValue> WexoPSReader::readValue(std::string_view type) {
  WexoPSBudget& budget = spend();
  if (budget.exhausted) return std::nullopt;
  if (type == "Objc" || type == "GlbO") return readDescriptor();
  if (type == "VlLs") {
    // Lists need their own guard because lists inside lists recurse through readValue without
    // passing readDescriptor, which counts its own level.
    DepthGuard guard(depth_);
    if (guard.tooDeep()) return std::nullopt;
    const auto count = readU32();
    if (!count || *count > kMaxListElements) return std::nullopt;
    std::vector<WexoPSValue> elements;
    if (!reserveCharged(elements, std::min<std::size_t>(*count, kReserveAhead), budget)) return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
      auto elementType = readFourCC();
      if (!elementType) break;
      auto element = readValue(*elementType);
      // Elements carry their own type id, so a list may mix kinds. Only the slot is charged here;
      // nested contents were charged while being read.
      if (!element || !roomForOne(elements, budget)) break;
      elements.push_back(std::move(*element));
    }
    if (budget.exhausted) return std::nullopt;
    return WexoPSValue::makeList(std::move(elements));
  }
  if (type == "doub") {
    const auto bits = readU64();
    if (!bits) return std::nullopt;
    // Reinterprets the 64 bits as an IEEE double without converting: 0x3FF0000000000000 becomes
    // 1.0. Infinities and NaN pass through unchanged.
    return WexoPSValue::makeDouble(std::bit_cast<double>(*bits));
  }
  if (type == "UntF") {
    auto unit = readFourCC();
    if (!unit) return std::nullopt;
    const auto bits = readU64();
    if (!bits) return std::nullopt;
    return WexoPSValue::makeUnitDouble(std::move(*unit), std::bit_cast<double>(*bits));
  }
  if (type == "UnFl") {
    auto unit = readFourCC();
    if (!unit) return std::nullopt;
    const auto count = readU32();
    if (!count || *count > kMaxListElements) return std::nullopt;
    std::vector<double> values;
    if (!reserveCharged(values, std::min<std::size_t>(*count, kReserveAhead), budget)) return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
      const auto bits = readU64();
      // Too few bytes keeps the numbers read so far, whereas a refused charge below drops the
      // list.
      if (!bits) break;
      if (!roomForOne(values, budget)) return std::nullopt;
      values.push_back(std::bit_cast<double>(*bits));
    }
    return WexoPSValue::makeUnitDoubleList(std::move(*unit), std::move(values));
  }
  if (type == "TEXT") {
    auto text = readUnicodeString();
    if (!text || !budget.take(heapBytes(*text))) return std::nullopt;
    return WexoPSValue::makeText(std::move(*text));
  }
  if (type == "enum") {
    auto enumType = readKey();
    if (!enumType) return std::nullopt;
    auto value = readKey();
    if (!value || !budget.take(heapBytes(*enumType) + heapBytes(*value))) return std::nullopt;
    return WexoPSValue::makeEnumerated(std::move(*enumType), std::move(*value));
  }
  if (type == "long") {
    const auto v = readU32();
    if (!v) return std::nullopt;
    // Goes through the signed 32-bit type so that 0xFFFFFFFF is stored as -1, not 4294967295.
    return WexoPSValue::makeInteger(static_cast<std::int32_t>(*v));
  }
  if (type == "comp") {
    const auto v = readU64();
    if (!v) return std::nullopt;
    return WexoPSValue::makeLargeInteger(static_cast<std::int64_t>(*v));
  }
  if (type == "bool") {
    if (!has(1)) return std::nullopt;
    return WexoPSValue::makeBoolean(bytes_[position_++] != 0);
  }
  // Laid out like the head of a descriptor, a display name and then a class id; the name is again
  // dropped.
  if (type == "type" || type == "GlbC") {
    if (!readUnicodeString()) return std::nullopt;
    auto cls = readKey();
    if (!cls || !budget.take(heapBytes(*cls))) return std::nullopt;
    return WexoPSValue::makeClass(std::move(*cls));
  }
  if (type == "alis" || type == "tdta") {
    const auto length = readU32();
    if (!length) return std::nullopt;
    // Charged before the copy is made; a length past the end costs nothing.
    if (has(*length) && !budget.take(*length)) return std::nullopt;
    auto raw = readBytes(*length);
    if (!raw) return std::nullopt;
    return WexoPSValue::makeRaw(std::move(*raw));
  }
  // The length of an unknown type's payload cannot be told, so it cannot be skipped. Giving
  // nothing makes the enclosing item or element loop stop there.
  return std::nullopt;
}

}  // namespace brenlow

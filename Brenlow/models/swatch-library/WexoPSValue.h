#pragma once

// The in-memory form of a Photoshop action descriptor: a tree of keyed,
// typed values, as GRD gradient and ABR brush libraries keep their content.
// Pure values: any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brenlow {

// Trees deeper than this are cut where they pass it, in reading and in every
// walk, so that a crafted file cannot exhaust the stack.
inline constexpr int kWexoPSMaxDepth = 64;
// Library files above this size are refused before they are read.
inline constexpr std::size_t kWexoPSMaxFileBytes = std::size_t{256} << 20;
// The memory the descriptor trees read from one library may take. A value
// costs far more in memory than in the file (a boolean: 5 bytes there, a
// whole WexoPSValue here), so the file's size alone does not bound it. A
// library of ten thousand gradients of seven stops (12 MB) fits.
inline constexpr std::uint64_t kWexoPSMaxTreeBytes = std::uint64_t{256} << 20;

// What the values read so far hold: their containers' capacity, texts and
// data, summed over every reader that shares the budget (all the attempts
// of one search). Past the limit nothing more is read, and the library's
// reader refuses the file rather than keep a tree cut at an arbitrary place.
struct WexoPSBudget {
  std::uint64_t limit = kWexoPSMaxTreeBytes;
  std::uint64_t used = 0;
  bool exhausted = false;

  // False, and exhausted from then on, when `bytes` more would pass the limit.
  bool take(std::uint64_t bytes) {
    if (exhausted || bytes > limit - used) {
      exhausted = true;
      return false;
    }
    used += bytes;
    return true;
  }
};

struct WexoPSValue {
  enum class Kind : std::uint8_t {
    descriptor,
    list,
    doubleValue,
    unitDouble,
    unitDoubleList,
    text,
    enumerated,
    integer,
    largeInteger,
    boolean,
    klass,
    raw,
    reference,
  };
  using Item = std::pair<std::string, WexoPSValue>;

  Kind kind = Kind::reference;
  // descriptor and klass: the class id.
  std::string cls;
  // descriptor: file order, duplicate keys kept.
  std::vector<Item> items;
  // list.
  std::vector<WexoPSValue> elements;
  // unitDouble and unitDoubleList: the 4-character unit id.
  std::string unit;
  // doubleValue and unitDouble.
  double real = 0;
  // unitDoubleList.
  std::vector<double> reals;
  // text; enumerated: the value.
  std::string text;
  // enumerated: the type.
  std::string enumType;
  // integer (a signed 32-bit value) and largeInteger.
  std::int64_t integer = 0;
  bool boolean = false;
  std::vector<std::uint8_t> bytes;

  static WexoPSValue makeDescriptor(std::string cls, std::vector<Item> items);
  static WexoPSValue makeList(std::vector<WexoPSValue> elements);
  static WexoPSValue makeDouble(double v);
  static WexoPSValue makeUnitDouble(std::string unit, double v);
  static WexoPSValue makeUnitDoubleList(std::string unit, std::vector<double> values);
  static WexoPSValue makeText(std::string text);
  static WexoPSValue makeEnumerated(std::string type, std::string value);
  static WexoPSValue makeInteger(std::int32_t v);
  static WexoPSValue makeLargeInteger(std::int64_t v);
  static WexoPSValue makeBoolean(bool v);
  static WexoPSValue makeClass(std::string cls);
  static WexoPSValue makeRaw(std::vector<std::uint8_t> bytes);

  bool isDescriptor() const { return kind == Kind::descriptor; }
  bool isList() const { return kind == Kind::list; }

  // The first item with the key; nothing when this is not a descriptor.
  const WexoPSValue* value(std::string_view key) const;
  // The first item with the key read as a number (doubles, unit doubles with
  // the unit ignored, integers, booleans as 1 or 0). Any other kind gives
  // nothing: a later item with the same key is not looked at.
  std::optional<double> number(std::string_view key) const;
  double number(std::string_view key, double fallback) const;

  // True when `test` accepts this value or any value below it, at most
  // kWexoPSMaxDepth levels down (descriptors' items and lists' elements).
  bool anyInTree(const std::function<bool(const WexoPSValue&)>& test) const;

  // The first descriptor read at an offset from `start` to before
  // min(start + window, size) that `accept` takes; a leading descriptor
  // version 16 at the offset is skipped. Every attempt draws on `budget`
  // (one of its own when none is given); once it is exhausted the search
  // ends with nothing.
  static std::optional<WexoPSValue> findDescriptor(std::span<const std::uint8_t> bytes, std::size_t start,
                                                   std::size_t window,
                                                   const std::function<bool(const WexoPSValue&)>& accept,
                                                   WexoPSBudget* budget = nullptr);

  bool operator==(const WexoPSValue&) const = default;
};

}  // namespace brenlow

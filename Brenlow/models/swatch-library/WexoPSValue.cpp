/*
 * Builds, queries and searches for descriptor values. The factories start from a default value and
 * set the kind with the fields belonging to it; the rest keep their defaults, so equality can
 * compare all fields. Lookups go through value(), which number() then converts by kind.
 * findDescriptor runs a new WexoPSReader at successive offsets, with one budget shared by the
 * attempts.
 */
#include "Brenlow/models/swatch-library/WexoPSValue.h"

#include <algorithm>

#include "Brenlow/models/swatch-library/WexoPSReader.h"

namespace brenlow {

namespace {

// Tests a value before what lies below it and stops at the first match. The root has depth 0, so a
// value at depth 64 is still tested but its children are not visited.
bool anyBelow(const WexoPSValue& v, const std::function<bool(const WexoPSValue&)>& test, int depth) {
  if (test(v)) return true;
  if (depth >= kWexoPSMaxDepth) return false;
  for (const auto& [key, item] : v.items) {
    if (anyBelow(item, test, depth + 1)) return true;
  }
  for (const auto& element : v.elements) {
    if (anyBelow(element, test, depth + 1)) return true;
  }
  return false;
}

}  // namespace

WexoPSValue WexoPSValue::makeDescriptor(std::string cls, std::vector<Item> items) {
  WexoPSValue v;
  v.kind = Kind::descriptor;
  v.cls = std::move(cls);
  v.items = std::move(items);
  return v;
}

WexoPSValue WexoPSValue::makeList(std::vector<WexoPSValue> elements) {
  WexoPSValue v;
  v.kind = Kind::list;
  v.elements = std::move(elements);
  return v;
}

WexoPSValue WexoPSValue::makeDouble(double d) {
  WexoPSValue v;
  v.kind = Kind::doubleValue;
  v.real = d;
  return v;
}

WexoPSValue WexoPSValue::makeUnitDouble(std::string unit, double d) {
  WexoPSValue v;
  v.kind = Kind::unitDouble;
  v.unit = std::move(unit);
  v.real = d;
  return v;
}

WexoPSValue WexoPSValue::makeUnitDoubleList(std::string unit, std::vector<double> values) {
  WexoPSValue v;
  v.kind = Kind::unitDoubleList;
  v.unit = std::move(unit);
  v.reals = std::move(values);
  return v;
}

WexoPSValue WexoPSValue::makeText(std::string text) {
  WexoPSValue v;
  v.kind = Kind::text;
  v.text = std::move(text);
  return v;
}

WexoPSValue WexoPSValue::makeEnumerated(std::string type, std::string value) {
  WexoPSValue v;
  v.kind = Kind::enumerated;
  v.enumType = std::move(type);
  v.text = std::move(value);
  return v;
}

// Shares the 64-bit field with makeLargeInteger; only the kind tells the two apart, so they
// compare unequal even with the same number.
WexoPSValue WexoPSValue::makeInteger(std::int32_t i) {
  WexoPSValue v;
  v.kind = Kind::integer;
  v.integer = i;
  return v;
}

WexoPSValue WexoPSValue::makeLargeInteger(std::int64_t i) {
  WexoPSValue v;
  v.kind = Kind::largeInteger;
  v.integer = i;
  return v;
}

WexoPSValue WexoPSValue::makeBoolean(bool b) {
  WexoPSValue v;
  v.kind = Kind::boolean;
  v.boolean = b;
  return v;
}

WexoPSValue WexoPSValue::makeClass(std::string cls) {
  WexoPSValue v;
  v.kind = Kind::klass;
  v.cls = std::move(cls);
  return v;
}

WexoPSValue WexoPSValue::makeRaw(std::vector<std::uint8_t> bytes) {
  WexoPSValue v;
  v.kind = Kind::raw;
  v.bytes = std::move(bytes);
  return v;
}

// A linear search in file order. The pointer refers into items, so it lasts only while this value
// lives and its items are not changed.
const WexoPSValue* WexoPSValue::value(std::string_view key) const {
  if (!isDescriptor()) return nullptr;
  for (const auto& [k, v] : items) {
    if (k == key) return &v;
  }
  return nullptr;
}

std::optional<double> WexoPSValue::number(std::string_view key) const {
  const WexoPSValue* v = value(key);
  if (!v) return std::nullopt;
  switch (v->kind) {
    case Kind::doubleValue:
    case Kind::unitDouble: return v->real;
    case Kind::integer:
    // A double holds whole numbers exactly up to 2^53; larger ones may be rounded here.
    case Kind::largeInteger: return static_cast<double>(v->integer);
    case Kind::boolean: return v->boolean ? 1.0 : 0.0;
    default: return std::nullopt;
  }
}

// The fallback also applies when the key is present but its kind has no number, such as a text.
double WexoPSValue::number(std::string_view key, double fallback) const { return number(key).value_or(fallback); }

bool WexoPSValue::anyInTree(const std::function<bool(const WexoPSValue&)>& test) const {
  return anyBelow(*this, test, 0);
}

std::optional<WexoPSValue> WexoPSValue::findDescriptor(std::span<const std::uint8_t> bytes, std::size_t start,
                                                       std::size_t window,
                                                       const std::function<bool(const WexoPSValue&)>& accept,
                                                       WexoPSBudget* budget) {
  // Besides ending an empty search, this keeps the subtraction below from wrapping.
  if (start >= bytes.size()) return std::nullopt;
  WexoPSBudget own;
  WexoPSBudget& shared = budget ? *budget : own;
  // Cuts the window before adding it, so a huge window cannot overflow. With 100 bytes, start 90
  // and window 50, the limit is 90 + 10 = 100. It bounds where an attempt starts, not how far it
  // reads.
  const std::size_t limit = start + std::min(window, bytes.size() - start);
  for (std::size_t o = start; o < limit; ++o) {
    // A new reader starts with depth 0, but the budget carries over: what rejected attempts
    // charged is not given back.
    WexoPSReader reader(bytes, static_cast<std::int64_t>(o), &shared);
    // The size test comes first because the last offsets have fewer than four bytes to look at.
    // Without the skip, the 16 would be taken as the length of the display name.
    if (bytes.size() - o >= 4 && bytes[o] == 0 && bytes[o + 1] == 0 && bytes[o + 2] == 0 && bytes[o + 3] == 16) {
      reader.setPosition(static_cast<std::int64_t>(o + 4));
    }
    auto found = reader.readDescriptor();
    // A tree that ran out of budget is cut somewhere, never a result.
    if (shared.exhausted) return std::nullopt;
    // A readable descriptor that accept turns down does not end the search; the next attempt
    // begins one byte further on, not after the rejected descriptor.
    if (found && accept(*found)) return found;
  }
  return std::nullopt;
}

}  // namespace brenlow

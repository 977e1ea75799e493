/*
 * Looks up one key of a JSON object and turns its value into a typed result, with nullopt, or
 * false for a flag, when the key is absent or the kind is wrong. The readers get the entry through
 * find and test its kind before they call get, so a wrong kind does not raise an exception. Single
 * integers and list entries both go through as_int and so share one set of limits.
 */
#include "Brenlow/models/actions/action_step_args.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brenlow {
namespace {

// The pointer leads into args, so it must not outlive it. A key holding JSON null is still found;
// the readers then turn it down by its kind.
const nlohmann::json* find(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

std::optional<std::int64_t> as_int(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    // An unsigned value is read as uint64 first: 2^63 read as int64 would turn negative and end at
    // the lower limit instead of the upper.
    if (value.is_number_unsigned()) {
      const std::uint64_t u = value.get<std::uint64_t>();
      return static_cast<std::int64_t>(std::min<std::uint64_t>(u, std::numeric_limits<std::int32_t>::max()));
    }
    const std::int64_t v = value.get<std::int64_t>();
    return std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    // The clamp must come before the cast, because casting a double that int64 cannot hold is
    // undefined. -2.7 gives -2 and 1e12 gives 2147483647.
    const double clamped = std::clamp(std::trunc(d), static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                      static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int64_t>(clamped);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> actionIntArg(const nlohmann::json& args, const char* key) {
  const nlohmann::json* value = find(args, key);
  return value ? as_int(*value) : std::nullopt;
}

bool actionFlagArg(const nlohmann::json& args, const char* key) {
  const nlohmann::json* value = find(args, key);
  if (value == nullptr) return false;
  if (value->is_boolean()) return value->get<bool>();
  // A fraction counts as set: 0.5 is true here, though actionIntArg reads it as 0.
  if (value->is_number()) return value->get<double>() != 0;
  return false;
}

std::optional<std::vector<std::int64_t>> actionIntListArg(const nlohmann::json& args, const char* key) {
  const nlohmann::json* value = find(args, key);
  if (value == nullptr || !value->is_array()) return std::nullopt;
  std::vector<std::int64_t> out;
  out.reserve(value->size());
  for (const nlohmann::json& entry : *value) {
    std::optional<std::int64_t> v = as_int(entry);
    // One bad entry drops the whole list, so the positions of the others never shift. An empty
    // array gives an empty list, not nullopt.
    if (!v) return std::nullopt;
    out.push_back(*v);
  }
  return out;
}

std::optional<std::string> actionTextArg(const nlohmann::json& args, const char* key) {
  const nlohmann::json* value = find(args, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace brenlow

#pragma once

// Named dialog presets in user defaults. Each dialog kind keeps one JSON
// object under "bq.presets." + kind, one member per preset name, each a
// compact object of numbers and texts; the name "__default__" is the kind's
// default. A kind's presets are found by its key alone, so kinds that prefix
// each other ("filter.blur", "filter.blur.box") and names with any characters
// stay apart. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class UserDefaults;
}

// A number or a text; a number never equals a text, and NaN equals nothing.
namespace brenlow {

class WexoPresetValue {
 public:
  WexoPresetValue(double number) : value_(number) {}
  WexoPresetValue(int number) : value_(static_cast<double>(number)) {}
  WexoPresetValue(std::string text) : value_(std::move(text)) {}
  WexoPresetValue(const char* text) : value_(std::string(text)) {}

  bool is_number() const { return std::holds_alternative<double>(value_); }
  double number() const { return std::get<double>(value_); }
  const std::string& text() const { return std::get<std::string>(value_); }
  bool operator==(const WexoPresetValue& other) const { return value_ == other.value_; }

  // The bare JSON value.
  nlohmann::json to_json() const;
  // A number, else a string; anything else fails with "not a number or string".
  static std::optional<WexoPresetValue> from_json(const nlohmann::json& value, std::string* err = nullptr);

 private:
  std::variant<double, std::string> value_;
};

// Parameter key → value; the keys are each dialog's own.
class WexoPresetValues : public std::map<std::string, WexoPresetValue> {
 public:
  using std::map<std::string, WexoPresetValue>::map;

  // A number rounded half away from zero; a text read whole as a C-locale
  // decimal number first. Missing, unreadable or beyond 64 bits: `fallback`.
  std::int64_t intValue(std::string_view key, std::int64_t fallback) const;
  // As intValue without rounding: non-zero is true.
  bool boolValue(std::string_view key, bool fallback) const;
};

// A built-in preset; in memory only.
struct WexoPresetEntry {
  std::string name;
  WexoPresetValues params;
  bool operator==(const WexoPresetEntry&) const = default;
};

inline constexpr std::string_view kPresetKeyPrefix = "bq.presets.";
inline constexpr std::string_view kDefaultPresetName = "__default__";

// "bq.presets." + kind: the user-defaults key of a kind's presets.
std::string presetStoreKey(std::string_view control);

// Replaces the preset `name` of `control`. A number that is not finite
// cannot be stored: false, nothing written.
bool storePresetValues(const WexoPresetValues& values, std::string_view control, std::string_view name,
                       platform::UserDefaults& defaults);
// None when absent or unreadable (not an object, or a member neither number nor text).
std::optional<WexoPresetValues> loadPresetValues(std::string_view control, std::string_view name,
                                                 const platform::UserDefaults& defaults);
void deletePreset(std::string_view control, std::string_view name, platform::UserDefaults& defaults);
// The user presets of `control`, without the default, sorted case-insensitively.
std::vector<std::string> presetNames(std::string_view control, const platform::UserDefaults& defaults);
// Trims white space and line breaks; an empty or "__default__" name stores
// nothing (false).
bool savePreset(const WexoPresetValues& values, std::string_view name, std::string_view control,
                platform::UserDefaults& defaults);
WexoPresetValues defaultPresetValues(std::string_view control, const WexoPresetValues& factory,
                                     const platform::UserDefaults& defaults);

}  // namespace brenlow

/*
 * Stores, reads, lists and deletes named sets of dialog values, kept as JSON in user defaults.
 * Everything for one control sits in one object, so each change reads that object, edits a member
 * and writes the whole back. savePreset checks the name and then hands over to storePresetValues,
 * which itself accepts the reserved default name. Reading goes through loadPresetValues, which
 * defaultPresetValues uses before turning to the factory values.
 */
#include "Brenlow/models/dialogs/dialog_presets.h"

#include <algorithm>
#include <cmath>

#include "packages/utilities/foundation/extensions.h"
#include "platform/numbers.h"
#include "platform/set_error.h"
#include "platform/user_defaults.h"

namespace brenlow {

nlohmann::json WexoPresetValue::to_json() const {
  if (is_number()) return number();
  return text();
}

std::optional<WexoPresetValue> WexoPresetValue::from_json(const nlohmann::json& value, std::string* err) {
  if (value.is_number()) return WexoPresetValue(value.get<double>());
  if (value.is_string()) return WexoPresetValue(value.get<std::string>());
  platform::set_error(err, "not a number or string");
  return std::nullopt;
}

namespace {

// The value as a number: a text must be one decimal number as a whole.
std::optional<double> number_of(const WexoPresetValues& values, std::string_view key) {
  // The map compares plain std::string keys, so the view has to be copied for the lookup.
  auto it = values.find(std::string(key));
  if (it == values.end()) return std::nullopt;
  if (it->second.is_number()) return it->second.number();
  double x = 0;
  if (!platform::parse_double(it->second.text(), &x)) return std::nullopt;
  return x;
}

// The kind's object, or an empty one when the stored value is of another type.
nlohmann::json kind_object(std::string_view control, const platform::UserDefaults& defaults) {
  nlohmann::json stored = defaults.get_json(presetStoreKey(control));
  // Callers can then find, iterate and erase without checking the type; erasing by key from a JSON
  // value that is not an object would throw.
  return stored.is_object() ? stored : nlohmann::json::object();
}

// Case-insensitive order of names, byte order among equals.
bool name_before(const std::string& a, const std::string& b) {
  // Lowers ASCII letters only and leaves the bytes of other UTF-8 characters as they are, so the
  // order does not depend on the locale.
  auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
  bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
    return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
  });
  bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [&](char x, char y) {
    return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
  });
  // When neither comes first the names differ at most in case, and the byte comparison settles it:
  // "Blur" sorts before "blur". Distinct names thus never tie, which keeps the listing order
  // fixed.
  if (less || greater) return less;
  return a < b;
}

}  // namespace

std::int64_t WexoPresetValues::intValue(std::string_view key, std::int64_t fallback) const {
  auto x = number_of(*this, key);
  // NaN and infinities must go before the cast below, as converting a double outside the target's
  // range is undefined.
  if (!x || !std::isfinite(*x)) return fallback;
  double rounded = std::round(*x);
  // 2^63 is the first double beyond the range.
  if (rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) return fallback;
  return static_cast<std::int64_t>(rounded);
}

bool WexoPresetValues::boolValue(std::string_view key, bool fallback) const {
  auto x = number_of(*this, key);
  if (!x) return fallback;
  return *x != 0;
}

std::string presetStoreKey(std::string_view control) {
  std::string key(kPresetKeyPrefix);
  key += control;
  return key;
}

bool storePresetValues(const WexoPresetValues& values, std::string_view control, std::string_view name,
                       platform::UserDefaults& defaults) {
  nlohmann::json preset = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    // The preset is built in full before the store is touched, so a refusal here leaves the saved
    // presets as they were.
    if (value.is_number() && !std::isfinite(value.number())) return false;
    preset[key] = value.to_json();
  }
  nlohmann::json kind = kind_object(control, defaults);
  // Replaces this member and keeps the control's other presets. A stored value that was not an
  // object is overwritten by the new object.
  kind[std::string(name)] = std::move(preset);
  defaults.set(presetStoreKey(control), std::move(kind));
  return true;
}

std::optional<WexoPresetValues> loadPresetValues(std::string_view control, std::string_view name,
                                                 const platform::UserDefaults& defaults) {
  nlohmann::json kind = kind_object(control, defaults);
  auto it = kind.find(std::string(name));
  if (it == kind.end() || !it->is_object()) return std::nullopt;
  WexoPresetValues values;
  for (auto member = it->begin(); member != it->end(); ++member) {
    auto value = WexoPresetValue::from_json(member.value());
    // One unusable member rejects the whole preset, so a caller never gets a partly filled set.
    if (!value) return std::nullopt;
    values.emplace(member.key(), std::move(*value));
  }
  return values;
}

void deletePreset(std::string_view control, std::string_view name, platform::UserDefaults& defaults) {
  nlohmann::json kind = kind_object(control, defaults);
  // An unknown name causes no write at all.
  if (kind.erase(std::string(name)) == 0) return;
  // Removing the last preset removes the key too, rather than leaving an empty object behind.
  if (kind.empty())
    defaults.remove(presetStoreKey(control));
  else
    defaults.set(presetStoreKey(control), std::move(kind));
}

std::vector<std::string> presetNames(std::string_view control, const platform::UserDefaults& defaults) {
  std::vector<std::string> names;
  const nlohmann::json kind = kind_object(control, defaults);
  for (auto it = kind.begin(); it != kind.end(); ++it)
    if (!it.key().empty() && it.key() != kDefaultPresetName) names.push_back(it.key());
  std::sort(names.begin(), names.end(), name_before);
  return names;
}

bool savePreset(const WexoPresetValues& values, std::string_view name, std::string_view control,
                platform::UserDefaults& defaults) {
  std::string trimmed_name = utilities::trimmed(name);
  if (trimmed_name.empty() || trimmed_name == kDefaultPresetName) return false;
  return storePresetValues(values, control, trimmed_name, defaults);
}

WexoPresetValues defaultPresetValues(std::string_view control, const WexoPresetValues& factory,
                                     const platform::UserDefaults& defaults) {
  // The stored default replaces the factory set as a whole; the two are not merged. A key absent
  // from the stored one stays absent, and the caller's fallback applies in intValue and boolValue.
  if (auto stored = loadPresetValues(control, kDefaultPresetName, defaults)) return *stored;
  return factory;
}

}  // namespace brenlow

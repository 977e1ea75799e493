/*
 * Reads single entries from a JSON object and answers a plain value whatever the entry's type. All
 * three readers share one lookup, and the flag reader goes through the number reader, so 0.5 is
 * true and a text is false.
 */
#include "Brenlow/models/dialogs/dictionary_values.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace brenlow {

namespace {

// The pointer refers into `dictionary` and must not outlive it. Null covers both a missing key and
// a value that is not an object.
const nlohmann::json* dictionary_entry(std::string_view key, const nlohmann::json& dictionary) {
  if (!dictionary.is_object()) return nullptr;
  const auto found = dictionary.find(std::string(key));
  return found == dictionary.end() ? nullptr : &*found;
}

}  // namespace

double dictionaryDouble(std::string_view key, const nlohmann::json& dictionary) {
  const nlohmann::json* value = dictionary_entry(key, dictionary);
  if (value == nullptr) return 0;
  double number = 0;
  if (value->is_number()) number = value->get<double>();
  // The JSON library does not count booleans as numbers, so they need their own branch.
  if (value->is_boolean()) number = value->get<bool>() ? 1 : 0;
  return std::isfinite(number) ? number : 0;
}

bool dictionaryBool(std::string_view key, const nlohmann::json& dictionary) {
  return dictionaryDouble(key, dictionary) != 0;
}

std::string dictionaryText(std::string_view key, const nlohmann::json& dictionary, std::string_view fallback) {
  const nlohmann::json* value = dictionary_entry(key, dictionary);
  return value != nullptr && value->is_string() ? value->get<std::string>() : std::string(fallback);
}

}  // namespace brenlow

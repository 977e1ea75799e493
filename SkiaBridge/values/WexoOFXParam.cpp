/*
 * Reads an OpenFX parameter description from JSON without throwing on missing or mistyped keys.
 * Small typed readers look up a key, check its type and fall back to a default, and fromDictionary
 * applies them member by member.
 */
#include "SkiaBridge/values/WexoOFXParam.h"

namespace skiabridge {

namespace {

std::string text_of(const nlohmann::json& d, const char* key, const std::string& fallback) {
  auto found = d.find(key);
  return found != d.end() && found->is_string() ? found->get<std::string>() : fallback;
}

bool bool_of(const nlohmann::json& d, const char* key, bool fallback) {
  auto found = d.find(key);
  return found != d.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

std::vector<std::string> texts_of(const nlohmann::json& d, const char* key) {
  std::vector<std::string> texts;
  auto found = d.find(key);
  if (found == d.end() || !found->is_array()) return texts;
  // Items that are not strings are dropped, so later texts move up.
  for (const auto& item : *found)
    if (item.is_string()) texts.push_back(item.get<std::string>());
  return texts;
}

// Keeps absence apart from emptiness: a missing key or non-array gives nullopt, while an array
// without numbers gives an empty list.
std::optional<std::vector<double>> numbers_of(const nlohmann::json& d, const char* key) {
  auto found = d.find(key);
  if (found == d.end() || !found->is_array()) return std::nullopt;
  std::vector<double> numbers;
  for (const auto& item : *found)
    if (item.is_number()) numbers.push_back(item.get<double>());
  return numbers;
}

}  // namespace

WexoOFXParam WexoOFXParam::fromDictionary(const nlohmann::json& d) {
  WexoOFXParam param;
  if (!d.is_object()) return param;
  param.name = text_of(d, "name", "");
  param.type = text_of(d, "type", "");
  // Falls back to the name, which must therefore be read first.
  param.label = text_of(d, "label", param.name);
  param.hint = text_of(d, "hint", "");
  param.enabled = bool_of(d, "enabled", true);
  param.secret = bool_of(d, "secret", false);
  param.minValues = numbers_of(d, "min");
  param.maxValues = numbers_of(d, "max");
  // Kept as JSON because components may be numbers or strings; anything but an array leaves the
  // empty array.
  if (auto found = d.find("default"); found != d.end() && found->is_array()) param.defaultValues = *found;
  param.options = texts_of(d, "options");
  param.enumValues = texts_of(d, "enums");
  param.groups = texts_of(d, "groups");
  return param;
}

}  // namespace skiabridge

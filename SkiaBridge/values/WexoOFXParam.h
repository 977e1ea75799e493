#pragma once

// One OpenFX parameter as the interface sees it, made from its description
// dictionary ("name", "type", "label", "hint", "groups", "secret", "enabled",
// "default", and optionally "min", "max", "options", "enums").

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace skiabridge {

struct WexoOFXParam {
  std::string name;
  std::string type;
  std::string label;
  std::string hint;
  bool enabled = true;
  bool secret = false;
  std::optional<std::vector<double>> minValues;
  std::optional<std::vector<double>> maxValues;
  // One element per component: a number, or a string for text parameters.
  nlohmann::json defaultValues = nlohmann::json::array();
  std::vector<std::string> options;
  std::vector<std::string> enumValues;
  std::vector<std::string> groups;

  // Missing or mistyped keys take the defaults above.
  static WexoOFXParam fromDictionary(const nlohmann::json& dictionary);
};

}  // namespace skiabridge

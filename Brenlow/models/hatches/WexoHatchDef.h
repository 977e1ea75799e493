#pragma once

// A hatch motif and how it is laid out: the current definition of the hatch
// store, its saved JSON form (exactly twelve keys), and the readings of the
// engine's answers, which are more forgiving.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow {

struct WexoHatchDef {
  std::string id;      // a new upper-case UUID each time a motif is defined or chosen
  std::string markup;  // empty: no motif
  std::vector<std::string> markups;  // one per object; never empty strings
  double x = 0, y = 0, w = 0, h = 0;  // the motif's box in document units
  std::int64_t count = 0;
  std::string preset;  // "" (a drawing), a figure type, or "pf:" and a pattern preset's id
  double spacing = 0;  // not above 0: automatic
  double scale = 1;
  double angle = 0;  // degrees

  bool operator==(const WexoHatchDef&) const = default;

  nlohmann::json toJSON() const;
  std::string toJSONText() const;
  // All twelve keys with their types, else none.
  static std::optional<WexoHatchDef> fromJSON(const nlohmann::json& object);
  // The engine's hatch-of-selection answer: none unless "markup" is a
  // non-empty string; other keys of the wrong type read as their defaults.
  static std::optional<WexoHatchDef> fromEngineDictionary(const nlohmann::json& dictionary);
};

// The non-empty strings of an array value, in order; empty for anything else.
std::vector<std::string> hatchMarkupList(const nlohmann::json& value);

}  // namespace brenlow

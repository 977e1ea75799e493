/*
 * Converts a hatch definition to and from JSON, with two readers of different strictness. The
 * saved form must be complete: fromJSON refuses the whole record over one missing or mistyped key,
 * so that no half-filled definition is taken for a saved one. The engine's answer needs only a
 * usable markup, and the small helpers above the readers supply a default for whatever else is
 * absent or mistyped.
 */
#include "Brenlow/models/hatches/WexoHatchDef.h"

namespace brenlow {

namespace {

using nlohmann::json;

double number_or(const json& object, const char* key, double fallback) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

// Stricter than number_or, which takes integers and fractions alike: a count written as 2.0 is a
// floating-point value in JSON and gives the fallback.
std::int64_t integer_or(const json& object, const char* key, std::int64_t fallback) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

std::string string_or(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::vector<std::string> hatchMarkupList(const json& value) {
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  for (const json& m : value) {
    if (m.is_string() && !m.get_ref<const std::string&>().empty()) out.push_back(m.get<std::string>());
  }
  return out;
}

json WexoHatchDef::toJSON() const {
  // Each inner pair starts with a string, which makes the library build an object here and not an
  // array of arrays.
  return json{{"id", id},       {"markup", markup}, {"markups", markups}, {"x", x},
              {"y", y},         {"w", w},           {"h", h},             {"count", count},
              {"preset", preset}, {"spacing", spacing}, {"scale", scale}, {"angle", angle}};
}

std::string WexoHatchDef::toJSONText() const {
  try {
    return toJSON().dump();
  } catch (const json::exception&) {
    return {};  // invalid UTF-8 in a text
  }
}

std::optional<WexoHatchDef> WexoHatchDef::fromJSON(const json& o) {
  if (!o.is_object()) return std::nullopt;
  for (const char* key : {"id", "markup", "preset"}) {
    // The presence test must come first, because indexing a const object with a missing key is
    // undefined in this library.
    if (!o.contains(key) || !o[key].is_string()) return std::nullopt;
  }
  for (const char* key : {"x", "y", "w", "h", "spacing", "scale", "angle"}) {
    if (!o.contains(key) || !o[key].is_number()) return std::nullopt;
  }
  if (!o.contains("count") || !o["count"].is_number_integer()) return std::nullopt;
  if (!o.contains("markups") || !o["markups"].is_array()) return std::nullopt;
  WexoHatchDef d;
  for (const json& m : o["markups"]) {
    if (!m.is_string()) return std::nullopt;
    // An empty entry is dropped while a non-string one refuses the record, so ["a", ""] loads as
    // one markup and ["a", 3] does not load.
    if (!m.get_ref<const std::string&>().empty()) d.markups.push_back(m.get<std::string>());
  }
  d.id = o["id"].get<std::string>();
  d.markup = o["markup"].get<std::string>();
  d.preset = o["preset"].get<std::string>();
  d.x = o["x"].get<double>();
  d.y = o["y"].get<double>();
  d.w = o["w"].get<double>();
  d.h = o["h"].get<double>();
  d.count = o["count"].get<std::int64_t>();
  d.spacing = o["spacing"].get<double>();
  d.scale = o["scale"].get<double>();
  d.angle = o["angle"].get<double>();
  return d;
}

std::optional<WexoHatchDef> WexoHatchDef::fromEngineDictionary(const json& o) {
  if (!o.is_object()) return std::nullopt;
  WexoHatchDef d;
  d.markup = string_or(o, "markup");
  if (d.markup.empty()) return std::nullopt;
  d.id = string_or(o, "id");
  if (const auto it = o.find("markups"); it != o.end()) d.markups = hatchMarkupList(*it);
  d.x = number_or(o, "x", 0);
  d.y = number_or(o, "y", 0);
  d.w = number_or(o, "w", 0);
  d.h = number_or(o, "h", 0);
  // Count and scale fall back to 1, unlike a default-constructed definition's count of 0, since a
  // motif with markup stands for at least one object at natural size.
  d.count = integer_or(o, "count", 1);
  d.preset = string_or(o, "preset");
  d.spacing = number_or(o, "spacing", 0);
  d.scale = number_or(o, "scale", 1);
  d.angle = number_or(o, "angle", 0);
  return d;
}

}  // namespace brenlow

/*
 * Turns a user pattern into its stored JSON and its SVG text, and reads the JSON back. Reading is
 * all or nothing: one missing key, wrong type or malformed row rejects the whole pattern, so
 * callers get a complete value or none. The SVG keeps the markup in document coordinates and lets
 * the viewBox shift and scale the box into the requested pixels.
 */
#include "Brenlow/models/patterns/WexoUserPattern.h"

#include "platform/numbers.h"

namespace brenlow {

namespace {

// Shortest round trip, whole numbers with ".0".
std::string boxNumber(double value) {
  std::string text = platform::format_shortest(value);
  // 12 becomes "12.0", while "0.5" and "1e+20" stay as they are. The n in the set also keeps a
  // suffix off "inf" and "nan".
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

nlohmann::json rowsToJSON(const WexoPatternRows& rows) {
  nlohmann::json out = nlohmann::json::array();
  for (const WexoPatternRow& row : rows) {
    nlohmann::json item = nlohmann::json::array({row.element});
    for (const auto& [name, value] : row.attributes) {
      item.push_back(name);
      item.push_back(value);
    }
    out.push_back(std::move(item));
  }
  return out;
}

std::optional<WexoPatternRows> rowsFromJSON(const nlohmann::json& json) {
  if (!json.is_array()) return std::nullopt;
  WexoPatternRows rows;
  for (const nlohmann::json& item : json) {
    // The element name plus whole pairs gives an odd length: ["rect", "x", "1"] passes, ["rect",
    // "x"] does not. One bad row drops the list, but an empty outer array is a valid empty list.
    if (!item.is_array() || item.empty() || item.size() % 2 == 0) return std::nullopt;
    for (const nlohmann::json& text : item)
      if (!text.is_string()) return std::nullopt;
    WexoPatternRow row{item[0].get<std::string>(), {}};
    for (std::size_t i = 1; i + 1 < item.size(); i += 2)
      row.attributes.emplace_back(item[i].get<std::string>(), item[i + 1].get<std::string>());
    rows.push_back(std::move(row));
  }
  return rows;
}

nlohmann::json WexoUserPattern::toJSON() const {
  return {{"id", id}, {"name", name}, {"markup", markup}, {"defs", defs},         {"x", x},
          {"y", y},   {"w", w},       {"h", h},           {"children", rowsToJSON(children)}, {"imageHref", imageHref}};
}

std::optional<WexoUserPattern> WexoUserPattern::fromJSON(const nlohmann::json& json) {
  if (!json.is_object()) return std::nullopt;
  // Types are checked before any get, which would throw on a mismatch. Ranges are not checked: a
  // zero `w` loads, and usable() judges it later.
  for (const char* key : {"id", "name", "markup", "defs", "imageHref"})
    if (!json.contains(key) || !json[key].is_string()) return std::nullopt;
  for (const char* key : {"x", "y", "w", "h"})
    if (!json.contains(key) || !json[key].is_number()) return std::nullopt;
  if (!json.contains("children")) return std::nullopt;
  std::optional<WexoPatternRows> rows = rowsFromJSON(json["children"]);
  if (!rows) return std::nullopt;
  WexoUserPattern p;
  p.id = json["id"].get<std::string>();
  p.name = json["name"].get<std::string>();
  p.markup = json["markup"].get<std::string>();
  p.defs = json["defs"].get<std::string>();
  p.imageHref = json["imageHref"].get<std::string>();
  p.x = json["x"].get<double>();
  p.y = json["y"].get<double>();
  p.w = json["w"].get<double>();
  p.h = json["h"].get<double>();
  p.children = std::move(*rows);
  return p;
}

std::string WexoUserPattern::svgText(const std::string& width, const std::string& height, const char* aspect) const {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"" +
      boxNumber(x) + " " + boxNumber(y) + " " + boxNumber(w) + " " + boxNumber(h) + "\" width=\"" + width +
      "\" height=\"" + height + "\" preserveAspectRatio=\"" + aspect + "\">";
  if (!defs.empty()) svg += "<defs>" + defs + "</defs>";
  return svg + markup + "</svg>";
}

}  // namespace brenlow

/*
 * Converts a shape library to and from JSON text; malformed text, a missing "data" or a value of
 * the wrong type throws inside the JSON library, and decode() turns that into an empty result.
 */
#include "Brenlow/models/palettes/SVGShapeContent.h"

#include <nlohmann/json.hpp>

namespace brenlow {

std::optional<SVGShapeContent> SVGShapeContent::decode(std::string_view json_text, std::string* error) {
  try {
    const nlohmann::json root = nlohmann::json::parse(json_text);
    SVGShapeContent content;
    content.data = root.at("data").get<std::map<std::string, std::string>>();
    return content;
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::string SVGShapeContent::encode() const { return nlohmann::json{{"data", data}}.dump(); }

}  // namespace brenlow

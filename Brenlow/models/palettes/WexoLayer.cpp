/*
 * Reads the engine's layer list from JSON and collects the ids a layer row stands for.
 * list_from_json checks the list and passes each element to from_dict, which keeps a field's
 * default when its key is missing or holds another type.
 */
#include "Brenlow/models/palettes/WexoLayer.h"

namespace brenlow {

WexoLayer WexoLayer::from_dict(const nlohmann::json& dict) {
  WexoLayer layer;
  if (!dict.is_object()) return layer;
  auto text = [&dict](const char* key, std::string* out) {
    if (auto it = dict.find(key); it != dict.end() && it->is_string()) *out = it->get<std::string>();
  };
  auto flag = [&dict](const char* key, bool* out) {
    if (auto it = dict.find(key); it != dict.end() && it->is_boolean()) *out = it->get<bool>();
  };
  text("name", &layer.name);
  flag("visible", &layer.visible);
  flag("current", &layer.current);
  text("color", &layer.color);
  flag("locked", &layer.locked);
  return layer;
}

std::vector<WexoLayer> WexoLayer::list_from_json(std::string_view text) {
  // With exceptions turned off, unreadable text gives a discarded value, which the next line
  // tests, instead of a throw.
  const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
  if (list.is_discarded() || !list.is_array()) return {};
  std::vector<WexoLayer> out;
  for (const nlohmann::json& element : list) {
    // One element that is not an object also drops the layers read before it, so a caller never
    // gets part of a list.
    if (!element.is_object()) return {};
    out.push_back(from_dict(element));
  }
  return out;
}

}  // namespace brenlow

namespace brenlow {

namespace {

void gather_ids(const WexoLayerObject& row, std::vector<std::string>* out) {
  out->push_back(row.id);
  if (row.pair_id) out->push_back(*row.pair_id);
  for (const WexoLayerObject& child : row.children) gather_ids(child, out);
}

}  // namespace

std::vector<std::string> WexoLayerObject::allIds() const {
  std::vector<std::string> ids;
  gather_ids(*this, &ids);
  return ids;
}

}  // namespace brenlow

/*
 * Decodes the paint-box text into the fill, stroke and canvas boxes, failing as a whole on the
 * first value it cannot accept. `decode` calls `read_box` for each box present, which in turn
 * calls the map and paint readers, and false travels straight back up. Readers return true for
 * null and leave the target as none, so null and a missing key end the same.
 */
#include "Brenlow/models/selection/WexoPaintBoxModel.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace brenlow {

namespace {

using json = nlohmann::json;

// Every reader answers false when the value cannot be decoded; the whole
// record then fails, as a strict decoder does.

bool read_text_map(const json& value, std::optional<std::map<std::string, std::string>>* out) {
  if (value.is_null()) return true;
  if (!value.is_object()) return false;
  // Filled locally and moved out at the end, so a bad entry halfway leaves the target untouched.
  std::map<std::string, std::string> map;
  for (const auto& [key, item] : value.items()) {
    if (!item.is_string()) return false;
    map.emplace(key, item.get<std::string>());
  }
  *out = std::move(map);
  return true;
}

bool read_text(const json& value, std::optional<std::string>* out) {
  if (value.is_null()) return true;
  if (!value.is_string()) return false;
  *out = value.get<std::string>();
  return true;
}

bool read_integer(const json& value, std::optional<long long>* out) {
  if (value.is_null()) return true;
  if (value.is_number_integer()) {
    // An unsigned value above the signed maximum would change in the conversion, so it fails
    // instead.
    if (value.is_number_unsigned() && value.get<unsigned long long>() > std::numeric_limits<long long>::max()) return false;
    *out = value.get<long long>();
    return true;
  }
  if (!value.is_number_float()) return false;
  const double d = value.get<double>();
  // An integral float is accepted: 255.0 gives 255, while 127.5 fails the whole record. The bound
  // keeps the cast below 2^63.
  if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 9.2e18) return false;
  *out = static_cast<long long>(d);
  return true;
}

const json* member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool read_paint(const json& value, std::optional<SVGSinglePaintBoxModel>* out) {
  if (value.is_null()) return true;
  if (!value.is_object()) return false;
  SVGSinglePaintBoxModel paint;
  // A missing key skips the reader and leaves the field as none; only a present value can fail.
  if (const json* v = member(value, "alpha"); v && !read_integer(*v, &paint.alpha)) return false;
  if (const json* v = member(value, "type"); v && !read_text(*v, &paint.type)) return false;
  if (const json* v = member(value, "solidColor"); v && !read_text(*v, &paint.solidColor)) return false;
  *out = std::move(paint);
  return true;
}

bool read_box(const json& value, std::optional<SVGSinglePaintBoxInfoModel>* out) {
  if (value.is_null()) return true;
  if (!value.is_object()) return false;
  SVGSinglePaintBoxInfoModel box;
  const json* type = member(value, "type");
  // The one required key of a box. Null does not pass here, unlike in the optional fields.
  if (!type || !type->is_string()) return false;
  box.type = type->get<std::string>();
  if (const json* v = member(value, "rect"); v && !read_text_map(*v, &box.rect)) return false;
  if (const json* v = member(value, "defs"); v && !read_text_map(*v, &box.defs)) return false;
  if (const json* v = member(value, "grad"); v && !read_text_map(*v, &box.grad)) return false;
  if (const json* v = member(value, "paint"); v && !read_paint(*v, &box.paint)) return false;
  *out = std::move(box);
  return true;
}

}  // namespace

std::optional<WexoPaintBoxModel> WexoPaintBoxModel::decode(std::string_view json_text) {
  json root = json::parse(json_text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  WexoPaintBoxModel model;
  // With no boxes at all, as in {}, the result is a model with three empty boxes, not none.
  if (const json* v = member(root, "fill"); v && !read_box(*v, &model.fill)) return std::nullopt;
  if (const json* v = member(root, "stroke"); v && !read_box(*v, &model.stroke)) return std::nullopt;
  if (const json* v = member(root, "canvas"); v && !read_box(*v, &model.canvas)) return std::nullopt;
  return model;
}

}  // namespace brenlow

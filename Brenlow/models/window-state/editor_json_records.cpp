/*
 * Converts the editor's records between JSON text and structs. Reading a record needs an object at
 * the root and checks each field through helpers that return false on a wrong type, which
 * from_json turns into no record. Menu dictionaries are read more leniently: a mistyped item field
 * keeps its default, while a missing menu array or an entry that is no object refuses the whole
 * menu. Writing builds ordered objects, so their keys appear in the order of the assignments, and
 * leaves out optional fields that are not set.
 */
#include "Brenlow/models/window-state/editor_json_records.h"

#include <cmath>
#include <limits>

namespace brenlow {

namespace {

using ordered = nlohmann::ordered_json;
using json = nlohmann::json;

std::string pretty(const ordered& value) { return value.dump(2); }

// The false argument turns off parse exceptions; malformed text comes back as a discarded value
// and is refused like a root that is no object.
std::optional<json> object_of(std::string_view text) {
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  return root;
}

// The pointer refers into the object, so it must not outlive it.
const json* member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Accepts whole numbers in either JSON form: 3 and 3.0 both give 3, while 3.5 is refused.
bool integer_value(const json& value, long long* out) {
  if (value.is_number_integer()) {
    // Unsigned values count as integers too, and one above the signed maximum would not fit in the
    // result.
    if (value.is_number_unsigned() && value.get<unsigned long long>() > std::numeric_limits<long long>::max()) {
      return false;
    }
    *out = value.get<long long>();
    return true;
  }
  if (!value.is_number_float()) return false;
  const double d = value.get<double>();
  // The bound lies just below 2^63, about 9.223e18, so the cast below cannot overflow.
  if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 9.2e18) return false;
  *out = static_cast<long long>(d);
  return true;
}

bool required_text(const json& object, const char* key, std::string* out) {
  const json* v = member(object, key);
  if (!v || !v->is_string()) return false;
  *out = v->get<std::string>();
  return true;
}

bool required_integer(const json& object, const char* key, long long* out) {
  const json* v = member(object, key);
  return v && integer_value(*v, out);
}

// A missing key and an explicit null both succeed as absent; only a value of another type fails.
bool optional_text(const json& object, const char* key, std::optional<std::string>* out) {
  *out = std::nullopt;
  const json* v = member(object, key);
  if (!v || v->is_null()) return true;
  if (!v->is_string()) return false;
  *out = v->get<std::string>();
  return true;
}

bool optional_integer(const json& object, const char* key, std::optional<long long>* out) {
  *out = std::nullopt;
  const json* v = member(object, key);
  if (!v || v->is_null()) return true;
  long long n = 0;
  if (!integer_value(*v, &n)) return false;
  *out = n;
  return true;
}

// The chain stops at the first bad field and can leave the record partly filled, so callers
// discard it on false.
bool read_pick(const json& object, WexoColorPickModel* out) {
  return optional_text(object, "solidColor", &out->solidColor) && optional_text(object, "type", &out->type) &&
         optional_integer(object, "alpha", &out->alpha);
}

ordered pick_json(const WexoColorPickModel& record) {
  // Starting from an object rather than a default value makes a record without fields print as {}
  // and not as null.
  ordered out = ordered::object();
  if (record.solidColor) out["solidColor"] = *record.solidColor;
  if (record.type) out["type"] = *record.type;
  if (record.alpha) out["alpha"] = *record.alpha;
  return out;
}

ordered text_map_json(const std::map<std::string, std::string>& map) {
  ordered out = ordered::object();
  for (const auto& [key, value] : map) out[key] = value;
  return out;
}

ordered box_json(const SVGSinglePaintBoxInfoModel& box) {
  ordered out = ordered::object();
  if (box.rect) out["rect"] = text_map_json(*box.rect);
  if (box.defs) out["defs"] = text_map_json(*box.defs);
  if (box.grad) out["grad"] = text_map_json(*box.grad);
  // The nested paint is written alpha first, the reverse of the order in pick_json, so the two are
  // not interchangeable where the text must match.
  if (box.paint) {
    ordered paint = ordered::object();
    if (box.paint->alpha) paint["alpha"] = *box.paint->alpha;
    if (box.paint->type) paint["type"] = *box.paint->type;
    if (box.paint->solidColor) paint["solidColor"] = *box.paint->solidColor;
    out["paint"] = paint;
  }
  // The type is not optional and is written even when no other part is present.
  out["type"] = box.type;
  return out;
}

ordered item_json(const WexoSingleMenuModel& item) {
  ordered out = ordered::object();
  out["text"] = item.text;
  out["id"] = item.id;
  out["disabled"] = item.disabled;
  return out;
}

}  // namespace

std::optional<SVGSinglePaintBoxAssignModel> SVGSinglePaintBoxAssignModel::from_json(std::string_view text) {
  std::optional<json> root = object_of(text);
  SVGSinglePaintBoxAssignModel record;
  // The test of root comes first, so it is not dereferenced when parsing failed.
  if (!root || !required_text(*root, "type", &record.type) || !required_text(*root, "newColor", &record.newColor)) {
    return std::nullopt;
  }
  return record;
}

std::optional<WexoUndoRedoModel> WexoUndoRedoModel::from_json(std::string_view text) {
  std::optional<json> root = object_of(text);
  WexoUndoRedoModel record;
  if (!root || !required_integer(*root, "redo", &record.redo) || !required_integer(*root, "undo", &record.undo)) {
    return std::nullopt;
  }
  return record;
}

std::optional<WexoColorPickModel> WexoColorPickModel::from_json(std::string_view text) {
  std::optional<json> root = object_of(text);
  WexoColorPickModel record;
  if (!root || !read_pick(*root, &record)) return std::nullopt;
  return record;
}

std::optional<WexoColorPickContainerModel> WexoColorPickContainerModel::from_json(std::string_view text) {
  std::optional<json> root = object_of(text);
  WexoColorPickContainerModel record;
  if (!root || !optional_text(*root, "newColor", &record.newColor) || !optional_text(*root, "type", &record.type)) {
    return std::nullopt;
  }
  record.paint = std::nullopt;
  // An absent or null paint leaves the field empty, but one that is present must be an object with
  // valid fields or the whole record is refused.
  if (const json* paint = member(*root, "paint"); paint && !paint->is_null()) {
    WexoColorPickModel pick;
    if (!paint->is_object() || !read_pick(*paint, &pick)) return std::nullopt;
    record.paint = pick;
  }
  return record;
}

// Has no failure result: anything that is no object gives a default item, and a mistyped field is
// skipped on its own.
WexoSingleMenuModel WexoSingleMenuModel::from_dictionary(const json& dictionary) {
  WexoSingleMenuModel item;
  if (!dictionary.is_object()) return item;
  if (const json* v = member(dictionary, "text"); v && v->is_string()) item.text = v->get<std::string>();
  if (const json* v = member(dictionary, "id"); v && v->is_string()) item.id = v->get<std::string>();
  if (const json* v = member(dictionary, "disabled"); v && v->is_number_integer()) item.disabled = v->get<long long>();
  return item;
}

// Each marker cuts the title from its first occurrence to the end. "Undo Ctrl+Z" loses "+Z" and
// then "Ctrl", leaving "Undo " with its trailing space.
std::string WexoSingleMenuModel::display_title() const {
  std::string title = text;
  for (const char* marker : {"\u2318", "\u232B", "+", "Ctrl"}) {
    std::size_t at = title.find(marker);
    if (at != std::string::npos) title.erase(at);
  }
  return title;
}

std::optional<WexoMenuModel> wexo_menu_model_from_dictionary(const json& dictionary) {
  if (!dictionary.is_object() || dictionary.empty()) return std::nullopt;
  WexoMenuModel model;
  const json* wireframe = member(dictionary, "wireframe");
  // Only a JSON integer counts; true or 1.0 is read as 0, as is a missing key.
  model.wireframe = wireframe && wireframe->is_number_integer() ? wireframe->get<long long>() : 0;
  const json* rulers = member(dictionary, "rulers");
  model.rulers = rulers && rulers->is_number_integer() ? rulers->get<long long>() : 0;
  const json* menu = member(dictionary, "menu");
  if (!menu || !menu->is_array()) return std::nullopt;
  // Checked in a pass of its own, so one bad entry refuses the menu before any item is converted.
  for (const json& entry : *menu) {
    if (!entry.is_object()) return std::nullopt;
  }
  for (const json& entry : *menu) {
    WexoSingleMenuModel item = WexoSingleMenuModel::from_dictionary(entry);
    // The stored entry is rebuilt from the three fields, so other keys of the incoming entry are
    // dropped.
    json stored{{"text", item.text}, {"id", item.id}, {"disabled", item.disabled}};
    model.menu_items.push_back(stored);
    // When two items share an id, the array keeps both and the dictionary the later one.
    model.menu_items_dict[item.id] = stored;
  }
  return model;
}

std::vector<WexoSingleMenuModel> wexo_menu_items(const WexoMenuModel& model) {
  std::vector<WexoSingleMenuModel> items;
  if (!model.menu_items.is_array()) return items;
  // An entry that is no object becomes a default item and is not skipped, so positions match the
  // stored array.
  for (const json& entry : model.menu_items) items.push_back(WexoSingleMenuModel::from_dictionary(entry));
  return items;
}

std::string json_string(const WexoPaintBoxModel& record) {
  ordered out = ordered::object();
  if (record.fill) out["fill"] = box_json(*record.fill);
  if (record.stroke) out["stroke"] = box_json(*record.stroke);
  if (record.canvas) out["canvas"] = box_json(*record.canvas);
  return pretty(out);
}

std::string json_string(const SVGSinglePaintBoxAssignModel& record) {
  ordered out = ordered::object();
  out["type"] = record.type;
  out["newColor"] = record.newColor;
  return pretty(out);
}

std::string json_string(const WexoUndoRedoModel& record) {
  ordered out = ordered::object();
  out["redo"] = record.redo;
  out["undo"] = record.undo;
  return pretty(out);
}

std::string json_string(const WexoColorPickModel& record) { return pretty(pick_json(record)); }

std::string json_string(const WexoColorPickContainerModel& record) {
  ordered out = ordered::object();
  if (record.newColor) out["newColor"] = *record.newColor;
  // A present paint without fields is written as {}, which from_json reads back as a present paint
  // and not as none.
  if (record.paint) out["paint"] = pick_json(*record.paint);
  if (record.type) out["type"] = *record.type;
  return pretty(out);
}

std::string json_string(const WexoSingleMenuModel& record) { return pretty(item_json(record)); }

std::string json_string(const WexoMenuModel& record) {
  ordered out = ordered::object();
  ordered items = ordered::array();
  ordered dict = ordered::object();
  // Entries pass through the item struct on their way out, which fixes their keys and order to
  // text, id and disabled whatever the stored JSON holds.
  for (const WexoSingleMenuModel& item : wexo_menu_items(record)) items.push_back(item_json(item));
  for (const auto& [id, entry] : record.menu_items_dict) dict[id] = item_json(WexoSingleMenuModel::from_dictionary(entry));
  out["menu_items"] = items;
  out["menu_items_dict"] = dict;
  out["wireframe"] = record.wireframe;
  out["rulers"] = record.rulers;
  return pretty(out);
}

}  // namespace brenlow

/*
 * Keeps the raster brush presets: built-ins fetched from the brush service, and the user's customs
 * with their groups, which live in the user defaults. The constructor restores the saved state;
 * loadBuiltIns must run later to fetch the built-ins and then settle the restored selection
 * against the tool options. Applying a preset selects it and copies its settings into the tool
 * options, while slider moves travel the other way, into the options and from there into the
 * selected custom. Edits call will_change before touching state, write the affected lists back,
 * and raise tick through bump().
 */
#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/base64.h"
#include "platform/user_defaults.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

constexpr std::chrono::milliseconds kStatusLife{6000};

// Cuts blanks at both ends and keeps inner ones: "  My  set " gives "My  set". Text of blanks
// alone gives an empty string, which the group methods treat as no name.
std::string trimmed(const std::string& text) {
  const char* blanks = " \t\n\r\v\f";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::int64_t clamped(std::int64_t value, std::int64_t low, std::int64_t high) { return std::clamp(value, low, high); }

// A JSON number with no fraction, within 64 bits.
std::optional<std::int64_t> whole_number(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_number_float()) return std::nullopt;
  const double d = value.get<double>();
  // The bound lies below 2^63, about 9.22e18, so the cast cannot overflow. 25.0 reads as 25, while
  // 25.5 is refused.
  if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e18) return std::nullopt;
  return static_cast<std::int64_t>(d);
}


// A stored value that is not an array gives an empty list, and entries that are not text are
// skipped, so damaged defaults do not stop the load.
std::vector<std::string> string_list(const nlohmann::json& value) {
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  for (const nlohmann::json& item : value)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

// An empty group name counts as no group.
bool has_group(const WexoDivuzBrush& preset) { return preset.group && !preset.group->empty(); }

}  // namespace

namespace {

// Sides 1…999 and the one text length that rows × cols bytes encode to.
bool tip_text_fits(const WexoDivuzBrush& brush) {
  if (brush.tipRows < 1 || brush.tipCols < 1 || brush.tipRows > kMaxBrushTipSide || brush.tipCols > kMaxBrushTipSide)
    return false;
  // Base64 writes four characters for every started group of three bytes. A 13 × 13 tip has 169
  // bytes, so 57 groups and 228 characters.
  const std::int64_t count = brush.tipRows * brush.tipCols;
  return static_cast<std::int64_t>(brush.tipBase64.size()) == 4 * ((count + 2) / 3);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> WexoDivuzBrush::tipBytes() const {
  if (!tip_text_fits(*this)) return std::nullopt;
  const std::int64_t count = tipRows * tipCols;
  std::string decoded;
  // The text length alone does not settle the byte count: 169, 170 and 171 bytes all encode to 228
  // characters. The decoded size is therefore compared as well.
  if (!platform::base64_decode_strict(tipBase64, &decoded) || static_cast<std::int64_t>(decoded.size()) != count)
    return std::nullopt;
  return std::vector<std::uint8_t>(decoded.begin(), decoded.end());
}

// Reads one stored preset and refuses it as a whole if any of the nine required fields is missing
// or of the wrong type. Only "group" is optional.
std::optional<WexoDivuzBrush> brush_from_json(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  WexoDivuzBrush brush;
  const auto text = [&](const char* key, std::string& into) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return false;
    into = it->get<std::string>();
    return true;
  };
  const auto number = [&](const char* key, std::int64_t& into) {
    const auto it = object.find(key);
    if (it == object.end()) return false;
    const std::optional<std::int64_t> value = whole_number(*it);
    if (!value) return false;
    into = *value;
    return true;
  };
  if (!text("id", brush.id) || !text("name", brush.name) || !number("shapeId", brush.shapeId) ||
      !number("diameter", brush.diameter) || !number("hardness", brush.hardness) ||
      !number("spacing", brush.spacing) || !number("tipRows", brush.tipRows) || !number("tipCols", brush.tipCols) ||
      !text("tipBase64", brush.tipBase64))
    return std::nullopt;
  // A missing or null group means none, but a group of another type makes the whole entry
  // unreadable.
  if (const auto group = object.find("group"); group != object.end() && !group->is_null()) {
    if (!group->is_string()) return std::nullopt;
    brush.group = group->get<std::string>();
  }
  // A tip that is there must be whole; an empty one is a preset without.
  const bool no_tip = brush.tipRows == 0 && brush.tipCols == 0 && brush.tipBase64.empty();
  if (!no_tip && !brush.tipBytes()) return std::nullopt;
  return brush;
}

// The keys must match those brush_from_json reads; a renamed one would make saved presets
// unreadable at the next start. An unset group is left out rather than written as null.
nlohmann::json brush_to_json(const WexoDivuzBrush& brush) {
  nlohmann::json object{{"id", brush.id},
                        {"name", brush.name},
                        {"shapeId", brush.shapeId},
                        {"diameter", brush.diameter},
                        {"hardness", brush.hardness},
                        {"spacing", brush.spacing},
                        {"tipRows", brush.tipRows},
                        {"tipCols", brush.tipCols},
                        {"tipBase64", brush.tipBase64}};
  if (brush.group) object["group"] = *brush.group;
  return object;
}

WexoDivuzBrushesStore& WexoDivuzBrushesStore::shared() {
  static WexoDivuzBrushesStore* store = new WexoDivuzBrushesStore(platform::UserDefaults::shared());
  return *store;
}

// The shared options tell the shared store of hand edits; the store sits
// above the options, so they are made here.
WexoToolOptionsModel& WexoToolOptionsModel::shared() {
  static WexoToolOptionsModel* model =
      new WexoToolOptionsModel(platform::UserDefaults::shared(), &WexoDivuzBrushesStore::shared());
  return *model;
}

WexoDivuzBrushesStore::WexoDivuzBrushesStore(platform::UserDefaults& defaults, WexoToolOptionsModel* options)
    : defaults_(defaults), options_(options) {
  // The id is restored as it stands. It may name a built-in, and those are not loaded yet, so it
  // is checked only in reconcileSelection.
  selectedId = defaults_.get_string(kBrushesSelectedKey, "");
  readCustoms();
  declaredGroups = string_list(defaults_.get_json(kBrushesGroupsKey));
  for (const std::string& name : string_list(defaults_.get_json(kBrushesCollapsedKey))) collapsedGroups.insert(name);
  bool added = false;
  // Customs may name a group that the stored list lacks. Such groups are appended in preset order,
  // which is why readCustoms must run first, and the list is written back only if one was added.
  for (const WexoDivuzBrush& preset : customs) {
    if (!has_group(preset) || std::count(declaredGroups.begin(), declaredGroups.end(), *preset.group)) continue;
    declaredGroups.push_back(*preset.group);
    added = true;
  }
  if (added) saveGroups();
}

WexoToolOptionsModel& WexoDivuzBrushesStore::options() const {
  // Looked up at each call when the store has no model of its own. The constructor must not call
  // this: making the shared options asks for the shared store, which would still be under
  // construction.
  return options_ ? *options_ : WexoToolOptionsModel::shared();
}

void WexoDivuzBrushesStore::readCustoms() {
  if (!defaults_.contains(kBrushesCustomKey)) return;
  const nlohmann::json stored = defaults_.get_json(kBrushesCustomKey);
  // A value that is not an array cannot be read entry by entry, so it is put aside whole and the
  // customs start empty.
  if (!stored.is_array()) {
    setAside({stored});
    return;
  }
  // Entry by entry: one that does not read is set aside, the rest load.
  std::vector<nlohmann::json> unread;
  for (const nlohmann::json& entry : stored) {
    if (std::optional<WexoDivuzBrush> preset = brush_from_json(entry))
      customs.push_back(std::move(*preset));
    else
      unread.push_back(entry);
  }
  // The next saveCustoms writes only the presets that loaded, so unread entries last only because
  // they are moved to their own key here.
  if (!unread.empty()) setAside(unread);
}

void WexoDivuzBrushesStore::setAside(const std::vector<nlohmann::json>& unread) {
  nlohmann::json kept = defaults_.get_json(kBrushesUnreadableKey);
  if (!kept.is_array()) kept = nlohmann::json::array();
  bool added = false;
  for (const nlohmann::json& entry : unread) {
    // Until the customs are saved again, each start meets the same unreadable entries; the
    // comparison keeps them from piling up.
    if (std::find(kept.begin(), kept.end(), entry) != kept.end()) continue;
    kept.push_back(entry);
    added = true;
  }
  if (added) defaults_.set(kBrushesUnreadableKey, std::move(kept));
}

void WexoDivuzBrushesStore::bump() {
  will_change();
  ++tick;
}

// Sets and stores the id alone, leaving the tool options as they are; applyRasterBrushPreset does
// both. An empty id means no preset is selected.
void WexoDivuzBrushesStore::select(const std::string& id) {
  will_change();
  selectedId = id;
  defaults_.set(kBrushesSelectedKey, id);
}

// Searches built-ins before customs. The pointer goes into one of those vectors and ends with the
// next insertion, erase or reload there.
const WexoDivuzBrush* WexoDivuzBrushesStore::find(const std::string& id) const {
  for (const auto* list : {&builtIns, &customs})
    for (const WexoDivuzBrush& preset : *list)
      if (preset.id == id) return &preset;
  return nullptr;
}

// Looks through the customs only, so code that edits through this pointer cannot reach a built-in.
WexoDivuzBrush* WexoDivuzBrushesStore::findCustom(const std::string& id) {
  for (WexoDivuzBrush& preset : customs)
    if (preset.id == id) return &preset;
  return nullptr;
}

std::vector<WexoDivuzBrush> WexoDivuzBrushesStore::allBrushes() const {
  std::vector<WexoDivuzBrush> all = builtIns;
  all.insert(all.end(), customs.begin(), customs.end());
  return all;
}

// Declared groups keep their order; groups named only by a preset follow in the order of the
// customs.
std::vector<std::string> WexoDivuzBrushesStore::groups() const {
  std::vector<std::string> out = declaredGroups;
  for (const WexoDivuzBrush& preset : customs)
    if (has_group(preset) && std::find(out.begin(), out.end(), *preset.group) == out.end()) out.push_back(*preset.group);
  return out;
}

std::vector<WexoDivuzBrush> WexoDivuzBrushesStore::ungroupedCustoms() const {
  std::vector<WexoDivuzBrush> out;
  for (const WexoDivuzBrush& preset : customs)
    if (!has_group(preset)) out.push_back(preset);
  return out;
}

std::vector<WexoDivuzBrush> WexoDivuzBrushesStore::customs_in_group(const std::string& name) const {
  std::vector<WexoDivuzBrush> out;
  for (const WexoDivuzBrush& preset : customs)
    if (preset.group && *preset.group == name) out.push_back(preset);
  return out;
}

std::set<std::string> WexoDivuzBrushesStore::brushIds(const std::string& group) const {
  std::set<std::string> out;
  for (const WexoDivuzBrush& preset : customs_in_group(group)) out.insert(preset.id);
  return out;
}

std::optional<WexoDivuzBrush> WexoDivuzBrushesStore::selectedBrush() const {
  const WexoDivuzBrush* found = find(selectedId);
  return found ? std::optional<WexoDivuzBrush>(*found) : std::nullopt;
}

std::string WexoDivuzBrushesStore::nextGroupName() const {
  const std::vector<std::string> taken = groups();
  // Starts one past the number of groups and skips names in use. With "Group 1" and "Group 3" it
  // tries "Group 3", finds it taken and returns "Group 4".
  for (std::size_t n = taken.size() + 1;; ++n) {
    std::string name = "Group " + std::to_string(n);
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
  }
}

std::string WexoDivuzBrushesStore::nextCustomName() const {
  const std::vector<WexoDivuzBrush> all = allBrushes();
  // Counts from the number of customs, but compares with the names of the built-ins too.
  for (std::size_t n = customs.size() + 1;; ++n) {
    std::string name = "Custom " + std::to_string(n);
    if (std::none_of(all.begin(), all.end(), [&](const WexoDivuzBrush& b) { return b.name == name; })) return name;
  }
}

// Returns the trimmed name even when the group already exists, so the caller can go on with it. A
// blank name gives none.
std::optional<std::string> WexoDivuzBrushesStore::createGroup(const std::string& name) {
  std::string group = trimmed(name);
  if (group.empty()) return std::nullopt;
  if (std::find(declaredGroups.begin(), declaredGroups.end(), group) == declaredGroups.end()) {
    will_change();
    declaredGroups.push_back(group);
    saveGroups();
    bump();
  }
  return group;
}

void WexoDivuzBrushesStore::toggleCollapsed(const std::string& name) {
  will_change();
  // erase() returns 0 when the name was not there, and only then is it inserted, so one call flips
  // the state.
  if (!collapsedGroups.erase(name)) collapsedGroups.insert(name);
  saveGroups();
  bump();
}

void WexoDivuzBrushesStore::expandGroup(const std::string& name) {
  // Returns early for an open group, so nothing is announced or written without a change.
  if (!collapsedGroups.count(name)) return;
  will_change();
  collapsedGroups.erase(name);
  saveGroups();
  bump();
}

// No group, or a blank one, ungroups the presets. Ids of built-ins have no effect, since only
// customs are scanned, and a target not yet declared is added to the list.
void WexoDivuzBrushesStore::moveBrushes(const std::set<std::string>& ids, const std::optional<std::string>& group) {
  if (ids.empty()) return;
  const std::string target = group ? trimmed(*group) : std::string();
  will_change();
  for (WexoDivuzBrush& preset : customs)
    if (ids.count(preset.id)) preset.group = target.empty() ? std::nullopt : std::optional<std::string>(target);
  if (!target.empty() && std::find(declaredGroups.begin(), declaredGroups.end(), target) == declaredGroups.end())
    declaredGroups.push_back(target);
  saveCustoms();
  saveGroups();
  bump();
}

// Renaming onto an existing group merges the two. With A and B declared, renaming A to B moves A's
// presets and drops A from the list; a new name instead takes A's place in the order.
void WexoDivuzBrushesStore::renameGroup(const std::string& from, const std::string& to) {
  const std::string name = trimmed(to);
  if (name.empty() || name == from) return;
  will_change();
  for (WexoDivuzBrush& preset : customs)
    if (preset.group && *preset.group == from) preset.group = name;
  const bool declared = std::find(declaredGroups.begin(), declaredGroups.end(), name) != declaredGroups.end();
  const auto old = std::find(declaredGroups.begin(), declaredGroups.end(), from);
  if (old != declaredGroups.end()) {
    if (declared)
      declaredGroups.erase(old);
    else
      *old = name;
  } else if (!declared) {
    declaredGroups.push_back(name);
  }
  // The collapsed state follows the name. After a merge the group is collapsed if either of the
  // two was.
  if (collapsedGroups.erase(from)) collapsedGroups.insert(name);
  saveCustoms();
  saveGroups();
  bump();
}

// The presets of the group become ungrouped customs and keep their thumbnails and selection.
void WexoDivuzBrushesStore::deleteGroupKeepingBrushes(const std::string& name) {
  will_change();
  for (WexoDivuzBrush& preset : customs)
    if (preset.group && *preset.group == name) preset.group.reset();
  std::erase(declaredGroups, name);
  collapsedGroups.erase(name);
  saveCustoms();
  saveGroups();
  bump();
}

void WexoDivuzBrushesStore::deleteGroupAndBrushes(const std::string& name) {
  // Gathered before the erase, because the presets that could tell which thumbnails and selection
  // belonged to the group are gone afterwards.
  const std::set<std::string> ids = brushIds(name);
  will_change();
  std::erase_if(customs, [&](const WexoDivuzBrush& preset) { return ids.count(preset.id) != 0; });
  for (const std::string& id : ids) thumbs.erase(id);
  std::erase(declaredGroups, name);
  collapsedGroups.erase(name);
  saveCustoms();
  saveGroups();
  // A deleted preset must not stay selected. The fallback is applied last, when the lists are
  // already in their final state.
  if (ids.count(selectedId)) applyFallback();
  bump();
}

// Takes in finished presets, giving each a fresh id and a free name, and returns how many there
// were. Ids that came with them are not kept.
std::size_t WexoDivuzBrushesStore::addImportedBrushes(std::vector<WexoDivuzBrush> presets,
                                                      const std::optional<std::string>& group) {
  if (presets.empty()) return 0;
  std::set<std::string> taken;
  for (const auto* list : {&builtIns, &customs})
    for (const WexoDivuzBrush& preset : *list) taken.insert(preset.name);
  const bool given = group && !group->empty();
  will_change();
  customs.reserve(customs.size() + presets.size());
  for (WexoDivuzBrush& preset : presets) {
    const std::string base = preset.name.empty() ? std::string("Brush") : preset.name;
    std::string candidate = base;
    // Names added in this run count as taken as well. With "Leaf" present, importing two presets
    // called "Leaf" gives "Leaf 2" and "Leaf 3".
    for (int n = 2; taken.count(candidate); ++n) candidate = base + " " + std::to_string(n);
    taken.insert(candidate);
    preset.id = platform::random_uuid_text();
    preset.name = std::move(candidate);
    // Without a given group, a preset keeps the one it came with.
    if (given) preset.group = group;
    // A tip is taken only whole. Its text was checked by the reader that
    // made it; its sides and its length are checked again here, which
    // costs nothing, rather than decoding every tip a second time.
    if (preset.has_tip() && !tip_text_fits(preset)) {
      preset.tipRows = preset.tipCols = 0;
      preset.tipBase64.clear();
    }
    customs.push_back(std::move(preset));
  }
  if (given) {
    if (std::find(declaredGroups.begin(), declaredGroups.end(), *group) == declaredGroups.end())
      declaredGroups.push_back(*group);
    // The receiving group is opened, so the new presets are not hidden in a collapsed one.
    collapsedGroups.erase(*group);
  }
  // One write of the user defaults for the whole import.
  platform::UserDefaults::WriteHold hold(defaults_);
  saveCustoms();
  saveGroups();
  bump();
  // The elements were moved from but the vector was not resized, so its size is still the number
  // imported.
  return presets.size();
}

// Makes a round custom from the present slider values, saves it and applies it. The values are
// clamped first, so an option of 500 gives diameter 300 and the name "Round 300".
WexoDivuzBrush WexoDivuzBrushesStore::newBrushFromSliders() {
  const WexoToolOptionsModel& opts = options();
  WexoDivuzBrush preset;
  preset.id = platform::random_uuid_text();
  preset.diameter = clamped(opts.read_int("bq.tool.brush.diameter", 13), 1, 300);
  preset.name = "Round " + std::to_string(preset.diameter);
  preset.shapeId = 0;
  preset.hardness = clamped(opts.read_int("bq.tool.brush.hardness", 100), 0, 100);
  preset.spacing = clamped(opts.read_int("bq.tool.brush.spacing", 25), 1, 999);
  will_change();
  customs.push_back(preset);
  saveCustoms();
  applyRasterBrushPreset(preset);
  return preset;
}

void WexoDivuzBrushesStore::deleteBrush(const WexoDivuzBrush& preset) {
  // Built-ins and presets that are no longer in the list cannot be deleted; the only answer is a
  // beep, if that hook is set.
  if (preset.has_shape() || !findCustom(preset.id)) {
    if (beep) beep();
    return;
  }
  will_change();
  std::erase_if(customs, [&](const WexoDivuzBrush& p) { return p.id == preset.id; });
  thumbs.erase(preset.id);
  saveCustoms();
  if (selectedId == preset.id) applyFallback();
  bump();
}

void WexoDivuzBrushesStore::applyFallback() {
  // Before the built-ins are loaded there is nothing to fall back to, and the selection stays as
  // it is.
  if (builtIns.empty()) return;
  const auto fallback = std::find_if(builtIns.begin(), builtIns.end(),
                                     [](const WexoDivuzBrush& b) { return b.id == kFallbackBrushId; });
  // Prefers the built-in with the fallback id and otherwise takes the first. A copy is passed, so
  // applying it does not depend on the list.
  applyRasterBrushPreset(fallback != builtIns.end() ? WexoDivuzBrush(*fallback) : WexoDivuzBrush(builtIns.front()));
}

void WexoDivuzBrushesStore::applyRasterBrushPreset(const WexoDivuzBrush& preset) {
  applyRasterBrushPreset(preset, options());
}

void WexoDivuzBrushesStore::applyRasterBrushPreset(const WexoDivuzBrush& preset, WexoToolOptionsModel& opts) {
  select(preset.id);
  // Raised while the setters below run, so that deselectUnlessRound does not take them for hand
  // edits and drop the preset just selected.
  applying_preset = true;
  opts.set_brushDiameter(static_cast<double>(preset.diameter));
  opts.set_brushHardness(static_cast<double>(preset.hardness));
  opts.set_brushSpacing(static_cast<double>(preset.spacing));
  // A preset without a shape writes 0, so a shape from the previous brush does not linger in the
  // options.
  opts.set_brushShapeId(preset.has_shape() ? preset.shapeId : 0);
  // A tip goes into the options only whole.
  opts.setBrushTip(preset.tipRows, preset.tipCols, preset.has_tip() ? preset.tipBytes() : std::nullopt);
  bump();
  applying_preset = false;
}

// Values that are none leave their option alone. If a custom is selected it follows the sliders;
// with a built-in selected only the options change.
void WexoDivuzBrushesStore::slidersDidChange(std::optional<double> diameter, std::optional<double> hardness,
                                             std::optional<double> spacing) {
  WexoToolOptionsModel& opts = options();
  if (diameter) opts.set_brushDiameter(*diameter);
  if (hardness) opts.set_brushHardness(*hardness);
  if (spacing) opts.set_brushSpacing(*spacing);
  if (WexoDivuzBrush* preset = findCustom(selectedId)) {
    will_change();
    // Reads back from the options rather than from the arguments, so all three fields are
    // refreshed even if one slider moved, and each is clamped to the range presets use.
    preset->diameter = clamped(opts.read_int("bq.tool.brush.diameter", 13), 1, 300);
    preset->hardness = clamped(opts.read_int("bq.tool.brush.hardness", 100), 0, 100);
    preset->spacing = clamped(opts.read_int("bq.tool.brush.spacing", 25), 1, 999);
    // The cached picture shows the old settings and must be made again.
    thumbs.erase(preset->id);
    saveCustoms();
  }
  bump();
}

// Drops a selected preset that has a shape or a tip; a plain round one stays selected. Calls made
// while a preset is being applied are ignored.
void WexoDivuzBrushesStore::deselectUnlessRound() {
  if (applying_preset) return;
  const WexoDivuzBrush* selected = find(selectedId);
  if (!selected || !(selected->has_shape() || selected->has_tip())) return;
  select("");
  bump();
}

void WexoDivuzBrushesStore::loadBuiltIns() {
  // Does its work once. A refused reply leaves the list empty, so a later call asks the service
  // again.
  if (!builtIns.empty()) return;
  const nlohmann::json reply = brushRPC("default_brushes");
  const auto list = reply.find("brushes");
  if (list == reply.end() || !list->is_array() || list->empty() ||
      !std::all_of(list->begin(), list->end(), [](const nlohmann::json& e) { return e.is_object(); }))
    return;
  std::vector<WexoDivuzBrush> loaded;
  for (const nlohmann::json& entry : *list) {
    WexoDivuzBrush preset;
    preset.shapeId = brush_request_int(entry, "shapeId", 0);
    // Built from the shape number, so shape 3 is "builtin-3" at every start and a stored selection
    // can find it again.
    preset.id = "builtin-" + std::to_string(preset.shapeId);
    const auto name = entry.find("name");
    preset.name = name != entry.end() && name->is_string() ? name->get<std::string>()
                                                            : "Brush " + std::to_string(preset.shapeId);
    preset.diameter = brush_request_int(entry, "diameter", 7);
    preset.hardness = brush_request_int(entry, "hardness", 0);
    preset.spacing = brush_request_int(entry, "spacing", 25);
    const auto data = entry.find("data");
    // The reply already carries the mask, so the thumbnail is made here and thumbnail() need not
    // ask the service for it.
    if (data != entry.end() && data->is_binary() && entry.contains("rows") && entry.contains("cols")) {
      if (std::optional<WexoTipImage> image =
              makeTipMaskImage(brush_request_int(entry, "rows", 0), brush_request_int(entry, "cols", 0), data->get_binary()))
        thumbs[preset.id] = std::move(*image);
    }
    loaded.push_back(std::move(preset));
  }
  will_change();
  builtIns = std::move(loaded);
  // Must follow the assignment, since a stored built-in id can be resolved only once the list is
  // in place.
  reconcileSelection();
}

// Settles the restored selection against the tool options. With no selection the fallback preset
// is applied if it exists; an id that matches no preset is left untouched.
void WexoDivuzBrushesStore::reconcileSelection() {
  if (selectedId.empty()) {
    if (const WexoDivuzBrush* fallback = find(kFallbackBrushId)) applyRasterBrushPreset(WexoDivuzBrush(*fallback));
    return;
  }
  const WexoDivuzBrush* found = find(selectedId);
  if (!found) return;
  const WexoDivuzBrush preset = *found;
  const WexoToolOptionsModel& opts = options();
  const std::int64_t shape = opts.read_int(kBrushShapeIdKey, 0);
  const std::optional<WexoBrushTip> tip = opts.brushTip();
  // A preset with a shape needs the same shape in the options, clamped to 0…24. One without needs
  // the options to hold none, that is a value below 1.
  const bool shape_agrees = preset.has_shape() ? clamped(shape, 0, 24) == preset.shapeId : shape < 1;
  // Tips are compared by their sides, not their bytes: a 20 × 20 preset does not agree with a 20 ×
  // 21 tip in the options. A preset without a tip agrees only if the options have none.
  const bool tip_agrees = shape_agrees && (preset.has_tip() ? tip && tip->rows == preset.tipRows &&
                                                                  tip->cols == preset.tipCols
                                                            : !tip);
  if (!tip_agrees) {
    // When shape or tip differ the options win: the preset is deselected and the brush in use is
    // left alone.
    select("");
    return;
  }
  // Here the brush is the same and only size or hardness has drifted, so the preset wins and is
  // applied again.
  if (clamped(opts.read_int("bq.tool.brush.diameter", 13), 1, 300) != preset.diameter ||
      clamped(opts.read_int("bq.tool.brush.hardness", 100), 0, 100) != preset.hardness)
    applyRasterBrushPreset(preset);
}

// A preset with a readable tip is drawn from its own bytes; otherwise the service builds a round
// mask from the settings. Only success is cached, so a failed request is repeated at the next
// call.
std::optional<WexoTipImage> WexoDivuzBrushesStore::thumbnail(const WexoDivuzBrush& preset) {
  if (const auto cached = thumbs.find(preset.id); cached != thumbs.end()) return cached->second;
  std::optional<WexoTipImage> image;
  if (std::optional<std::vector<std::uint8_t>> bytes = preset.has_tip() ? preset.tipBytes() : std::nullopt) {
    image = makeTipMaskImage(preset.tipRows, preset.tipCols, *bytes);
  } else {
    const nlohmann::json reply = brushRPC(
        "tip_mask", {{"diameter", preset.diameter}, {"hardness", preset.hardness}, {"spacing", preset.spacing}});
    const auto data = reply.find("data");
    if (data != reply.end() && data->is_binary() && reply.contains("rows") && reply.contains("cols"))
      image = makeTipMaskImage(brush_request_int(reply, "rows", 0), brush_request_int(reply, "cols", 0), data->get_binary());
  }
  if (image) thumbs[preset.id] = *image;
  return image;
}

void WexoDivuzBrushesStore::setStatus(const std::string& text) {
  will_change();
  status = text;
  // Timers that have fired are removed first, so the list holds only those still running and the
  // new one.
  std::erase_if(status_timers_, [](const platform::Timer& t) { return !t.active(); });
  status_timers_.push_back(platform::Timer::once(kStatusLife, [this, text] {
    // An older timer must not clear a newer message. With "A" set at 0 s and "B" at 4 s, A's timer
    // finds "B" at 6 s and leaves it; B's own clears it at 10 s.
    if (status != text) return;
    will_change();
    status.reset();
  }));
}

// Writes the complete list each time. Built-ins are not stored, because loadBuiltIns fetches them
// from the service.
void WexoDivuzBrushesStore::saveCustoms() {
  nlohmann::json list = nlohmann::json::array();
  for (const WexoDivuzBrush& preset : customs) list.push_back(brush_to_json(preset));
  defaults_.set(kBrushesCustomKey, std::move(list));
}

void WexoDivuzBrushesStore::saveGroups() {
  defaults_.set(kBrushesGroupsKey, declaredGroups);
  // The set is stored as an array in sorted order; declared groups keep the order in which the
  // user sees them.
  defaults_.set(kBrushesCollapsedKey, std::vector<std::string>(collapsedGroups.begin(), collapsedGroups.end()));
}

}  // namespace brenlow

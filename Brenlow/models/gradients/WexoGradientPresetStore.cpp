/*
 * Holds the preset list and the declared group names in memory and mirrors both to the user
 * defaults. The constructor fills them from stored JSON or falls back to the built-in presets.
 * Mutators share one path: announce with will_change(), edit the vectors, then rewrite the whole
 * array under its key through savePresets() or saveGroups(). A group exists twice, as a name in
 * declaredGroups_ and as text on its presets, so group operations must keep the two in step. A
 * save that fails leaves the memory changed and the stored value as it was, with a sentence
 * waiting for the caller.
 */
#include "Brenlow/models/gradients/WexoGradientPresetStore.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Brenlow/models/swatch-library/WexoSwatch.h"
#include "platform/user_defaults.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

using nlohmann::json;

// A preset without a group value matches no name, not even an empty one, so ungrouped presets are
// left out of renames and deletions by group.
bool grouped(const WexoGradientPreset& p, const std::string& group) { return p.group && *p.group == group; }

bool contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

WexoGradientPreset builtIn(const char* name, const char* type, std::vector<WexoSwatchGradientStop> stops) {
  WexoGradientPreset p;
  p.id = platform::random_uuid_text();
  p.name = name;
  p.payload.type = type;
  p.payload.stops = std::move(stops);
  // The string_view makes this compare the text; comparing the bare pointers would test addresses.
  // Other types leave the payload's angle as it was constructed.
  if (std::string_view(type) == "linear") p.payload.angle = 0;
  p.spread = "pad";
  return p;
}

// Throws on text that is not UTF-8: the save then fails instead of writing a
// damaged value.
std::string checkedDump(const json& value) { return value.dump(); }

}  // namespace

std::string wexoTrimmedName(std::string_view name) {
  // Only these six ASCII characters count as blank. A name made of nothing else comes back empty,
  // which the group methods take as no name.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  return std::string(name);
}

json gradientPresetToJson(const WexoGradientPreset& p) {
  json object = {{"id", p.id}, {"name", p.name}, {"payload", gradientPayloadToJson(p.payload)}};
  // An absent spread or group writes no key at all. A null here would make gradientPresetFromJson
  // refuse the preset on the next load.
  if (p.spread) object["spread"] = *p.spread;
  if (p.group) object["group"] = *p.group;
  return object;
}

// Decodes all or nothing: id, name and payload are required, and a payload that does not decode
// refuses the preset too. The constructor relies on the empty result to tell which records to set
// aside.
std::optional<WexoGradientPreset> gradientPresetFromJson(const json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto id = object.find("id"), name = object.find("name"), payload = object.find("payload");
  if (id == object.end() || !id->is_string() || name == object.end() || !name->is_string() ||
      payload == object.end() || !payload->is_object()) {
    return std::nullopt;
  }
  auto decoded = gradientPayloadFromJson(*payload);
  if (!decoded) return std::nullopt;
  WexoGradientPreset p{id->get<std::string>(), name->get<std::string>(), std::move(*decoded), std::nullopt,
                       std::nullopt};
  // Spread and group share one rule: a missing key leaves the field empty, while a key with
  // anything but a string refuses the whole preset.
  for (const auto& [key, field] : {std::pair{"spread", &p.spread}, std::pair{"group", &p.group}}) {
    const auto it = object.find(key);
    if (it == object.end()) continue;
    if (!it->is_string()) return std::nullopt;
    *field = it->get<std::string>();
  }
  return p;
}

WexoGradientPresetStore& WexoGradientPresetStore::shared() {
  static WexoGradientPresetStore store(platform::UserDefaults::shared());
  return store;
}

// Each call makes new ids, so built-in presets have stable ids only once a save has written them
// and a later load reads them back.
std::vector<WexoGradientPreset> WexoGradientPresetStore::builtInPresets() {
  return {builtIn("White, Black", "linear", {{0, "#FFFFFF", 1}, {1, "#000000", 1}}),
          builtIn("Sky Blue", "linear", {{0, "#FFFFFF", 1}, {1, "#0A6FD0", 1}}),
          builtIn("Orchid", "linear", {{0, "#FF6FC4", 1}, {1, "#FF6FC4", 0}}),
          builtIn("Sunburst", "radial", {{0, "#FFE9A8", 1}, {1, "#F57C00", 1}}),
          builtIn("Silver", "linear", {{0, "#F2F2F2", 1}, {0.5, "#9E9E9E", 1}, {1, "#F2F2F2", 1}})};
}

WexoGradientPresetStore::WexoGradientPresetStore(platform::UserDefaults& defaults) : defaults_(defaults) {
  // Each stored preset decodes alone; those that do not are set aside under
  // their own key so that a later save does not lose them.
  const json stored = defaults_.get_json(kPresetsKey);
  bool readable = stored.is_array();
  if (readable) {
    json unreadable = defaults_.get_json(kUnreadableKey);
    if (!unreadable.is_array()) unreadable = json::array();
    const std::size_t before = unreadable.size();
    for (const json& element : stored) {
      if (auto p = gradientPresetFromJson(element)) {
        presets_.push_back(std::move(*p));
      } else {
        // The same damaged record may be met at every launch until a save replaces the list;
        // adding it only when absent stops the set-aside list from growing each time.
        if (std::find(unreadable.begin(), unreadable.end(), element) == unreadable.end()) unreadable.push_back(element);
      }
    }
    // Records were stored but none decoded, so the built-ins are shown instead of an empty
    // palette. A stored empty array does not come here: it stays an empty list. The built-ins live
    // in memory only until the next savePresets().
    if (presets_.empty() && !stored.empty()) readable = false;
    if (unreadable.size() > before) defaults_.set(kUnreadableKey, unreadable);
  }
  if (!readable) presets_ = builtInPresets();
  const json groups = defaults_.get_json(kGroupsKey);
  // One entry that is not text discards the whole stored group list. The loop over the presets
  // below then recovers the names that presets still carry.
  if (groups.is_array() && std::all_of(groups.begin(), groups.end(), [](const json& g) { return g.is_string(); })) {
    for (const json& g : groups) {
      if (!contains(declaredGroups_, g.get<std::string>())) declaredGroups_.push_back(g.get<std::string>());
    }
  }
  // Groups known only from presets become declared at load, and the list is written back only when
  // that added something.
  bool appended = false;
  for (const auto& p : presets_) {
    if (p.group && !p.group->empty() && !contains(declaredGroups_, *p.group)) {
      declaredGroups_.push_back(*p.group);
      appended = true;
    }
  }
  if (appended) saveGroups();
}

// Presets can carry undeclared groups, for instance after an import without a target group, so the
// declared list alone would miss them.
std::vector<std::string> WexoGradientPresetStore::allGroups() const {
  auto out = declaredGroups_;
  for (const auto& p : presets_) {
    if (p.group && !p.group->empty() && !contains(out, *p.group)) out.push_back(*p.group);
  }
  return out;
}

std::string WexoGradientPresetStore::suggestedGroupName() const {
  const auto groups = allGroups();
  // Counting starts after the number of groups, not at 1. With the groups "Sky" and "Group 3", n
  // starts at 3, that name is taken, and "Group 4" is returned. The list is finite, so a free
  // number is reached.
  for (std::size_t n = groups.size() + 1;; ++n) {
    std::string candidate = "Group " + std::to_string(n);
    if (!contains(groups, candidate)) return candidate;
  }
}

// Does nothing for an empty or known name, so callers may pass either without checking first.
// Otherwise it saves the groups itself.
void WexoGradientPresetStore::declare(const std::string& group) {
  if (group.empty() || contains(declaredGroups_, group)) return;
  will_change();
  declaredGroups_.push_back(group);
  saveGroups();
}

std::optional<std::string> WexoGradientPresetStore::addGroup(std::string_view name) {
  std::string trimmed = wexoTrimmedName(name);
  if (trimmed.empty()) return std::nullopt;
  declare(trimmed);
  return trimmed;
}

void WexoGradientPresetStore::renameGroup(const std::string& from, std::string_view toName) {
  const std::string to = wexoTrimmedName(toName);
  if (to.empty() || to == from) return;
  will_change();
  for (auto& p : presets_) {
    if (grouped(p, from)) p.group = to;
  }
  const auto at = std::find(declaredGroups_.begin(), declaredGroups_.end(), from);
  if (at != declaredGroups_.end()) {
    // The position is kept as an index because erase invalidates the iterator. Renaming B to X in
    // A, B, C gives A, X, C. Renaming B to C merges the groups: B goes, C keeps its place, giving
    // A, C.
    const auto index = at - declaredGroups_.begin();
    declaredGroups_.erase(at);
    if (!contains(declaredGroups_, to)) declaredGroups_.insert(declaredGroups_.begin() + index, to);
  } else if (!contains(declaredGroups_, to)) {
    declaredGroups_.push_back(to);
  }
  savePresets();
  saveGroups();
}

void WexoGradientPresetStore::deleteGroup(const std::string& name) {
  will_change();
  for (auto& p : presets_) {
    // The presets survive as ungrouped; deleteGroupAndPresets() is the variant that removes them.
    if (grouped(p, name)) p.group.reset();
  }
  std::erase(declaredGroups_, name);
  savePresets();
  saveGroups();
}

void WexoGradientPresetStore::deleteGroupAndPresets(const std::string& name) {
  will_change();
  std::erase_if(presets_, [&](const WexoGradientPreset& p) { return grouped(p, name); });
  std::erase(declaredGroups_, name);
  savePresets();
  saveGroups();
}

std::set<std::string> WexoGradientPresetStore::presetIDs(const std::string& group) const {
  std::set<std::string> ids;
  for (const auto& p : presets_) {
    if (grouped(p, group)) ids.insert(p.id);
  }
  return ids;
}

void WexoGradientPresetStore::movePresets(const std::set<std::string>& ids, std::optional<std::string_view> group) {
  if (ids.empty()) return;
  // No group and a blank group both become empty text here, which ungroups the presets below and
  // makes the later declare() do nothing.
  const std::string trimmed = group ? wexoTrimmedName(*group) : std::string();
  will_change();
  for (auto& p : presets_) {
    if (!ids.count(p.id)) continue;
    if (trimmed.empty()) {
      p.group.reset();
    } else {
      p.group = trimmed;
    }
  }
  declare(trimmed);
  savePresets();
}

WexoGradientPreset WexoGradientPresetStore::addPreset(WexoGradientPayload payload, std::optional<std::string> spread,
                                                      std::optional<std::string> name,
                                                      std::optional<std::string> group) {
  std::size_t n = presets_.size() + 1;
  // Captures n by reference, so each call after ++n yields the next number.
  auto candidate = [&] { return name ? *name : "Gradient " + std::to_string(n); };
  std::string chosen = name ? *name : candidate();
  const auto taken = [&](const std::string& c) {
    return std::any_of(presets_.begin(), presets_.end(), [&](const WexoGradientPreset& p) { return p.name == c; });
  };
  // With five presets n starts at 6. An unnamed preset tries "Gradient 6", then "Gradient 7". A
  // given name is tried bare first; if "Sky" is taken, n has already moved on and the next try is
  // "Sky 7".
  while (taken(chosen)) {
    ++n;
    chosen = name ? *name + " " + std::to_string(n) : candidate();
  }
  WexoGradientPreset preset{platform::random_uuid_text(), chosen, std::move(payload), std::move(spread), group};
  will_change();
  presets_.push_back(preset);
  if (group) declare(*group);
  savePresets();
  // The caller gets a copy because the final name and the id are decided here.
  return preset;
}

int WexoGradientPresetStore::importPresets(std::vector<WexoGradientPreset> incoming, std::optional<std::string> group) {
  if (incoming.empty()) return 0;
  std::set<std::string> taken;
  for (const auto& p : presets_) taken.insert(p.name);
  const bool regroup = group && !group->empty();
  for (auto& p : incoming) {
    const std::string base = p.name.empty() ? "Gradient" : p.name;
    std::string chosen = base;
    // Suffixes count from 2 for each base name. With "Sky" already present, two incoming "Sky"
    // presets become "Sky 2" and "Sky 3", since each chosen name joins the taken set before the
    // next preset is looked at.
    for (int k = 2; taken.count(chosen); ++k) chosen = base + " " + std::to_string(k);
    taken.insert(chosen);
    p.name = chosen;
    // Without a target group, each preset keeps the group it arrived with.
    if (regroup) p.group = group;
  }
  const int added = static_cast<int>(incoming.size());
  will_change();
  presets_.insert(presets_.end(), std::make_move_iterator(incoming.begin()), std::make_move_iterator(incoming.end()));
  if (regroup) declare(*group);
  savePresets();
  return added;
}

void WexoGradientPresetStore::deletePresets(const std::set<std::string>& ids) {
  if (ids.empty()) return;
  will_change();
  // Deleting the last preset saves an empty array, which the constructor accepts as readable, so
  // the built-ins do not come back at the next launch.
  std::erase_if(presets_, [&](const WexoGradientPreset& p) { return ids.count(p.id) > 0; });
  savePresets();
}

void WexoGradientPresetStore::failed(std::string sentence) {
  // The flag is not cleared when the sentence is taken, so one store reports one failure, whether
  // it came from presets or groups.
  if (failureSaid_) return;
  failureSaid_ = true;
  saveFailure_ = std::move(sentence);
}

void WexoGradientPresetStore::savePresets() {
  json array = json::array();
  for (const auto& p : presets_) array.push_back(gradientPresetToJson(p));
  try {
    // A trial run whose text is thrown away: dump() throws on invalid UTF-8, and finding that out
    // before set() keeps the last good stored value.
    checkedDump(array);
  } catch (const json::exception&) {
    failed("The gradient presets could not be saved: a name or colour is not valid text.");
    return;
  }
  defaults_.set(kPresetsKey, std::move(array));
}

void WexoGradientPresetStore::saveGroups() {
  json array = json::array();
  for (const auto& g : declaredGroups_) array.push_back(g);
  try {
    checkedDump(array);
  } catch (const json::exception&) {
    failed("The gradient preset groups could not be saved: a group name is not valid text.");
    return;
  }
  defaults_.set(kGroupsKey, std::move(array));
}

std::optional<std::string> WexoGradientPresetStore::takeSaveFailure() {
  auto out = std::move(saveFailure_);
  // Moving out of an optional leaves it engaged with a moved-from string, so without the reset the
  // next take would return a meaningless sentence instead of none.
  saveFailure_.reset();
  return out;
}

}  // namespace brenlow

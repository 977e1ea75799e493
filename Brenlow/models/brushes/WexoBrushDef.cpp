/*
 * Defines the built-in vector brushes, turns brushes into JSON and back, and keeps them in the
 * user defaults. Loading starts from a copy of the built-in list, lays the stored preset changes
 * over it and appends the user's brushes; saving splits that one list again by the preset flag.
 * The built-in list is the shared baseline: it supplies the art when stored changes are merged and
 * decides on saving which presets have changed. All stored brushes pass through one strict reader,
 * whose failures are handled differently for presets and for user brushes.
 */
#include "Brenlow/models/brushes/WexoBrushDef.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include "platform/log.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

using Json = nlohmann::json;

// Fields not passed here keep the struct's defaults, which make a plain brush. The preset flag is
// what keeps these brushes out of the stored user list.
WexoBrushDef preset(std::string id, std::string name, std::string markup, double x, double y, double w, double h,
                    double spacing, bool follow) {
  WexoBrushDef def;
  def.id = std::move(id);
  def.name = std::move(name);
  def.markup = std::move(markup);
  def.x = x;
  def.y = y;
  def.w = w;
  def.h = h;
  def.spacing = spacing;
  def.follow = follow;
  def.preset = true;
  return def;
}

// The ids are the keys under which preset changes are stored, so renaming one cuts it off from its
// saved settings. The order here is also the order in which loadBrushDefs lists them.
std::vector<WexoBrushDef> make_presets() {
  std::vector<WexoBrushDef> list;
  list.push_back(preset("preset.dot", "Dot", R"(<circle cx="5" cy="5" r="5" fill="#000000"/>)", 0, 0, 10, 10, 0, true));
  list.push_back(preset("preset.square", "Square", R"(<rect x="0" y="0" width="10" height="10" fill="#000000"/>)", 0,
                        0, 10, 10, 0, true));
  list.push_back(preset("preset.star", "Star",
                        R"(<polygon points="5,0 6.12,3.46 9.76,3.46 6.81,5.59 7.94,9.05 5,6.9 2.06,9.05 3.19,5.59 )"
                        R"(0.24,3.46 3.88,3.46" fill="#000000"/>)",
                        0, 0, 10, 10, 0, true));
  list.push_back(preset("preset.scatter", "Scatter Dots",
                        R"(<g fill="#000000"><circle cx="3" cy="4.5" r="2.2"/><circle cx="9.5" cy="2.5" r="1.4"/>)"
                        R"(<circle cx="15" cy="6" r="2.8"/><circle cx="21" cy="3" r="1.8"/></g>)",
                        0, 0, 24, 9, 20, true));
  // The ~ delimiter is needed because the markup holds a closing bracket followed by a quote,
  // which would end a plain raw string. The turned ellipse spans about y 2.2 to 9.8, so the box
  // from y 1 to 11 holds it.
  list.push_back(preset("preset.calligraphic", "Calligraphic",
                        R"~(<ellipse cx="6" cy="6" rx="6" ry="2.1" fill="#000000" transform="rotate(-35 6 6)"/>)~", 0, 1,
                        12, 10, 1.5, false));
  // Each part is drawn in the same 10 by 10 box. The brush carries them joined in markup and one
  // by one in markups.
  const std::vector<std::string> parts = {
      R"(<circle cx="5" cy="5" r="4" fill="#000000"/>)",
      R"(<rect x="1.5" y="1.5" width="7" height="7" fill="#000000"/>)",
      R"(<polygon points="5,0.5 6.4,3.9 9.9,3.9 7.1,6.1 8.2,9.5 5,7.4 1.8,9.5 2.9,6.1 0.1,3.9 3.6,3.9" fill="#000000"/>)",
  };
  WexoBrushDef scatter = preset("preset.scatter2", "Scatter", parts[0] + parts[1] + parts[2], 0, 0, 10, 10, 14, false);
  scatter.markups = parts;
  scatter.cycle = "random";
  scatter.rot_style = "vibra";
  scatter.rot_jitter = 60;
  scatter.offset_jitter = 6;
  scatter.scale_jitter = 35;
  scatter.seed = 7;
  list.push_back(std::move(scatter));
  return list;
}

// A field reader: false when the key is present with the wrong type, or
// missing while required.
struct Reader {
  // Held by reference, so the JSON must outlive the reader.
  const Json& object;
  // Only ever goes from true to false, so the caller can read every field and check once at the
  // end.
  bool ok = true;

  // Returns a pointer into the object. A key holding JSON null is present, not missing, so the
  // typed readers below fail on it even when it is optional.
  const Json* at(const char* key, bool required) {
    const auto it = object.find(key);
    if (it == object.end()) {
      if (required) ok = false;
      return nullptr;
    }
    return &*it;
  }
  // When the key is missing, out is left as it was, so an optional field keeps its default.
  void text(const char* key, std::string& out, bool required = false) {
    if (const Json* v = at(key, required)) {
      if (v->is_string())
        out = v->get<std::string>();
      else
        ok = false;
    }
  }
  void number(const char* key, double& out, bool required = false) {
    if (const Json* v = at(key, required)) {
      if (v->is_number())
        out = v->get<double>();
      else
        ok = false;
    }
  }
  void integer(const char* key, std::int64_t& out) {
    const Json* v = at(key, false);
    if (!v) return;
    if (v->is_number_integer()) {
      // The JSON library holds non-negative integers as unsigned, so a value above the signed
      // maximum has to be refused here; the conversion would turn it negative.
      if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        ok = false;
      else
        out = v->get<std::int64_t>();
      return;
    }
    // A whole number written as a real still reads; anything else fails.
    if (v->is_number_float()) {
      const double d = v->get<double>();
      // The bound lies just under 2^63, about 9.223e18, so the cast cannot overflow. 12.0 reads as
      // 12, while 12.5 fails.
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
        out = static_cast<std::int64_t>(d);
        return;
      }
    }
    ok = false;
  }
  void flag(const char* key, bool& out, bool required = false) {
    if (const Json* v = at(key, required)) {
      if (v->is_boolean())
        out = v->get<bool>();
      else
        ok = false;
    }
  }
  void texts(const char* key, std::vector<std::string>& out) {
    const Json* v = at(key, false);
    if (!v) return;
    if (!v->is_array()) {
      ok = false;
      return;
    }
    // Present parts replace what was there instead of adding to it. A wrong item leaves the list
    // half filled, which does no harm as fromJSON then drops the whole brush.
    out.clear();
    for (const Json& item : *v) {
      if (!item.is_string()) {
        ok = false;
        return;
      }
      out.push_back(item.get<std::string>());
    }
  }
};

// A template because toJSON passes an ordered object and engineDictionary a plain one. The place
// of the seed shows only in the ordered one, as the plain type sorts its keys.
template <typename Object>
void put_stamping(Object& o, const WexoBrushDef& d, bool seed_first) {
  o["space_type"] = d.space_type;
  o["count"] = d.count;
  o["adjust_fit"] = d.adjust_fit;
  o["cycle"] = d.cycle;
  o["fade_start"] = d.fade_start;
  o["fade_end"] = d.fade_end;
  o["rot_style"] = d.rot_style;
  o["rot_step"] = d.rot_step;
  o["rot_jitter"] = d.rot_jitter;
  o["rot_center_x"] = d.rot_center_x;
  o["rot_center_y"] = d.rot_center_y;
  o["offset_jitter"] = d.offset_jitter;
  o["scale_jitter"] = d.scale_jitter;
  o["opacity_jitter"] = d.opacity_jitter;
  if (seed_first) o["seed"] = d.seed;
  o["size_velocity"] = d.size_velocity;
  o["opacity_velocity"] = d.opacity_velocity;
  o["spacing_velocity"] = d.spacing_velocity;
  if (!seed_first) o["seed"] = d.seed;
}

}  // namespace

// Built at the first call and never changed afterwards, so references and pointers into it stay
// valid while the program runs.
const std::vector<WexoBrushDef>& WexoBrushDef::builtInPresets() {
  static const std::vector<WexoBrushDef> presets = make_presets();
  return presets;
}

const WexoBrushDef* WexoBrushDef::builtInPreset(std::string_view id) {
  for (const WexoBrushDef& def : builtInPresets())
    if (def.id == id) return &def;
  return nullptr;
}

// A new field needs a line here or in put_stamping and a matching one in fromJSON, or it is lost
// between a save and the next load.
nlohmann::ordered_json WexoBrushDef::toJSON() const {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["id"] = id;
  o["name"] = name;
  o["markup"] = markup;
  o["x"] = x;
  o["y"] = y;
  o["w"] = w;
  o["h"] = h;
  o["spacing"] = spacing;
  o["scale"] = scale;
  o["follow"] = follow;
  o["preset"] = preset;
  o["markups"] = markups;
  o["defs"] = defs;
  put_stamping(o, *this, true);
  return o;
}

// By default dump throws on invalid UTF-8; the replace handler writes the replacement character
// instead. The indent of -1 keeps the text on one line.
std::string WexoBrushDef::toJSONText() const {
  // Stray bytes in imported art must not throw at the engine's door.
  return toJSON().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The eleven keys up to preset are required. The rest fall back to the struct's defaults, so a
// brush stored without stamping keys reads as a plain one. Unknown keys are ignored.
std::optional<WexoBrushDef> WexoBrushDef::fromJSON(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  WexoBrushDef d;
  Reader r{object};
  r.text("id", d.id, true);
  r.text("name", d.name, true);
  r.text("markup", d.markup, true);
  r.number("x", d.x, true);
  r.number("y", d.y, true);
  r.number("w", d.w, true);
  r.number("h", d.h, true);
  r.number("spacing", d.spacing, true);
  r.number("scale", d.scale, true);
  r.flag("follow", d.follow, true);
  r.flag("preset", d.preset, true);
  r.texts("markups", d.markups);
  r.text("defs", d.defs);
  r.text("space_type", d.space_type);
  r.integer("count", d.count);
  r.number("adjust_fit", d.adjust_fit);
  r.text("cycle", d.cycle);
  r.number("fade_start", d.fade_start);
  r.number("fade_end", d.fade_end);
  r.text("rot_style", d.rot_style);
  r.number("rot_step", d.rot_step);
  r.number("rot_jitter", d.rot_jitter);
  r.number("rot_center_x", d.rot_center_x);
  r.number("rot_center_y", d.rot_center_y);
  r.number("offset_jitter", d.offset_jitter);
  r.number("scale_jitter", d.scale_jitter);
  r.number("opacity_jitter", d.opacity_jitter);
  r.number("size_velocity", d.size_velocity);
  r.number("opacity_velocity", d.opacity_velocity);
  r.number("spacing_velocity", d.spacing_velocity);
  r.integer("seed", d.seed);
  if (!r.ok) return std::nullopt;
  return d;
}

Json WexoBrushDef::engineDictionary() const {
  Json o = Json::object();
  o["id"] = id;
  o["markup"] = markup;
  o["spacing"] = spacing;
  o["scale"] = scale;
  o["follow"] = follow;
  if (!markups.empty()) o["markups"] = markups;
  put_stamping(o, *this, false);
  return o;
}

Json WexoBrushDef::libraryEntry() const {
  Json o = engineDictionary();
  o["name"] = name;
  o["x"] = x;
  o["y"] = y;
  o["w"] = w;
  o["h"] = h;
  o["preset"] = preset;
  return o;
}

// The values are compared exactly with the struct's defaults, so a changed default must be changed
// here too. The "Scatter" preset gives true by its random cycle alone; "Calligraphic" gives false.
bool WexoBrushDef::hasScatterSettings() const {
  const bool plain = space_type == "fixed" && cycle == "all" && rot_style == "off" && fade_start == 1 &&
                     fade_end == 1 && offset_jitter == 0 && scale_jitter == 0 && opacity_jitter == 0 &&
                     size_velocity == 0 && opacity_velocity == 0 && spacing_velocity == 0 && rot_center_x == 50 &&
                     rot_center_y == 50;
  return !plain;
}

// Takes the values from a fresh brush, so the struct stays the source of most defaults. Afterwards
// hasScatterSettings is false.
void WexoBrushDef::resetStamping() {
  const WexoBrushDef plain;
  space_type = plain.space_type;
  count = plain.count;
  adjust_fit = plain.adjust_fit;
  cycle = plain.cycle;
  fade_start = plain.fade_start;
  fade_end = plain.fade_end;
  rot_style = plain.rot_style;
  rot_step = plain.rot_step;
  rot_jitter = plain.rot_jitter;
  rot_center_x = plain.rot_center_x;
  rot_center_y = plain.rot_center_y;
  offset_jitter = scale_jitter = opacity_jitter = 0;
  size_velocity = opacity_velocity = spacing_velocity = 0;
}

// Each thread has its own generator, so calls need no lock. The result also fits a signed 32-bit
// integer.
std::int64_t newBrushSeed() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  return std::uniform_int_distribution<std::int64_t>(1, 2000000000)(engine);
}

// A stored 0 and a missing key give the same answer, so a caller that must tell them apart cannot
// use this.
double brushNumber(std::string_view key, const Json& dictionary) {
  if (!dictionary.is_object()) return 0;
  const auto it = dictionary.find(std::string(key));
  if (it == dictionary.end() || !it->is_number()) return 0;
  return it->get<double>();
}

std::vector<WexoBrushDef> loadBrushDefs(platform::UserDefaults& defaults) {
  std::vector<WexoBrushDef> list = WexoBrushDef::builtInPresets();

  // The old form: only when every value is a list of numbers.
  const Json old = defaults.get_json(kBrushPresetTweaksKey);
  if (old.is_object()) {
    // One value of another shape makes the whole old form be ignored. An empty list passes this
    // test and is skipped by the size check below.
    const bool all_numbers = std::all_of(old.begin(), old.end(), [](const Json& v) {
      return v.is_array() && std::all_of(v.begin(), v.end(), [](const Json& n) { return n.is_number(); });
    });
    if (all_numbers)
      for (WexoBrushDef& def : list) {
        const auto it = old.find(def.id);
        if (it == old.end() || it->size() != 2) continue;
        // The pair is spacing, then scale: [3, 0.5] sets spacing 3 and scale 0.5.
        def.spacing = (*it)[0].get<double>();
        def.scale = (*it)[1].get<double>();
      }
  }

  // The new form wins; art and name stay the built-in's.
  const Json tweaks = defaults.get_json(kBrushPresetTweaksV2Key);
  if (tweaks.is_object()) {
    // Everything is read before anything is applied. One entry that fails rejects the whole set,
    // and the presets keep the values they have so far.
    std::vector<std::pair<std::string, WexoBrushDef>> read;
    bool ok = true;
    for (auto it = tweaks.begin(); it != tweaks.end() && ok; ++it) {
      std::optional<WexoBrushDef> def = WexoBrushDef::fromJSON(it.value());
      if (def)
        read.emplace_back(it.key(), std::move(*def));
      else
        ok = false;
    }
    if (ok)
      for (WexoBrushDef& def : list)
        for (const auto& [id, stored] : read) {
          // Matched by the key in the stored object, not by the id inside the entry. Keys without
          // a built-in preset are passed over.
          if (id != def.id) continue;
          // Starts from the stored brush and puts the built-in's identity, box and art back, so
          // spacing, scale, follow and the stamping settings are what survives from the store.
          WexoBrushDef merged = stored;
          merged.id = def.id;
          merged.preset = true;
          merged.name = def.name;
          merged.markup = def.markup;
          merged.x = def.x;
          merged.y = def.y;
          merged.w = def.w;
          merged.h = def.h;
          merged.markups = def.markups;
          merged.defs = def.defs;
          def = std::move(merged);
        }
  }

  // Brush by brush: one that does not read is set aside, the rest load.
  const Json users = defaults.get_json(kUserBrushesKey);
  std::vector<Json> unread;
  if (users.is_array()) {
    for (const Json& entry : users) {
      std::optional<WexoBrushDef> def = WexoBrushDef::fromJSON(entry);
      // A brush that reads but is marked as a preset, or has no artwork, is set aside too.
      if (def && !def->preset && !def->markup.empty())
        list.push_back(std::move(*def));
      else
        unread.push_back(entry);
    }
  } else if (!users.is_null()) {
    // A value that is not a list is kept whole as a single entry; null just means no brushes.
    unread.push_back(users);
  }
  if (!unread.empty()) {
    Json kept = defaults.get_json(kUserBrushesUnreadableKey);
    if (!kept.is_array()) kept = Json::array();
    std::size_t added = 0;
    for (Json& entry : unread) {
      // The stored user list is not rewritten here, so the same bad entry turns up at each load
      // until a save. Comparing by value keeps it from being added and logged again.
      if (std::find(kept.begin(), kept.end(), entry) != kept.end()) continue;
      kept.push_back(std::move(entry));
      ++added;
    }
    if (added) {
      defaults.set(kUserBrushesUnreadableKey, std::move(kept));
      platform::log(platform::LogLevel::Warn, "brushes",
                    "set aside " + std::to_string(added) + " stored vector brush(es) that did not read");
    }
  }
  return list;
}

// Both keys are replaced as a whole, so the list passed in must be complete: a user brush left out
// of it is gone from the store.
void saveBrushDefs(platform::UserDefaults& defaults, const std::vector<WexoBrushDef>& brushes) {
  Json users = Json::array();
  Json tweaks = Json::object();
  for (const WexoBrushDef& def : brushes) {
    if (!def.preset) {
      // Going through the text turns the ordered object into a plain one and replaces invalid
      // bytes before they reach the store.
      users.push_back(Json::parse(def.toJSONText()));
      continue;
    }
    const WexoBrushDef* builtIn = WexoBrushDef::builtInPreset(def.id);
    // Compares every field, so an untouched preset takes no space in the store and follows later
    // changes to the built-in one.
    if (builtIn && !(*builtIn == def)) tweaks[def.id] = Json::parse(def.toJSONText());
  }
  defaults.set(kUserBrushesKey, std::move(users));
  defaults.set(kBrushPresetTweaksV2Key, std::move(tweaks));
}

}  // namespace brenlow

/*
 * Converts a layer's style between a LayerStyleRecord and a flat dictionary of string keys, in
 * both directions. The fixed effect fields go through one key list whose entries point straight
 * into a LayerEffects, so reading and writing share the same names and order. Filters and the
 * stacking order have no fixed length and travel as a count plus numbered keys, under "flt." and
 * "ord.". Applying a dictionary edits the record in place: fixed fields first, then filters, then
 * the order, which is normalized against the new filter count. A key that is missing, or holds a
 * string where a number belongs, leaves its fixed field's value to the range check alone.
 */
#include "SkiaBridge/raster-facade/layer_effects_dictionary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "raster-engine/document/layer_effect_fields.h"
#include "raster-engine/filters/filter_catalog.h"

namespace skiabridge {

namespace {

using photodoc::LayerEffects;

// Selects the cast applied to FixedKey::field, so it must match the real type of the field behind
// the pointer.
enum class FieldType { Bool, Byte, Int, Float };

// How a value is held in range on write.
enum class Clamp {
  None,
  Byte,      // integer 0-255
  Range,     // integer or float between lo and hi
  AtLeast0,  // float, never negative
  Positive,  // integer: 1 when the number is positive, else 0
};

// One dictionary key tied to one field. The pointer is good only while the LayerEffects it was
// made from stays alive and in place. lo and hi are consulted only under Clamp::Range.
struct FixedKey {
  std::string key;
  FieldType type;
  Clamp clamp;
  double lo;
  double hi;
  void* field;  // inside the LayerEffects the key list was made from
};

// A field's key: the effect's prefix, then the field's name with a lower-case
// head as a part of its own ("hiOpacity" as "be.hi.opacity").
std::string fixed_key(const char* prefix, std::string_view name) {
  std::string key = std::string(prefix) + '.';
  const auto upper = std::find_if(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  if (upper == name.end()) return key.append(name);
  // Only the first capital splits the name and is lowered; later ones stay, so "hiFooBar" would
  // end as ".hi.fooBar".
  key.append(name.begin(), upper).push_back('.');
  key.push_back(static_cast<char>(*upper - 'A' + 'a'));
  return key.append(upper + 1, name.end());
}

// The byte keys of a colour: "color" as ".r", ".g", ".b"; "color1" as ".r1",
// ".g1", ".b1"; "hiColor" as ".hi.r", ".hi.g", ".hi.b".
std::array<std::string, 3> channel_keys(const char* prefix, std::string_view name) {
  constexpr std::string_view kColor = "color", kCapital = "Color";
  std::string head = std::string(prefix) + '.', tail;
  // A name that doesn't start with "color" must end in "Color", because its last five characters
  // are dropped without a look at them.
  if (name.starts_with(kColor))
    tail = name.substr(kColor.size());
  else
    head.append(name.substr(0, name.size() - kCapital.size())).push_back('.');
  return {head + 'r' + tail, head + 'g' + tail, head + 'b' + tail};
}

// The fields of one effect as dictionary keys, in the shared field order.
struct KeyLister {
  // A visitor: visit_effect_fields calls the method that fits each field, and the order of those
  // calls becomes the order of the keys. Both members are borrowed, so a lister must not outlive
  // the key vector.
  const char* prefix;
  std::vector<FixedKey>& keys;

  void add(std::string key, FieldType type, Clamp clamp, double lo, double hi, void* field) {
    keys.push_back({std::move(key), type, clamp, lo, hi, field});
  }
  void flag(const char* name, bool& v) { add(fixed_key(prefix, name), FieldType::Bool, Clamp::None, 0, 0, &v); }
  void color(const char* name, photodoc::EffectColor& c) {
    std::array<std::string, 3> names = channel_keys(prefix, name);
    add(std::move(names[0]), FieldType::Byte, Clamp::Byte, 0, 255, &c.r);
    add(std::move(names[1]), FieldType::Byte, Clamp::Byte, 0, 255, &c.g);
    add(std::move(names[2]), FieldType::Byte, Clamp::Byte, 0, 255, &c.b);
  }
  void opacity(const char* name, std::uint8_t& v) {
    add(fixed_key(prefix, name), FieldType::Byte, Clamp::Byte, 0, 255, &v);
  }
  // Angles are neither wrapped nor bounded to a circle: 370 is stored as 370.
  void angle(const char* name, float& v) { add(fixed_key(prefix, name), FieldType::Float, Clamp::None, 0, 0, &v); }
  // The dialog bounds sizes below only; the private block holds them to max.
  void size(const char* name, float& v, double) {
    add(fixed_key(prefix, name), FieldType::Float, Clamp::AtLeast0, 0, 0, &v);
  }
  void real(const char* name, float& v, double lo, double hi) {
    add(fixed_key(prefix, name), FieldType::Float, Clamp::Range, lo, hi, &v);
  }
  // last is itself a legal value: with last 3, a 7 becomes 3 and a -1 becomes 0.
  void choice(const char* name, std::int32_t& v, std::int32_t last) {
    add(fixed_key(prefix, name), FieldType::Int, Clamp::Range, 0, last, &v);
  }
  void binary(const char* name, std::int32_t& v) {
    add(fixed_key(prefix, name), FieldType::Int, Clamp::Positive, 0, 1, &v);
  }
};

// The 80 fixed keys of `effects`, each pointing at its field there.
std::vector<FixedKey> fixed_keys(LayerEffects& effects) {
  // The pointers lead into the caller's effects, not into this vector, so returning or moving the
  // list keeps them good.
  std::vector<FixedKey> keys;
  photodoc::each_layer_effect(effects, [&](const char*, const char* prefix, auto& effect) {
    KeyLister lister{prefix, keys};
    photodoc::visit_effect_fields(lister, effect);
  });
  return keys;
}

// Bounds the lookups in read_order, however large "ord.n" claims to be.
constexpr std::int32_t kMaxOrderEntries = 64;
constexpr const char* kHostCameraRaw = "host:camera-raw";

// Everything but a string counts as a number, so a bool may stand in for one and reads as 0 or 1.
bool is_number(const WexoEffectValue& v) { return !std::holds_alternative<std::string>(v); }

double as_double(const WexoEffectValue& v) {
  return std::visit(
      [](const auto& x) -> double {
        // Decided at compile time, since the cast in the other branch would not compile for a
        // string.
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
          return 0;
        else
          return static_cast<double>(x);
      },
      v);
}

// A number's integer value: truncated toward zero, held in 32 bits.
std::int64_t as_integer(const WexoEffectValue& v) {
  const double d = as_double(v);
  // NaN and both infinities become 0 here, while as_float turns an infinity into the largest float
  // of its sign.
  if (!std::isfinite(d)) return 0;
  // The clamp comes before the cast because converting a double that doesn't fit the integer type
  // is undefined. -3.7 gives -3 and 1e12 gives 2147483647.
  return static_cast<std::int64_t>(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0));
}

float as_float(const WexoEffectValue& v) {
  const double d = as_double(v);
  if (std::isnan(d)) return 0;
  return static_cast<float>(std::clamp(d, -static_cast<double>(std::numeric_limits<float>::max()),
                                       static_cast<double>(std::numeric_limits<float>::max())));
}

// Null both for a missing key and for one that holds a string. The pointer leads into the
// dictionary and must not outlive it.
const WexoEffectValue* find_number(const WexoLayerEffectsDictionary& d, const std::string& key) {
  auto it = d.find(key);
  return it != d.end() && is_number(it->second) ? &it->second : nullptr;
}

void read_fixed(const FixedKey& k, const WexoEffectValue& v) {
  void* field = k.field;
  switch (k.type) {
    case FieldType::Bool:
      *static_cast<bool*>(field) = as_double(v) != 0;
      return;
    case FieldType::Byte:
      *static_cast<std::uint8_t*>(field) = static_cast<std::uint8_t>(std::clamp<std::int64_t>(as_integer(v), 0, 255));
      return;
    case FieldType::Int: {
      // A choice uses the truncated number, but the Positive test looks at the untruncated one:
      // 0.5 sets a binary field to 1 and a choice to 0.
      const std::int64_t n = as_integer(v);
      *static_cast<std::int32_t*>(field) =
          k.clamp == Clamp::Positive ? (as_double(v) > 0 ? 1 : 0)
                                     : static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                           n, static_cast<std::int64_t>(k.lo), static_cast<std::int64_t>(k.hi)));
      return;
    }
    case FieldType::Float:
      *static_cast<float*>(field) = as_float(v);
      return;
  }
}

// Runs after read_fixed, which stores floats without their range, and also on fields the
// dictionary doesn't mention, so a negative size already in the record becomes 0 on any apply.
void clamp_float(const FixedKey& k) {
  if (k.type != FieldType::Float) return;
  float& f = *static_cast<float*>(k.field);
  if (k.clamp == Clamp::AtLeast0) f = std::max(f, 0.0f);
  if (k.clamp == Clamp::Range) f = std::clamp(f, static_cast<float>(k.lo), static_cast<float>(k.hi));
}

WexoEffectValue write_fixed(const FixedKey& k) {
  void* field = k.field;
  switch (k.type) {
    case FieldType::Bool:
      return *static_cast<bool*>(field);
    case FieldType::Byte:
      return *static_cast<std::uint8_t*>(field);
    case FieldType::Int:
      return *static_cast<std::int32_t*>(field);
    case FieldType::Float:
      break;
  }
  return *static_cast<float*>(field);
}

// The closing dot keeps entry 1 apart from entry 10: "flt.10.on" doesn't start with "flt.1.".
std::string prefix(std::int32_t i) { return "flt." + std::to_string(i) + '.'; }

// Host filters outside the catalog share the code -1 and other unknown ids give 0, so the code
// alone can't always restore the id; the "id" key does that.
std::int32_t ps_of(const std::string& id) {
  if (const auto* spec = photodoc::filters::find_filter(id)) return spec->psCommand;
  return id.starts_with("host:") ? -1 : 0;
}

void read_filters(const WexoLayerEffectsDictionary& d, LayerStyleRecord& style) {
  const WexoEffectValue* count = find_number(d, "flt.n");
  // Without a count the filters stay as they are, while a count of 0 removes them all.
  if (count == nullptr) return;
  const auto n = static_cast<std::int32_t>(std::clamp<std::int64_t>(as_integer(*count), 0, kMaxFilterEffects));
  // A working copy of the old filters, from which entries that arrive without blobs take theirs
  // back.
  std::vector<photodoc::FilterEffect> candidates = style.filters;
  std::vector<photodoc::FilterEffect> filters;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::string p = prefix(i);
    photodoc::FilterEffect effect;
    // The id, when given, names the filter exactly; the command code is
    // the fallback of dictionaries that carry only it.
    auto named = d.find(p + "id");
    if (named != d.end() && std::holds_alternative<std::string>(named->second) &&
        !std::get<std::string>(named->second).empty()) {
      effect.id = std::get<std::string>(named->second);
    } else {
      const WexoEffectValue* ps = find_number(d, p + "ps");
      // An entry that can't be identified is dropped and later ones move up, so the list may end
      // shorter than n.
      if (ps == nullptr) continue;
      const std::int64_t code = as_integer(*ps);
      if (code == -1) {
        effect.id = kHostCameraRaw;
      } else {
        const auto* spec = photodoc::filters::find_filter_by_command(static_cast<std::int32_t>(code));
        if (spec == nullptr) continue;
        effect.id = spec->id;
      }
    }
    const WexoEffectValue* on = find_number(d, p + "on");
    // A filter without an "on" key is on.
    effect.on = on == nullptr || as_double(*on) != 0;
    const std::string numeric = p + "v.", text = p + "s.";
    // The keys are sorted, so those of one entry lie together: the walk starts at the first and
    // stops at the first key with another prefix. The size tests refuse an empty parameter name.
    for (auto it = d.lower_bound(p); it != d.end() && it->first.starts_with(p); ++it) {
      const std::string& key = it->first;
      if (key.size() > numeric.size() && key.starts_with(numeric) && is_number(it->second))
        effect.params[key.substr(numeric.size())] = as_double(it->second);
      else if (key.size() > text.size() && key.starts_with(text) && std::holds_alternative<std::string>(it->second))
        effect.blobs[key.substr(text.size())] = std::get<std::string>(it->second);
    }
    // layer_effects_dictionary leaves blobs out, so without this step a plain read and write back
    // would lose them. Each donor is used once: two entries with the same id take the first and
    // the second stored set in turn.
    if (effect.blobs.empty()) {
      auto donor = std::find_if(candidates.begin(), candidates.end(), [&](const photodoc::FilterEffect& c) {
        return c.id == effect.id && !c.blobs.empty();
      });
      if (donor != candidates.end()) {
        effect.blobs = donor->blobs;
        candidates.erase(donor);
      }
    }
    filters.push_back(std::move(effect));
  }
  style.filters = std::move(filters);
}

void read_order(const WexoLayerEffectsDictionary& d, LayerStyleRecord& style) {
  const WexoEffectValue* count = find_number(d, "ord.n");
  if (count == nullptr) return;
  const auto n = static_cast<std::int32_t>(std::clamp<std::int64_t>(as_integer(*count), 0, kMaxOrderEntries));
  std::vector<std::int32_t> stored;
  for (std::int32_t i = 0; i < n; ++i)
    if (const WexoEffectValue* entry = find_number(d, "ord." + std::to_string(i)))
      stored.push_back(static_cast<std::int32_t>(as_integer(*entry)));
  // Counted after read_filters has replaced the list, so dropped entries are not included.
  const auto filters = static_cast<std::int32_t>(style.filters.size());
  std::vector<std::int32_t> order = photodoc::normalize_effect_order(stored, filters);
  // An order that stacks as the one held already keeps its stored form, so
  // writing back what was read changes nothing.
  if (order == photodoc::normalize_effect_order(style.order, filters)) return;
  // The canonical order is stored as an empty list, so a style put back to it matches one that
  // never held an order.
  if (order == photodoc::canonical_effect_order(filters)) order.clear();
  style.order = std::move(order);
}

}  // namespace

// Orders are compared as stored: an empty one and the same stacking written out in full count as
// different.
bool layer_style_equal(const LayerStyleRecord& a, const LayerStyleRecord& b) {
  return photodoc::layer_effects_equal(a.effects, b.effects) && a.order == b.order && a.filters == b.filters;
}

LayerStyleRecord layer_style_of(const photodoc::Layer& layer) {
  return {photodoc::layer_effects_of(layer), layer.order, layer.filters};
}

void set_layer_style(const LayerStyleRecord& style, photodoc::Layer& layer) {
  photodoc::set_layer_effects(style.effects, layer);
  layer.order = style.order;
  layer.filters = style.filters;
}

WexoLayerEffectsDictionary layer_effects_dictionary(const LayerStyleRecord& style) {
  WexoLayerEffectsDictionary d;
  // A copy, because fixed_keys needs fields it can point to for writing and the style is const.
  LayerEffects effects = style.effects;
  for (const FixedKey& k : fixed_keys(effects)) d[k.key] = write_fixed(k);
  const auto filters = static_cast<std::int32_t>(style.filters.size());
  // The order goes out normalized rather than as stored, which is why read_order compares
  // normalized forms.
  const std::vector<std::int32_t> order = photodoc::normalize_effect_order(style.order, filters);
  d["ord.n"] = static_cast<std::int32_t>(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) d["ord." + std::to_string(i)] = order[i];
  d["flt.n"] = filters;
  for (std::int32_t i = 0; i < filters; ++i) {
    const photodoc::FilterEffect& effect = style.filters[static_cast<std::size_t>(i)];
    const std::string p = prefix(i);
    d[p + "on"] = effect.on;
    d[p + "ps"] = ps_of(effect.id);
    d[p + "id"] = effect.id;
    for (const auto& [name, value] : effect.params) d[p + "v." + name] = value;
  }
  return d;
}

void apply_layer_effects_dictionary(const WexoLayerEffectsDictionary& dictionary, LayerStyleRecord& style) {
  for (const FixedKey& k : fixed_keys(style.effects)) {
    auto it = dictionary.find(k.key);
    if (it != dictionary.end() && is_number(it->second)) read_fixed(k, it->second);
    clamp_float(k);
  }
  // Must come before read_order, which needs the final number of filters.
  read_filters(dictionary, style);
  read_order(dictionary, style);
}

// Empty for a missing key or a string; 2.9 gives 2.
std::optional<std::int64_t> effect_integer(const WexoLayerEffectsDictionary& dictionary, const std::string& key) {
  const WexoEffectValue* value = find_number(dictionary, key);
  if (value == nullptr) return std::nullopt;
  return as_integer(*value);
}

std::vector<std::string> layer_effect_keys() {
  // A throwaway object to list the keys from; the field pointers are dropped with the list and
  // only the strings leave.
  LayerEffects effects;
  std::vector<std::string> keys;
  for (FixedKey& k : fixed_keys(effects)) keys.push_back(std::move(k.key));
  return keys;
}

std::vector<WexoFilterEffectEntry> filter_effect_entries() {
  using photodoc::filters::ParamKind;
  std::vector<WexoFilterEffectEntry> entries;
  for (const photodoc::filters::FilterSpec& spec : photodoc::filters::effect_catalog()) {
    // Also true for a filter with no parameters, which is therefore listed. One parameter of any
    // other kind keeps the whole filter out.
    const bool numeric = std::all_of(spec.params.begin(), spec.params.end(), [](const auto& p) {
      return p.kind == ParamKind::Integer || p.kind == ParamKind::Real || p.kind == ParamKind::Angle;
    });
    if (!numeric) continue;
    WexoFilterEffectEntry entry{spec.psCommand, spec.id, spec.label, {}};
    for (const auto& p : spec.params)
      entry.params.push_back({p.key, p.label, p.min, p.max, p.def, p.step, p.unit, p.kind == ParamKind::Angle});
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace skiabridge

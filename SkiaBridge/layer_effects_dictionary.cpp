/*
 * Converts a layer's style record (effects, stacking order and filter list) to and from a flat,
 * sorted dictionary of string keys. One table ties each fixed key to a field of the effects, its
 * type and its range, and reading, writing and key listing all walk that table. Filters live under
 * "flt.0.", "flt.1." and so on, the order under "ord.0", "ord.1". Applying a dictionary is a
 * merge: a key that is missing or has the wrong kind of value leaves the record's value in place.
 * Filters are read before the order, because the order is normalized against the number of
 * filters.
 */
#include "SkiaBridge/layer_effects_dictionary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "raster-engine/filters/filter_catalog.h"

namespace skiabridge {

namespace {

using photodoc::LayerEffects;

// Tells read_fixed and write_fixed which C++ type lies behind a field's void pointer: bool,
// uint8_t, int32_t or float. The casts are unchecked, so a row whose type does not match its
// member would corrupt neighbouring memory.
enum class FieldType { Bool, Byte, Int, Float };

// How a value is held in range on write.
enum class Clamp {
  None,
  Byte,      // integer 0-255
  Range,     // integer or float between lo and hi
  AtLeast0,  // float, never negative
  Positive,  // integer: 1 when the number is positive, else 0
};

// One row of the table. lo and hi take effect only with Clamp::Range; the other rows fill them in
// without their being read. field returns an address inside the effects passed to it, so the
// pointer lives only as long as that object.
struct FixedKey {
  const char* key;
  FieldType type;
  Clamp clamp;
  double lo;
  double hi;
  void* (*field)(LayerEffects&);
};

// The lambda captures nothing and so converts to a plain function pointer. It also reaches nested
// members such as dropShadow.color.r, which a single pointer to member could not name.
#define KORVI_FX(key, type, clamp, lo, hi, member) \
  FixedKey { key, FieldType::type, Clamp::clamp, lo, hi, [](LayerEffects& e) -> void* { return &e.member; } }
#define KORVI_FX_ON(key, member) KORVI_FX(key, Bool, None, 0, 0, member)
#define KORVI_FX_BYTE(key, member) KORVI_FX(key, Byte, Byte, 0, 255, member)
// Angles are not wrapped or limited to a turn: 720 is stored as 720.
#define KORVI_FX_ANGLE(key, member) KORVI_FX(key, Float, None, 0, 0, member)
#define KORVI_FX_SIZE(key, member) KORVI_FX(key, Float, AtLeast0, 0, 0, member)

// A new row here is at once read, written and listed by layer_effect_keys, which returns the keys
// in this sequence.
const FixedKey kFixedKeys[] = {
    KORVI_FX_ON("ds.on", dropShadow.on),
    KORVI_FX_BYTE("ds.r", dropShadow.color.r),
    KORVI_FX_BYTE("ds.g", dropShadow.color.g),
    KORVI_FX_BYTE("ds.b", dropShadow.color.b),
    KORVI_FX_BYTE("ds.opacity", dropShadow.opacity),
    KORVI_FX_ANGLE("ds.angle", dropShadow.angle),
    KORVI_FX_SIZE("ds.distance", dropShadow.distance),
    KORVI_FX_SIZE("ds.size", dropShadow.size),
    KORVI_FX_ON("og.on", outerGlow.on),
    KORVI_FX_BYTE("og.r", outerGlow.color.r),
    KORVI_FX_BYTE("og.g", outerGlow.color.g),
    KORVI_FX_BYTE("og.b", outerGlow.color.b),
    KORVI_FX_BYTE("og.opacity", outerGlow.opacity),
    KORVI_FX_SIZE("og.size", outerGlow.size),
    KORVI_FX_ON("st.on", stroke.on),
    KORVI_FX_BYTE("st.r", stroke.color.r),
    KORVI_FX_BYTE("st.g", stroke.color.g),
    KORVI_FX_BYTE("st.b", stroke.color.b),
    KORVI_FX_BYTE("st.opacity", stroke.opacity),
    KORVI_FX_SIZE("st.size", stroke.size),
    KORVI_FX("st.position", Int, Range, 0, 2, stroke.position),
    KORVI_FX_ON("is.on", innerShadow.on),
    KORVI_FX_BYTE("is.r", innerShadow.color.r),
    KORVI_FX_BYTE("is.g", innerShadow.color.g),
    KORVI_FX_BYTE("is.b", innerShadow.color.b),
    KORVI_FX_BYTE("is.opacity", innerShadow.opacity),
    KORVI_FX_ANGLE("is.angle", innerShadow.angle),
    KORVI_FX_SIZE("is.distance", innerShadow.distance),
    KORVI_FX("is.choke", Float, Range, 0, 100, innerShadow.choke),
    KORVI_FX_SIZE("is.size", innerShadow.size),
    KORVI_FX_ON("ig.on", innerGlow.on),
    KORVI_FX_BYTE("ig.r", innerGlow.color.r),
    KORVI_FX_BYTE("ig.g", innerGlow.color.g),
    KORVI_FX_BYTE("ig.b", innerGlow.color.b),
    KORVI_FX_BYTE("ig.opacity", innerGlow.opacity),
    KORVI_FX("ig.choke", Float, Range, 0, 100, innerGlow.choke),
    KORVI_FX_SIZE("ig.size", innerGlow.size),
    KORVI_FX("ig.source", Int, Positive, 0, 1, innerGlow.source),
    KORVI_FX_ON("be.on", bevel.on),
    KORVI_FX("be.style", Int, Range, 0, 2, bevel.style),
    KORVI_FX("be.technique", Int, Range, 0, 2, bevel.technique),
    KORVI_FX("be.depth", Float, Range, 1, 1000, bevel.depth),
    KORVI_FX("be.direction", Int, Positive, 0, 1, bevel.direction),
    KORVI_FX_SIZE("be.size", bevel.size),
    KORVI_FX_SIZE("be.soften", bevel.soften),
    KORVI_FX_ANGLE("be.angle", bevel.angle),
    KORVI_FX("be.altitude", Float, Range, 0, 90, bevel.altitude),
    KORVI_FX_BYTE("be.hi.r", bevel.hiColor.r),
    KORVI_FX_BYTE("be.hi.g", bevel.hiColor.g),
    KORVI_FX_BYTE("be.hi.b", bevel.hiColor.b),
    KORVI_FX_BYTE("be.hi.opacity", bevel.hiOpacity),
    KORVI_FX_BYTE("be.sh.r", bevel.shColor.r),
    KORVI_FX_BYTE("be.sh.g", bevel.shColor.g),
    KORVI_FX_BYTE("be.sh.b", bevel.shColor.b),
    KORVI_FX_BYTE("be.sh.opacity", bevel.shOpacity),
    KORVI_FX_ON("sa.on", satin.on),
    KORVI_FX_BYTE("sa.r", satin.color.r),
    KORVI_FX_BYTE("sa.g", satin.color.g),
    KORVI_FX_BYTE("sa.b", satin.color.b),
    KORVI_FX_BYTE("sa.opacity", satin.opacity),
    KORVI_FX_ANGLE("sa.angle", satin.angle),
    KORVI_FX_SIZE("sa.distance", satin.distance),
    KORVI_FX_SIZE("sa.size", satin.size),
    KORVI_FX_ON("sa.invert", satin.invert),
    KORVI_FX_ON("co.on", colorOverlay.on),
    KORVI_FX_BYTE("co.r", colorOverlay.color.r),
    KORVI_FX_BYTE("co.g", colorOverlay.color.g),
    KORVI_FX_BYTE("co.b", colorOverlay.color.b),
    KORVI_FX_BYTE("co.opacity", colorOverlay.opacity),
    KORVI_FX_ON("go.on", gradientOverlay.on),
    KORVI_FX_BYTE("go.r1", gradientOverlay.color1.r),
    KORVI_FX_BYTE("go.g1", gradientOverlay.color1.g),
    KORVI_FX_BYTE("go.b1", gradientOverlay.color1.b),
    KORVI_FX_BYTE("go.r2", gradientOverlay.color2.r),
    KORVI_FX_BYTE("go.g2", gradientOverlay.color2.g),
    KORVI_FX_BYTE("go.b2", gradientOverlay.color2.b),
    KORVI_FX_BYTE("go.opacity", gradientOverlay.opacity),
    KORVI_FX_ANGLE("go.angle", gradientOverlay.angle),
    KORVI_FX_ON("cr.on", cornerRadius.on),
    KORVI_FX_SIZE("cr.radius", cornerRadius.radius),
};

#undef KORVI_FX_SIZE
#undef KORVI_FX_ANGLE
#undef KORVI_FX_BYTE
#undef KORVI_FX_ON
#undef KORVI_FX

// Bounds the loop in read_order whatever count the dictionary claims: with "ord.n" at 1000 only
// "ord.0" to "ord.63" are looked up.
constexpr std::int32_t kMaxOrderEntries = 64;
// The id given to a filter that carries no id and has the command code -1.
constexpr const char* kHostCameraRaw = "host:camera-raw";

// A bool counts as a number too; only text does not.
bool is_number(const WexoEffectValue& v) { return !std::holds_alternative<std::string>(v); }

double as_double(const WexoEffectValue& v) {
  return std::visit(
      [](const auto& x) -> double {
        // The branch must be chosen at compile time, since a cast from std::string to double would
        // not compile.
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
  // NaN and both infinities become 0. Finite values are clamped while still a double, because
  // casting an out-of-range double to an integer is undefined: -2.7 gives -2 and 1e12 gives
  // 2147483647.
  if (!std::isfinite(d)) return 0;
  return static_cast<std::int64_t>(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0));
}

// Unlike as_integer, an infinity is kept as the largest float of its sign; only NaN becomes 0. The
// clamp comes before the cast because narrowing a double beyond float's range is undefined.
float as_float(const WexoEffectValue& v) {
  const double d = as_double(v);
  if (std::isnan(d)) return 0;
  return static_cast<float>(std::clamp(d, -static_cast<double>(std::numeric_limits<float>::max()),
                                       static_cast<double>(std::numeric_limits<float>::max())));
}

// Returns null both for a missing key and for one that holds text, so callers treat the two alike.
// The pointer refers into the dictionary and must not outlive the entry.
const WexoEffectValue* find_number(const WexoLayerEffectsDictionary& d, const std::string& key) {
  auto it = d.find(key);
  return it != d.end() && is_number(it->second) ? &it->second : nullptr;
}

// Stores one number in its field. Bytes and integers are brought into range here, but floats are
// only made finite; clamp_float has to follow to apply their limits.
void read_fixed(const FixedKey& k, const WexoEffectValue& v, LayerEffects& e) {
  void* field = k.field(e);
  switch (k.type) {
    case FieldType::Bool:
      *static_cast<bool*>(field) = as_double(v) != 0;
      return;
    // 300 is stored as 255 and -5 as 0.
    case FieldType::Byte:
      *static_cast<std::uint8_t*>(field) = static_cast<std::uint8_t>(std::clamp<std::int64_t>(as_integer(v), 0, 255));
      return;
    case FieldType::Int: {
      // Positive tests the untruncated number, so 0.5 gives 1 although its integer value is 0.
      // Range works on the truncated one: for "st.position", 2.9 becomes 2 and 7 also becomes 2.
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

// Works on the field rather than on an incoming value, so it also corrects a float the record
// already held. A bevel depth of 0 becomes 1 even if the dictionary has no "be.depth".
void clamp_float(const FixedKey& k, LayerEffects& e) {
  if (k.type != FieldType::Float) return;
  float& f = *static_cast<float*>(k.field(e));
  if (k.clamp == Clamp::AtLeast0) f = std::max(f, 0.0f);
  if (k.clamp == Clamp::Range) f = std::clamp(f, static_cast<float>(k.lo), static_cast<float>(k.hi));
}

// Takes the effects as non-const only because the field accessors return mutable pointers; nothing
// is changed.
WexoEffectValue write_fixed(const FixedKey& k, LayerEffects& e) {
  void* field = k.field(e);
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

// The closing dot keeps "flt.1." from also matching the keys of filter 10.
std::string prefix(std::int32_t i) { return "flt." + std::to_string(i) + '.'; }

// The catalog is asked first. An id it does not know gives -1 when it starts with "host:", and 0
// otherwise; in those cases the "id" entry is what identifies the filter on reading.
std::int32_t ps_of(const std::string& id) {
  if (const auto* spec = photodoc::filters::find_filter(id)) return spec->psCommand;
  return id.starts_with("host:") ? -1 : 0;
}

// Replaces the whole filter list when "flt.n" is present, and leaves it alone when it is not; a
// count of 0 clears it. Entries without a usable id or command are dropped, so the result can be
// shorter than the count and later filters move up.
void read_filters(const WexoLayerEffectsDictionary& d, LayerStyleRecord& style) {
  const WexoEffectValue* count = find_number(d, "flt.n");
  if (count == nullptr) return;
  const auto n = static_cast<std::int32_t>(std::clamp<std::int64_t>(as_integer(*count), 0, kMaxFilterEffects));
  // The old filters are kept aside as donors of blobs, which layer_effects_dictionary does not
  // write out.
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
      if (ps == nullptr) continue;
      const std::int64_t code = as_integer(*ps);
      if (code == -1) {
        effect.id = kHostCameraRaw;
      } else {
        // The narrowing cast loses nothing, as as_integer already holds its result within 32 bits.
        const auto* spec = photodoc::filters::find_filter_by_command(static_cast<std::int32_t>(code));
        if (spec == nullptr) continue;
        effect.id = spec->id;
      }
    }
    // A filter without an "on" entry counts as switched on.
    const WexoEffectValue* on = find_number(d, p + "on");
    effect.on = on == nullptr || as_double(*on) != 0;
    const std::string numeric = p + "v.", text = p + "s.";
    // Keys are sorted, so all that share this prefix are adjacent: the scan starts at the first
    // and stops at the first key without it.
    for (auto it = d.lower_bound(p); it != d.end() && it->first.starts_with(p); ++it) {
      const std::string& key = it->first;
      // The size test rejects a bare "flt.0.v." with no name after it; "flt.0.v.radius" sets the
      // parameter "radius".
      if (key.size() > numeric.size() && key.starts_with(numeric) && is_number(it->second))
        effect.params[key.substr(numeric.size())] = as_double(it->second);
      else if (key.size() > text.size() && key.starts_with(text) && std::holds_alternative<std::string>(it->second))
        effect.blobs[key.substr(text.size())] = std::get<std::string>(it->second);
    }
    // A filter that arrives without blobs takes those of the first old filter with the same id.
    // That donor is then erased, so two filters of one id get the blobs of two different
    // predecessors, in order.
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

// Without "ord.n" the held order stays as it is. Missing or textual entries below the count are
// skipped, and normalizing then works on what is left.
void read_order(const WexoLayerEffectsDictionary& d, LayerStyleRecord& style) {
  const WexoEffectValue* count = find_number(d, "ord.n");
  if (count == nullptr) return;
  const auto n = static_cast<std::int32_t>(std::clamp<std::int64_t>(as_integer(*count), 0, kMaxOrderEntries));
  std::vector<std::int32_t> stored;
  for (std::int32_t i = 0; i < n; ++i)
    if (const WexoEffectValue* entry = find_number(d, "ord." + std::to_string(i)))
      stored.push_back(static_cast<std::int32_t>(as_integer(*entry)));
  const auto filters = static_cast<std::int32_t>(style.filters.size());
  std::vector<std::int32_t> order = photodoc::normalize_effect_order(stored, filters);
  // An order that stacks as the one held already keeps its stored form, so
  // writing back what was read changes nothing.
  if (order == photodoc::normalize_effect_order(style.order, filters)) return;
  // An order equal to the canonical one is held as an empty list, not spelled out.
  if (order == photodoc::canonical_effect_order(filters)) order.clear();
  style.order = std::move(order);
}

}  // namespace

// Orders are compared in stored form, so two that normalize to the same stacking can still count
// as different.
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

// Writes every fixed key, whether or not its effect is on, then the order and the filters.
WexoLayerEffectsDictionary layer_effects_dictionary(const LayerStyleRecord& style) {
  WexoLayerEffectsDictionary d;
  LayerEffects effects = style.effects;
  for (const FixedKey& k : kFixedKeys) d[k.key] = write_fixed(k, effects);
  const auto filters = static_cast<std::int32_t>(style.filters.size());
  // The order goes out in full even where the record holds it empty or partial; read_order
  // recognizes it on the way back and keeps the stored form.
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
  for (const FixedKey& k : kFixedKeys) {
    auto it = dictionary.find(k.key);
    if (it != dictionary.end() && is_number(it->second)) read_fixed(k, it->second, style.effects);
    // Runs for keys that are absent as well, so every float field ends within its limits.
    clamp_float(k, style.effects);
  }
  read_filters(dictionary, style);
  read_order(dictionary, style);
}

// Gives nothing for a missing key or text; other values are truncated and clamped as in
// as_integer.
std::optional<std::int64_t> effect_integer(const WexoLayerEffectsDictionary& dictionary, const std::string& key) {
  const WexoEffectValue* value = find_number(dictionary, key);
  if (value == nullptr) return std::nullopt;
  return as_integer(*value);
}

// Lists the fixed keys only, without the "ord." and "flt." ones, whose number varies.
std::vector<std::string> layer_effect_keys() {
  std::vector<std::string> keys;
  for (const FixedKey& k : kFixedKeys) keys.emplace_back(k.key);
  return keys;
}

std::vector<WexoFilterEffectEntry> filter_effect_entries() {
  using photodoc::filters::ParamKind;
  std::vector<WexoFilterEffectEntry> entries;
  for (const photodoc::filters::FilterSpec& spec : photodoc::filters::effect_catalog()) {
    // Only filters whose parameters are all plain numbers are offered. One with no parameters
    // passes too, since all_of is true for an empty range.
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

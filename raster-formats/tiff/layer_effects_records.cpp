/*
 * Turns a layer's style into a JSON object and puts such an object back onto a layer. Both
 * directions walk the same field list through visit_effect_fields: FxWriter copies each field out,
 * and FxReader overwrites a field only with a usable value, so the two visitors must keep matching
 * method signatures. Filters and the effect order are handled outside that walk. On reading, the
 * filters come first, because the order is normalized against the number of filters kept.
 */
#include "raster-formats/tiff/layer_effects_records.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "raster-engine/document/layer_effect_fields.h"
#include "raster-engine/filters/filter_catalog.h"

namespace phototiff {

namespace {

using photodoc::EffectColor;

// A value that int_or cannot give as an integer counts as 0, and the rest is clamped, so 300
// becomes 255 and -5 becomes 0.
std::uint8_t clamp_byte(const JsonValue& v) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v.int_or(0), 0, 255));
}

// Brings an angle into -180 to 180 with both ends kept: 270 becomes -90, -200 becomes 160, and 540
// leaves 180 after fmod and stays there.
double wrap_angle(double a) {
  a = std::fmod(a, 360.0);
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  return a;
}

// Writes one field of an effect.
struct FxWriter {
  JsonValue out = JsonValue::object();

  void flag(const char* key, bool& v) { out.set(key, JsonValue::of(v)); }
  void color(const char* key, EffectColor& c) { out.set(key, rgb_json(c.r, c.g, c.b)); }
  void opacity(const char* key, std::uint8_t& v) { out.set(key, JsonValue::of(static_cast<double>(v))); }
  // The range arguments exist only to match FxReader; values are written as they stand and limited
  // when read.
  void real(const char* key, float& v, double, double) { out.set(key, JsonValue::of(static_cast<double>(v))); }
  void size(const char* key, float& v, double) { out.set(key, JsonValue::of(static_cast<double>(v))); }
  void angle(const char* key, float& v) { out.set(key, JsonValue::of(static_cast<double>(v))); }
  void choice(const char* key, std::int32_t& v, std::int32_t) { out.set(key, JsonValue::of(static_cast<double>(v))); }
  void binary(const char* key, std::int32_t& v) { choice(key, v, 1); }
};

// Reads the fields an effect object names; anything missing, mistyped or
// not finite leaves the field as it is.
struct FxReader {
  const JsonValue& in;

  void flag(const char* key, bool& v) {
    const JsonValue& j = in.find(key);
    if (j.is_bool()) v = j.boolean;
  }
  void color(const char* key, EffectColor& c) {
    const JsonValue& j = in.find(key);
    // Anything but exactly three elements leaves the colour alone, but within a triple a bad
    // element becomes 0: [300, "x", 12] gives 255, 0, 12.
    if (!j.is_array() || j.items.size() != 3) return;
    const auto channel = [](const JsonValue& e) { return e.is_real() ? clamp_byte(e) : std::uint8_t{0}; };
    c = EffectColor{channel(j.items[0]), channel(j.items[1]), channel(j.items[2])};
  }
  void opacity(const char* key, std::uint8_t& v) {
    const JsonValue& j = in.find(key);
    if (j.is_real()) v = clamp_byte(j);
  }
  void real(const char* key, float& v, double lo, double hi) {
    const JsonValue& j = in.find(key);
    if (j.is_number() && std::isfinite(j.number)) v = static_cast<float>(std::clamp(j.number, lo, hi));
  }
  void size(const char* key, float& v, double max) { real(key, v, 0, max); }
  void angle(const char* key, float& v) {
    const JsonValue& j = in.find(key);
    if (j.is_number() && std::isfinite(j.number)) v = static_cast<float>(wrap_angle(j.number));
  }
  void choice(const char* key, std::int32_t& v, std::int32_t last) {
    const JsonValue& j = in.find(key);
    if (!j.is_real()) return;
    const std::int64_t n = j.int_or(-1);
    // An index outside 0 to last is ignored rather than clamped, since the nearest choice would be
    // a different setting and not an approximation of this one.
    if (n >= 0 && n <= last) v = static_cast<std::int32_t>(n);
  }
  void binary(const char* key, std::int32_t& v) { choice(key, v, 1); }
};

// The numeric arguments kept for a filter: finite ones only, and for a
// catalogue filter only its declared keys, clamped to their ranges.
void add_param(photodoc::FilterEffect& effect, const photodoc::filters::FilterSpec* spec, const std::string& key,
               double value) {
  if (!std::isfinite(value)) return;
  if (spec != nullptr) {
    const auto p = std::find_if(spec->params.begin(), spec->params.end(),
                                [&](const photodoc::filters::FilterParam& param) { return param.key == key; });
    if (p == spec->params.end()) return;
    // A parameter whose declared maximum is not above its minimum has no usable range, so its
    // value passes unclamped; std::clamp is undefined when the bounds are reversed.
    if (p->max > p->min) value = std::clamp(value, p->min, p->max);
  }
  effect.params[key] = value;
}

photodoc::FilterEffect read_filter(const JsonValue& element) {
  photodoc::FilterEffect effect;
  effect.on = json_bool(element, "on", true);
  effect.id = json_string(element, "id", std::string());
  // An entry without an id comes back empty, and apply_layer_effects_json drops it.
  if (effect.id.empty()) return effect;
  // Null for an id the catalogue does not know; add_param then keeps every finite number under its
  // own key.
  const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter(effect.id);
  const JsonValue& params = element.find("params");
  if (params.is_object())
    for (const JsonMember& m : params.members)
      if (m.value.is_number()) add_param(effect, spec, m.key, m.value.number);
  const JsonValue& blobs = element.find("blobs");
  if (blobs.is_object())
    for (const JsonMember& m : blobs.members)
      if (m.value.is_string()) effect.blobs[m.key] = m.value.text;
  return effect;
}

}  // namespace

JsonValue rgb_json(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  JsonValue a = JsonValue::array();
  a.push(JsonValue::of(static_cast<double>(r)));
  a.push(JsonValue::of(static_cast<double>(g)));
  a.push(JsonValue::of(static_cast<double>(b)));
  return a;
}

JsonValue layer_effects_json(const photodoc::Layer& layer) {
  // A copy, because the visitors take fields by non-const reference and the layer is const here.
  photodoc::LayerEffects fx = layer.effects();
  JsonValue out = JsonValue::object();
  photodoc::each_layer_effect(fx, [&](const char* key, const char*, auto& effect) {
    FxWriter w;
    photodoc::visit_effect_fields(w, effect);
    out.set(key, std::move(w.out));
  });
  // Left out when there are no filters. On reading, a missing key keeps the layer's filters, while
  // an empty array clears them.
  if (!layer.filters.empty()) {
    JsonValue filters = JsonValue::array();
    for (const photodoc::FilterEffect& f : layer.filters) {
      JsonValue e = JsonValue::object();
      e.set("on", JsonValue::of(f.on));
      e.set("id", JsonValue::of(f.id));
      // std::map keeps its keys in ascending byte order.
      JsonValue params = JsonValue::object();
      for (const auto& [name, value] : f.params) params.set(name, JsonValue::of(value));
      e.set("params", std::move(params));
      if (!f.blobs.empty()) {
        JsonValue blobs = JsonValue::object();
        for (const auto& [name, value] : f.blobs) blobs.set(name, JsonValue::of(value));
        e.set("blobs", std::move(blobs));
      }
      filters.push(std::move(e));
    }
    out.set("filters", std::move(filters));
  }
  if (!layer.order.empty()) {
    JsonValue order = JsonValue::array();
    for (const std::int32_t id : layer.order) order.push(JsonValue::of(static_cast<double>(id)));
    out.set("order", std::move(order));
  }
  return out;
}

void apply_layer_effects_json(const JsonValue& fx, photodoc::Layer& layer) {
  if (!fx.is_object()) return;
  photodoc::each_layer_effect(layer.effects(), [&](const char* key, const char*, auto& effect) {
    const JsonValue& object = fx.find(key);
    // An effect the object does not name keeps all its fields.
    if (!object.is_object()) return;
    FxReader r{object};
    photodoc::visit_effect_fields(r, effect);
  });
  // Runs for every "fx" object, even one that does not name the corner radius.
  if (layer.cornerRadius.radius < 0) layer.cornerRadius.radius = 0;

  const JsonValue& filters = fx.find("filters");
  if (filters.is_array()) {
    // The array replaces the whole filter list instead of adding to it.
    layer.filters.clear();
    for (const JsonValue& element : filters.items) {
      if (!element.is_object()) continue;
      photodoc::FilterEffect effect = read_filter(element);
      if (!effect.id.empty()) layer.filters.push_back(std::move(effect));
    }
  }
  const JsonValue& order = fx.find("order");
  if (order.is_array()) {
    std::vector<std::int32_t> ids;
    ids.reserve(order.items.size());
    // Clamped to -1 to 2^30 so that the cast to 32 bits cannot overflow; an entry without an
    // integer becomes -1 and is left to normalize_effect_order.
    for (const JsonValue& e : order.items)
      ids.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(e.int_or(-1), -1, 1 << 30)));
    // Must be counted after the list above is rebuilt, since entries dropped there no longer take
    // part in the order.
    const auto count = static_cast<std::int32_t>(layer.filters.size());
    std::vector<std::int32_t> normal = photodoc::normalize_effect_order(ids, count);
    // The canonical order is stored as an empty list, which layer_effects_json then writes as no
    // "order" key at all.
    if (normal == photodoc::canonical_effect_order(count)) normal.clear();
    layer.order = std::move(normal);
  }
}

}  // namespace phototiff

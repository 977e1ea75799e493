/*
 * Turns the settings record into JSON and back, and applies the rules by which stored values are
 * read. One field list drives the encoder and both decoders, and overloads chosen by field type do
 * the checking, reading and naming. The strict decoder gives up at the first bad field, while the
 * repairing one goes on and reports each. The accessors further down replace unusable values when
 * they are read and leave the record itself unchanged.
 */
#include "packages/utilities/settings/CRSettings.h"

#include <cmath>

#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/units/WexoSetupUnits.h"
#include "platform/set_error.h"
#include "platform/user_defaults.h"

namespace {

using json = nlohmann::json;

// Every field with its JSON key, in record order; the codec reads this list only.
template <class Record, class Visit>
void for_each_field(Record& s, Visit&& v) {
  // Record is deduced const for encoding and mutable for decoding, so one list serves both. A
  // field left out here would be neither saved nor loaded, and would silently keep its default.
  v("view_rulers", s.view_rulers);
  v("view_wireframes", s.view_wireframes);
  v("pixel_perfect", s.pixel_perfect);
  v("pixel_preview", s.pixel_preview);
  v("units", s.units);
  v("paint_fill_shape", s.paint_fill_shape);
  v("paint_stroke_shape", s.paint_stroke_shape);
  v("paint_fill_text", s.paint_fill_text);
  v("paint_stroke_text", s.paint_stroke_text);
  v("stroke_width_shape", s.stroke_width_shape);
  v("font_family_text", s.font_family_text);
  v("font_size_text", s.font_size_text);
  v("native_rulers_debug", s.native_rulers_debug);
  v("ruler_units", s.ruler_units);
  v("gpu_window_open", s.gpu_window_open);
  v("render_engine_master", s.render_engine_master);
  v("realtime_zoom", s.realtime_zoom);
  v("sample_document_opened", s.sample_document_opened);
  v("recent_font_families", s.recent_font_families);
  v("round_corners_radius", s.round_corners_radius);
  v("feedback_intro_hidden", s.feedback_intro_hidden);
  v("ai_speed_id", s.ai_speed_id);
  v("lut_preview", s.lut_preview);
  v("lut_preview_path", s.lut_preview_path);
  v("lut_preview_preset", s.lut_preview_preset);
  v("layers_row_size", s.layers_row_size);
  v("opaque_panels", s.opaque_panels);
  v("bake_lut_preview_on_save", s.bake_lut_preview_on_save);
}

// Lets the codec choose at compile time between optional and required handling. The codec strips
// const and references from the field type first, because this match is exact.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The pointer only selects the overload and is never read. A new field type needs its own overload
// here, in read_value and in finite_value.
const char* type_name(const bool*) { return "a boolean"; }
const char* type_name(const std::string*) { return "a text"; }
const char* type_name(const double*) { return "a number"; }
const char* type_name(const std::int64_t*) { return "a whole number"; }
const char* type_name(const std::vector<std::string>*) { return "a list of texts"; }

// The read_value overloads write to out only on success and do not convert between kinds: a stored
// 1 is not a boolean, and "12" is not a number.
bool read_value(const json& v, bool* out) {
  if (!v.is_boolean()) return false;
  *out = v.get<bool>();
  return true;
}
bool read_value(const json& v, std::string* out) {
  if (!v.is_string()) return false;
  *out = v.get<std::string>();
  return true;
}
bool read_value(const json& v, double* out) {
  // Whole numbers pass too, so a stored 12 reads as 12.0.
  if (!v.is_number()) return false;
  *out = v.get<double>();
  return true;
}
bool read_value(const json& v, std::int64_t* out) {
  if (v.is_number_integer()) {
    // The library counts unsigned values as integers, and converting one above the signed maximum
    // would wrap: 9223372036854775808 would turn negative. Such a value is refused.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return false;
    *out = v.get<std::int64_t>();
    return true;
  }
  if (!v.is_number_float()) return false;
  // The range must be checked before the cast, which is undefined outside it. The upper bound is
  // exclusive because 2^63 is exact as a double but one too large for the integer. NaN fails the
  // comparisons and is refused, as is 2.5.
  double d = v.get<double>();
  // A whole number written with a fraction part (3.0) is still whole.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || std::trunc(d) != d) return false;
  *out = static_cast<std::int64_t>(d);
  return true;
}
bool read_value(const json& v, std::vector<std::string>* out) {
  if (!v.is_array()) return false;
  // Items are gathered aside, so a non-text item halfway through leaves out as it was.
  std::vector<std::string> list;
  for (const json& item : v) {
    if (!item.is_string()) return false;
    list.push_back(item.get<std::string>());
  }
  *out = std::move(list);
  return true;
}

bool finite_value(const bool&) { return true; }
bool finite_value(const std::string&) { return true; }
bool finite_value(const std::int64_t&) { return true; }
bool finite_value(const std::vector<std::string>&) { return true; }
// Only doubles can fail; the other overloads let the generic encoder compile for every field type.
// The JSON library writes NaN and infinity as null, which would read back as an absent value.
bool finite_value(const double& d) { return std::isfinite(d); }


}  // namespace

// The match is exact, so "Skia" gives none.
std::optional<WexoRenderMaster> wexo_render_master_from_raw(std::string_view raw) {
  if (raw == "webview") return WexoRenderMaster::webview;
  if (raw == "skia") return WexoRenderMaster::skia;
  return std::nullopt;
}

bool CRSettings::to_json(json* out, std::string* err) const {
  json object = json::object();
  bool ok = true;
  for_each_field(*this, [&](const char* key, const auto& field) {
    // A visitor cannot stop the walk, so after a failure the remaining fields are skipped. The
    // error therefore names the first bad field.
    if (!ok) return;
    using Field = std::decay_t<decltype(field)>;
    if constexpr (IsOptional<Field>::value) {
      // This leaves only the visitor, so the key is omitted and the walk goes on.
      if (!field) return;
      if (!finite_value(*field)) {
        ok = false;
        platform::set_error(err, std::string("The value of ") + key + " is not a finite number, so the record cannot be written as JSON.");
        return;
      }
      object[key] = *field;
    } else {
      if (!finite_value(field)) {
        ok = false;
        platform::set_error(err, std::string("The value of ") + key + " is not a finite number, so the record cannot be written as JSON.");
        return;
      }
      object[key] = field;
    }
  });
  // out is assigned only on success; a failed call leaves the caller's value alone.
  if (ok) *out = std::move(object);
  return ok;
}

std::optional<CRSettings> CRSettings::from_json(const json& stored, std::string* err) {
  if (!stored.is_object()) {
    platform::set_error(err, "The stored settings are not a JSON object.");
    return std::nullopt;
  }
  CRSettings record;
  bool ok = true;
  for_each_field(record, [&](const char* key, auto& field) {
    if (!ok) return;
    using Field = std::decay_t<decltype(field)>;
    auto it = stored.find(key);
    // An explicit null counts as a missing key, for required and optional fields alike.
    bool missing = it == stored.end() || it->is_null();
    if constexpr (IsOptional<Field>::value) {
      if (missing) {
        field.reset();
        return;
      }
      typename Field::value_type value{};
      if (!read_value(*it, &value)) {
        ok = false;
        platform::set_error(err, std::string("The stored settings hold a value of the wrong type for \"") + key + "\" (" +
                           type_name(&value) + " was expected).");
        return;
      }
      field = std::move(value);
    } else {
      if (missing) {
        ok = false;
        platform::set_error(err, std::string("The stored settings have no value for the key \"") + key + "\".");
        return;
      }
      // Reading straight into the record is fine here, since a failure discards the whole record.
      if (!read_value(*it, &field)) {
        ok = false;
        platform::set_error(err, std::string("The stored settings hold a value of the wrong type for \"") + key + "\" (" +
                           type_name(&field) + " was expected).");
      }
    }
  });
  if (!ok) return std::nullopt;
  return record;
}

CRSettings CRSettings::repaired_from_json(const json& stored, std::vector<std::string>* problems) {
  // Starts from the defaults, and each readable value then replaces its own. For {"view_rulers":
  // 1, "units": "mm"} the result has rulers on by default and units "mm", with four problems: one
  // wrong type and three missing required fields.
  CRSettings record;
  auto problem = [&](std::string sentence) {
    // A null problems list drops the sentences; the repair is the same.
    if (problems) problems->push_back(std::move(sentence));
  };
  if (!stored.is_object()) {
    problem("The stored settings are not a JSON object.");
    return record;
  }
  for_each_field(record, [&](const char* key, auto& field) {
    using Field = std::decay_t<decltype(field)>;
    auto it = stored.find(key);
    const bool missing = it == stored.end() || it->is_null();
    if constexpr (IsOptional<Field>::value) {
      // An absent optional is normal, so it adds no problem.
      if (missing) return;
      typename Field::value_type value{};
      if (read_value(*it, &value)) {
        field = std::move(value);
      } else {
        problem(std::string("The stored settings hold a value of the wrong type for \"") + key + "\" (" +
                type_name(&value) + " was expected); it is left unset.");
      }
    } else {
      if (missing) {
        problem(std::string("The stored settings have no value for the key \"") + key + "\"; the default is used.");
        return;
      }
      // Read into a temporary, so that a wrong type leaves the default in the record.
      Field value{};
      if (read_value(*it, &value)) {
        field = std::move(value);
      } else {
        problem(std::string("The stored settings hold a value of the wrong type for \"") + key + "\" (" +
                type_name(&value) + " was expected); the default is used.");
      }
    }
  });
  return record;
}

double CRSettings::points_per_document_unit() const { return wexo_setup_unit(unitIndex(units)).points_per_unit; }

const std::vector<std::string_view>& CRSettings::ruler_unit_list() {
  static const std::vector<std::string_view> list = {"px", "in", "cm", "mm", "pt", "pc", "%"};
  return list;
}

// The returned view points into the static list, not into ruler_units, so it stays valid after the
// record changes or goes away. Matching is exact: "IN" gives "px".
std::string_view CRSettings::ruler_unit() const {
  if (ruler_units)
    for (std::string_view unit : ruler_unit_list())
      if (unit == *ruler_units) return unit;
  return "px";
}

// A width of 0 is accepted; negative and non-finite widths count as unset.
std::optional<double> CRSettings::stroke_width_for_new_shapes() const {
  if (stroke_width_shape && std::isfinite(*stroke_width_shape) && *stroke_width_shape >= 0) return stroke_width_shape;
  return std::nullopt;
}

std::optional<std::string> CRSettings::font_family_for_new_text() const {
  if (font_family_text && !font_family_text->empty()) return font_family_text;
  return std::nullopt;
}

// Unlike a stroke width, a size of 0 is refused.
std::optional<double> CRSettings::font_size_for_new_text() const {
  if (font_size_text && std::isfinite(*font_size_text) && *font_size_text > 0) return font_size_text;
  return std::nullopt;
}

// Out-of-range values are not clamped: 100 stays 100, but 250 gives 10.
double CRSettings::round_corners_start_radius() const {
  if (round_corners_radius && std::isfinite(*round_corners_radius) && *round_corners_radius > 0 &&
      *round_corners_radius <= 100)
    return *round_corners_radius;
  return 10;
}

bool CRSettings::bake_lut_preview_on_save_on(const platform::UserDefaults& defaults) const {
  nlohmann::json stored = defaults.get_json("WexoDivuzBakeLUTPreview");
  // A value of another kind, such as a number, is ignored; the record's field decides next, and
  // true stands in when that is unset.
  if (stored.is_boolean()) return stored.get<bool>();
  return bake_lut_preview_on_save.value_or(true);
}

// " ff8800 " becomes "#ff8800", "NONE" becomes "none", and blank text becomes absent.
std::optional<std::string> normalized_paint(const std::optional<std::string>& paint) {
  if (!paint) return std::nullopt;
  std::string text = trimmed(*paint);
  if (text.empty()) return std::nullopt;
  std::string lower;
  // The lowered copy serves only the comparison with "none", so a colour keeps its letter case.
  // Only ASCII letters are changed.
  for (char c : text) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower == "none") return std::string("none");
  if (text[0] != '#') text.insert(text.begin(), '#');
  return text;
}

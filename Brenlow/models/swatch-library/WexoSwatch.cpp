/*
 * Holds the rules for a library swatch: its colour texts, its tints, how it is matched with
 * others, and its JSON form. Inside, decoding reports trouble by throwing DecodeError, which the
 * public single-record readers turn into an error text and an empty result; the library readers
 * build on those and stop at the first bad record. Tints are derived data: their hex and inks are
 * worked out from the parent by swatchRowColor, which has to run again when the parent's colour
 * changes.
 */
#include "Brenlow/models/swatch-library/WexoSwatch.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Brenlow/models/controls/colour_values.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "platform/set_error.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

using nlohmann::json;

// Halves round away from zero: 37.5 gives "38".
std::string roundedText(double value) { return std::to_string(static_cast<long long>(std::llround(value))); }

// Changes ASCII letters only and ignores the locale, so the bytes of other UTF-8 characters stay
// whole; "É" and "é" remain different.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  return out;
}

std::string uppered(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) { return lowered(a) == lowered(b); }

// Lets NaN through for the caller to decide: tintedHex then returns the plain hex, while
// swatchRowColor takes it as 0.
double clampPercent(double p) {
  if (std::isnan(p)) return p;
  return p <= 0 ? 0 : p > 100 ? 100 : p;
}

double unitChannel(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// Reading fails with the key and the reason, as a decoder's error does.
struct DecodeError {
  // Becomes the caller's error text in swatchFromJson and gradientPayloadFromJson, the two places
  // that catch this type.
  std::string sentence;
};

// Treats a null value like a missing key, which is what makes null acceptable for optional fields.
// The pointer leads into `object` and lives no longer than it.
const json* member(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

// Looks the key up without member(), so a null here is reported as a wrong type and not as
// missing.
std::string requiredText(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) throw DecodeError{std::string("The key \"") + key + "\" is missing."};
  if (!found->is_string()) throw DecodeError{std::string("The value of \"") + key + "\" is not a text."};
  return found->get<std::string>();
}

double requiredNumber(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) throw DecodeError{std::string("The key \"") + key + "\" is missing."};
  if (!found->is_number()) throw DecodeError{std::string("The value of \"") + key + "\" is not a number."};
  return found->get<double>();
}

std::optional<std::string> optionalText(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) throw DecodeError{std::string("The value of \"") + key + "\" is not a text."};
  return value->get<std::string>();
}

std::optional<double> optionalNumber(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_number()) throw DecodeError{std::string("The value of \"") + key + "\" is not a number."};
  return value->get<double>();
}

void requireObject(const json& value, const char* what) {
  if (!value.is_object()) throw DecodeError{std::string("A ") + what + " is not an object."};
}

WexoSwatchGradientStop decodeStop(const json& object) {
  // Checked first because find on a value that is no object simply finds nothing, and the error
  // would then name a missing key.
  requireObject(object, "gradient stop");
  WexoSwatchGradientStop stop;
  stop.offset = requiredNumber(object, "offset");
  stop.color = requiredText(object, "color");
  stop.opacity = optionalNumber(object, "opacity");
  return stop;
}

// An empty "stops" array is accepted, but the key itself must be there.
WexoGradientPayload decodeGradient(const json& object) {
  requireObject(object, "gradient");
  WexoGradientPayload payload;
  payload.type = requiredText(object, "type");
  auto stops = object.find("stops");
  if (stops == object.end()) throw DecodeError{"The key \"stops\" is missing."};
  if (!stops->is_array()) throw DecodeError{"The value of \"stops\" is not an array."};
  for (const json& stop : *stops) payload.stops.push_back(decodeStop(stop));
  payload.units = optionalText(object, "units");
  if (const json* coords = member(object, "coords")) {
    if (!coords->is_object()) throw DecodeError{"The value of \"coords\" is not an object."};
    std::map<std::string, double> values;
    for (auto it = coords->begin(); it != coords->end(); ++it) {
      // A null inside "coords" is refused, although a null "coords" as a whole counts as absent.
      if (!it->is_number()) throw DecodeError{"A value of \"coords\" is not a number."};
      values[it.key()] = it->get<double>();
    }
    payload.coords = std::move(values);
  }
  payload.angle = optionalNumber(object, "angle");
  return payload;
}

// Checks types, not meaning: the hex may be any text, and a record with only some of the inks is
// read as it is and then counts as RGB, since isCMYK wants all four. The fields are read in a
// fixed order, so the first bad one in that order is the one reported.
WexoSwatch decodeSwatch(const json& object) {
  requireObject(object, "swatch");
  WexoSwatch swatch(requiredText(object, "id"));
  swatch.name = requiredText(object, "name");
  swatch.hex = requiredText(object, "hex");
  swatch.c = optionalNumber(object, "c");
  swatch.m = optionalNumber(object, "m");
  swatch.y = optionalNumber(object, "y");
  swatch.k = optionalNumber(object, "k");
  swatch.parentId = optionalText(object, "parentId");
  swatch.tintPercent = optionalNumber(object, "tintPercent");
  swatch.spotLibrary = optionalText(object, "spotLibrary");
  if (const json* gradient = member(object, "gradient")) swatch.gradient = decodeGradient(*gradient);
  swatch.group = optionalText(object, "group");
  if (const json* order = member(object, "groupOrder")) {
    if (!order->is_array()) throw DecodeError{"The value of \"groupOrder\" is not an array."};
    std::vector<std::string> names;
    for (const json& name : *order) {
      if (!name.is_string()) throw DecodeError{"A group name is not a text."};
      names.push_back(name.get<std::string>());
    }
    swatch.groupOrder = std::move(names);
  }
  return swatch;
}

// A library is an array of objects holding a gradient with stops: a few
// levels; anything far deeper is refused before the recursive parser sees it.
constexpr int kMaxLibraryNesting = 32;

// Counts open brackets outside strings and stops at the first one past `limit`. A library whose
// swatch has a gradient with stops reaches 5: array, swatch, gradient, stops, stop. It does not
// check that brackets match; that is left to the parser.
bool jsonNestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (inString) {
      if (ch == '\\') {
        // Skips the escaped character, so that \" does not end the string and a bracket after it
        // is still seen as text.
        ++i;
      } else if (ch == '"') {
        inString = false;
      }
    } else if (ch == '"') {
      inString = true;
    } else if (ch == '[' || ch == '{') {
      if (++depth > limit) return false;
    } else if (ch == ']' || ch == '}') {
      --depth;
    }
  }
  return true;
}

// An unset value writes no key at all, which the optional readers take as absent.
template <typename T>
void put(json& object, const char* key, const std::optional<T>& value) {
  if (value) object[key] = *value;
}

}  // namespace

WexoSwatch::WexoSwatch() : id(platform::random_uuid_text()) {}

bool WexoSwatch::isNone() const { return equalsIgnoringCase(hex, "none"); }

// Inks are already percentages and are only rounded; RGB channels come as 0 to 1 and are scaled,
// so "#FF8000" reads "R=255 G=128 B=0".
std::string WexoSwatch::componentsDescription() const {
  if (isCMYK()) return "C=" + roundedText(*c) + " M=" + roundedText(*m) + " Y=" + roundedText(*y) + " K=" + roundedText(*k);
  const WexoRgb rgb = rgbFromHex(hex);
  return "R=" + roundedText(rgb.r * 255) + " G=" + roundedText(rgb.g * 255) + " B=" + roundedText(rgb.b * 255);
}

std::string WexoSwatch::valueDescription() const {
  if (isNone() || isGradient()) return name;
  if (isCMYK()) return componentsDescription();
  return componentsDescription() + " " + uppered(hex);
}

// Tells whether the name is empty or merely repeats the colour, ignoring case and outer blanks. It
// compares with the present hex and inks, so the answer can change as soon as the colour does.
bool WexoSwatch::hasGeneratedName() const {
  if (isNone() || isGradient() || isTint()) return false;
  const std::string trimmed = trimBlanks(name);
  if (trimmed.empty()) return true;
  return equalsIgnoringCase(trimmed, hex) || equalsIgnoringCase(trimmed, componentsDescription()) ||
         equalsIgnoringCase(trimmed, valueDescription());
}

// A CMYK swatch has its inks scaled and converted again; any other is mixed with white. At 25
// percent t is 0.75, so a channel of 0 rises to 0.75 and one of 1 stays; at 0 percent the result
// is white.
std::string WexoSwatch::tintedHex(double percentage) const {
  const double p = clampPercent(percentage);
  // Written as a negation so that NaN also returns here. The hex goes back exactly as stored,
  // without being normalized.
  if (isNone() || !(p < 100)) return hex;
  if (isCMYK()) {
    const double f = p / 100;
    const WexoColorValue rgb = WexoColorCache::color(f * *c / 100, f * *m / 100, f * *y / 100, f * *k / 100);
    return hexRGB(unitChannel(rgb.r), unitChannel(rgb.g), unitChannel(rgb.b));
  }
  const WexoRgb rgb = rgbFromHex(hex);
  const double t = 1 - p / 100;
  return hexRGB(unitChannel(rgb.r + t * (1 - rgb.r)), unitChannel(rgb.g + t * (1 - rgb.g)), unitChannel(rgb.b + t * (1 - rgb.b)));
}

// Does nothing without a tintPercent, and does not check that `parent` is the swatch named by
// parentId; that is up to the caller. A parent of None makes the tint's hex "none" as well.
void WexoSwatch::swatchRowColor(const WexoSwatch& parent) {
  if (!tintPercent) return;
  const double p = std::isnan(*tintPercent) ? 0 : clampPercent(*tintPercent);
  if (!parent.isCMYK()) {
    // Inks left over from an earlier CMYK parent would keep isCMYK true and contradict the new
    // hex.
    c = m = y = k = std::nullopt;
    hex = parent.tintedHex(p);
    return;
  }
  // All four are set, so a tint of a CMYK swatch is CMYK too: M=80 at 50 percent gives M=40. The
  // hex is then taken from these scaled inks.
  c = *parent.c * p / 100;
  m = *parent.m * p / 100;
  y = *parent.y * p / 100;
  k = *parent.k * p / 100;
  hex = hexOfInks(*c, *m, *y, *k);
}

// Gives one key for the colour and one for the name; gradients have none. The name key also holds
// the colour kind and whether it is a tint: a CMYK "Deep Red" gives "n:c|b|deep red", and its tint
// "Deep Red 50%" gives "n:c|t|deep red|50%".
std::vector<std::string> WexoSwatch::libraryKeys() const {
  if (isGradient()) return {};
  if (isNone()) return {"NONE", "n:none"};
  const std::string nameKey = isTint() ? tintBaseKey(name) : lowered(name);
  return {uppered(hex), std::string("n:") + (isCMYK() ? "c" : "r") + "|" + (isTint() ? "t" : "b") + "|" + nameKey};
}

// Splits at spaces and joins the words again with single ones, so extra spaces make no difference.
// Of several percent pieces the last wins: "Blue 20% 50%" gives "blue|50%". Without one the bar
// still stands, as in "blue|".
std::string WexoSwatch::tintBaseKey(std::string_view name) {
  std::vector<std::string> words;
  std::string percent;
  std::size_t at = 0;
  while (at < name.size()) {
    if (name[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = name.find(' ', at);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view piece = name.substr(at, end - at);
    at = end;
    bool isPercent = false;
    // At least two characters, so that a lone "%" is a word and number.front() has something to
    // read.
    if (piece.size() >= 2 && piece.back() == '%') {
      std::string_view number = piece.substr(0, piece.size() - 1);
      if (number.front() == '+' || number.front() == '-') number.remove_prefix(1);
      // Whole numbers only: "12.5%" has a dot and stays a word, as does "-%", which has no digits
      // left.
      isPercent = !number.empty() && std::all_of(number.begin(), number.end(), [](char d) { return d >= '0' && d <= '9'; });
    }
    if (isPercent) {
      percent = std::string(piece);
    } else {
      words.emplace_back(piece);
    }
  }
  std::string key;
  for (const std::string& word : words) key += (key.empty() ? "" : " ") + word;
  return lowered(key + "|" + percent);
}

// Each tint gets its own id and refers to the base by parentId. The base's group and spot library
// are not carried over.
std::vector<WexoSwatch> WexoSwatch::makeTints(const WexoSwatch& base, const std::vector<double>& percentages) {
  std::vector<WexoSwatch> out{base};
  for (double percentage : percentages) {
    const double p = clampPercent(percentage);
    WexoSwatch tint;
    tint.name = tintSwatchName(base.name, p);
    tint.hex = base.hex;
    tint.parentId = base.id;
    // Has to be set before swatchRowColor, which returns at once without it. The clamped value is
    // stored, so 150 is kept as 100.
    tint.tintPercent = p;
    tint.swatchRowColor(base);
    out.push_back(std::move(tint));
  }
  return out;
}

// The order of the tests matters: None matches only None, and an RGB swatch never matches a CMYK
// one, whatever their names. After that a tint is compared by name key alone, while a plain swatch
// needs just the same name or the same hex, so a recoloured swatch that kept its name still
// matches.
bool WexoSwatch::sameLibraryColor(const WexoSwatch& d, const WexoSwatch& b) {
  if (d.isGradient()) return false;
  if (b.isNone()) return d.isNone();
  if (d.isNone() || d.isCMYK() != b.isCMYK()) return false;
  // Only `b` has to be a tint here; a plain swatch named "Blue 50%" matches the tint of that name.
  if (b.isTint()) return tintBaseKey(d.name) == tintBaseKey(b.name);
  if (d.isTint()) return false;
  return equalsIgnoringCase(d.name, b.name) || equalsIgnoringCase(d.hex, b.hex);
}

std::string tintSwatchName(std::string_view base, double percentage) {
  return std::string(base) + " " + roundedText(percentage) + "%";
}

std::string hexOfInks(double c, double m, double y, double k) {
  // WexoColorCache::color is given inks from 0 to 1, hence the division of the percentages.
  const WexoColorValue rgb = WexoColorCache::color(c / 100, m / 100, y / 100, k / 100);
  return hexRGB(unitChannel(rgb.r), unitChannel(rgb.g), unitChannel(rgb.b));
}

std::string trimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Text that is all blanks ends here; past this point a last non-blank is sure to exist, so the
  // length below is valid.
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

json gradientPayloadToJson(const WexoGradientPayload& payload) {
  json object = json::object();
  object["type"] = payload.type;
  json stops = json::array();
  for (const WexoSwatchGradientStop& stop : payload.stops) {
    json entry = {{"offset", stop.offset}, {"color", stop.color}};
    put(entry, "opacity", stop.opacity);
    stops.push_back(std::move(entry));
  }
  object["stops"] = std::move(stops);
  put(object, "units", payload.units);
  if (payload.coords) {
    json coords = json::object();
    for (const auto& [key, value] : *payload.coords) coords[key] = value;
    object["coords"] = std::move(coords);
  }
  put(object, "angle", payload.angle);
  return object;
}

// The required keys are written even when empty, because reading fails without them; the optional
// ones appear only when set.
json swatchToJson(const WexoSwatch& swatch) {
  json object = json::object();
  object["id"] = swatch.id;
  object["name"] = swatch.name;
  object["hex"] = swatch.hex;
  put(object, "c", swatch.c);
  put(object, "m", swatch.m);
  put(object, "y", swatch.y);
  put(object, "k", swatch.k);
  put(object, "parentId", swatch.parentId);
  put(object, "tintPercent", swatch.tintPercent);
  put(object, "spotLibrary", swatch.spotLibrary);
  if (swatch.gradient) object["gradient"] = gradientPayloadToJson(*swatch.gradient);
  put(object, "group", swatch.group);
  put(object, "groupOrder", swatch.groupOrder);
  return object;
}

std::optional<WexoSwatch> swatchFromJson(const json& object, std::string* err) {
  try {
    return decodeSwatch(object);
  } catch (const DecodeError& e) {
    platform::set_error(err, e.sentence);
    return std::nullopt;
  }
}

std::optional<WexoGradientPayload> gradientPayloadFromJson(const json& object, std::string* err) {
  try {
    return decodeGradient(object);
  } catch (const DecodeError& e) {
    platform::set_error(err, e.sentence);
    return std::nullopt;
  }
}

// The first bad record ends the reading, with its reason in `err`, and the records before it are
// dropped. An empty array is a valid library and gives an empty list, not an empty optional.
std::optional<std::vector<WexoSwatch>> swatchesFromJson(const json& array, std::string* err) {
  if (!array.is_array()) {
    platform::set_error(err, "The swatch library is not an array.");
    return std::nullopt;
  }
  std::vector<WexoSwatch> out;
  out.reserve(array.size());
  for (const json& object : array) {
    std::optional<WexoSwatch> swatch = swatchFromJson(object, err);
    if (!swatch) return std::nullopt;
    out.push_back(std::move(*swatch));
  }
  return out;
}

// Invalid UTF-8 in a name is replaced instead of making dump throw. Numbers that are not finite
// are written as null, so a NaN tintPercent reads back as absent.
std::string encodeSwatchLibrary(const std::vector<WexoSwatch>& swatches) {
  json array = json::array();
  for (const WexoSwatch& swatch : swatches) array.push_back(swatchToJson(swatch));
  return array.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The nesting is checked on the raw text, before any parsing. Parsing without exceptions then
// marks bad text as discarded, so "" is an error while "[]" is an empty library.
std::optional<std::vector<WexoSwatch>> decodeSwatchLibrary(std::string_view text, std::string* err) {
  if (!jsonNestingWithin(text, kMaxLibraryNesting)) {
    platform::set_error(err, "The swatch library is nested too deeply.");
    return std::nullopt;
  }
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    platform::set_error(err, "The swatch library is not JSON.");
    return std::nullopt;
  }
  return swatchesFromJson(parsed, err);
}

}  // namespace brenlow

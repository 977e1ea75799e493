/*
 * Looks up and appends CMYK swatches in a JSON swatch library, holding no state between calls.
 * Both entry points check the hex first, then hand the text to read_library, which applies the
 * size and depth limits before parsing, and walk the resulting array record by record. A hex or
 * ink value of an unexpected type reads as absent, so an odd record does not stop the walk. Only
 * the pin path changes the parsed copy and writes it out again.
 */
#include "Brenlow/models/controls/WexoCMYKPin.h"

#include <cmath>
#include <cstddef>

#include <nlohmann/json.hpp>

#include "platform/numbers.h"

namespace brenlow {

namespace {

using nlohmann::json;

// A swatch library is a flat list of small records; anything far larger or
// deeper is not one and is not parsed.
constexpr std::size_t kMaxLibraryBytes = 16u << 20;
constexpr int kMaxLibraryDepth = 16;

// Counts bracket depth in the raw text, skipping strings so that a "[" inside a name does not
// count; the escaped flag keeps \" from ending a string early. Unbalanced text can pass, since the
// parser judges that.
bool nesting_within(std::string_view text, int limit) {
  int depth = 0;
  bool quoted = false, escaped = false;
  for (char ch : text) {
    if (quoted) {
      if (escaped) escaped = false;
      else if (ch == '\\') escaped = true;
      else if (ch == '"') quoted = false;
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == '[' || ch == '{') {
      if (++depth > limit) return false;
    } else if (ch == ']' || ch == '}') {
      --depth;
    }
  }
  return true;
}

std::optional<json> read_library(std::string_view text) {
  if (text.size() > kMaxLibraryBytes || !nesting_within(text, kMaxLibraryDepth)) return std::nullopt;
  // The false argument turns off exceptions: malformed text yields a discarded value, which the
  // next line tests.
  json library = json::parse(text, nullptr, false);
  if (library.is_discarded() || !library.is_array()) return std::nullopt;
  return library;
}

bool is_pin_hex(std::string_view hex) { return hex.size() == 7 && hex.front() == '#'; }

bool same_text_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string text_of(const json& swatch, const char* key) {
  const auto found = swatch.find(key);
  return found != swatch.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A key set to null counts as missing, so "gradient": null leaves a swatch plain.
bool has(const json& swatch, const char* key) {
  const auto found = swatch.find(key);
  return found != swatch.end() && !found->is_null();
}

std::optional<WexoCMYKPercent> cmyk_of(const json& swatch) {
  double v[4];
  const char* keys[4] = {"c", "m", "y", "k"};
  for (int i = 0; i < 4; ++i) {
    const auto found = swatch.find(keys[i]);
    if (found == swatch.end() || !found->is_number()) return std::nullopt;
    v[i] = found->get<double>();
  }
  return WexoCMYKPercent{v[0], v[1], v[2], v[3]};
}

bool close_to(const WexoCMYKPercent& a, const WexoCMYKPercent& b) {
  return std::abs(a.c - b.c) < 0.005 && std::abs(a.m - b.m) < 0.005 && std::abs(a.y - b.y) < 0.005 &&
         std::abs(a.k - b.k) < 0.005;
}

// Rounding happens before formatting, so 12.5 gives 13 whatever tie rule the formatter has.
std::string whole(double value) { return platform::format_fixed(std::round(value), 0); }

}  // namespace

std::optional<WexoCMYKPercent> swatchCMYKFor(std::string_view library_json, std::string_view hex) {
  if (!is_pin_hex(hex)) return std::nullopt;
  const std::optional<json> library = read_library(library_json);
  if (!library) return std::nullopt;
  for (const json& swatch : *library) {
    if (!swatch.is_object() || has(swatch, "gradient")) continue;
    if (!same_text_ignoring_case(text_of(swatch, "hex"), hex)) continue;
    // A matching swatch with a missing or non-numeric ink does not end the search; a later one of
    // the same hex may still answer.
    if (std::optional<WexoCMYKPercent> cmyk = cmyk_of(swatch)) return cmyk;
  }
  return std::nullopt;
}

std::optional<std::string> pinCMYKInLibrary(std::string_view library_json, std::string_view hex,
                                            const WexoCMYKPercent& cmyk, const std::function<std::string()>& new_id) {
  if (!is_pin_hex(hex) || !new_id) return std::nullopt;
  std::optional<json> library = read_library(library_json);
  if (!library) return std::nullopt;
  for (const json& swatch : *library) {
    if (!swatch.is_object() || has(swatch, "gradient")) continue;
    const std::string own = text_of(swatch, "hex");
    if (same_text_ignoring_case(own, "none")) continue;
    // Both keys must be set for a swatch to count as a tint; with one alone it can still block the
    // pin.
    if (has(swatch, "parentId") && has(swatch, "tintPercent")) continue;
    if (!same_text_ignoring_case(own, hex)) continue;
    if (std::optional<WexoCMYKPercent> held = cmyk_of(swatch); held && close_to(*held, cmyk)) return std::nullopt;
  }
  // new_id runs only once every refusal is past, so a rejected pin uses up no id.
  library->push_back(json{{"id", new_id()},
                          {"name", cmykDescription(cmyk)},
                          {"hex", std::string(hex)},
                          {"c", cmyk.c},
                          {"m", cmyk.m},
                          {"y", cmyk.y},
                          {"k", cmyk.k}});
  // The whole array is serialised anew: whitespace and key order of the old text are not kept.
  return library->dump();
}

std::string cmykDescription(const WexoCMYKPercent& cmyk) {
  return "C=" + whole(cmyk.c) + " M=" + whole(cmyk.m) + " Y=" + whole(cmyk.y) + " K=" + whole(cmyk.k);
}

std::string cmykPinLogLine(const WexoCMYKPercent& cmyk, std::string_view target, std::string_view hex) {
  return "Wexo-1276: pinned CMYK " + whole(cmyk.c) + "/" + whole(cmyk.m) + "/" + whole(cmyk.y) + "/" +
         whole(cmyk.k) + " to " + std::string(target) + " " + std::string(hex);
}

}  // namespace brenlow

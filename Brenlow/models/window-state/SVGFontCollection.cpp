// The font catalogue: facade axes and family facts behind process caches.

#include "Brenlow/models/window-state/SVGFontCollection.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/font_families.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/serial_queue.h"
#include "platform/utf8.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

// Compares plain ASCII values, with no locale involved, so the bytes of a multi-byte UTF-8
// character are not taken for blanks.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Characters, not bytes; a malformed sequence counts its bytes one by one.
std::size_t character_count(std::string_view text) {
  std::size_t count = 0, pos = 0;
  char32_t c = 0;
  while (pos < text.size()) {
    if (!platform::next_code_point(text, &pos, &c)) ++pos;
    ++count;
  }
  return count;
}

// A map behind its own mutex, since callers and the prewarm queue may use it at once. A lookup
// returns a copy, so no reference into the map escapes the lock, and storing a family again
// replaces its earlier answer.
template <class Value>
class FamilyCache {
 public:
  std::optional<Value> find(const std::string& family) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = map_.find(family);
    if (it == map_.end()) return std::nullopt;
    return it->second;
  }
  void store(const std::string& family, Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_[family] = std::move(value);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Value> map_;
};

// Made on first use and never destroyed: a prewarm may still run at exit.
struct Caches {
  FamilyCache<SVGFontCollection::Axes> axes;
  FamilyCache<bool> variable;
  FamilyCache<bool> faces;
  FamilyCache<bool> colour;
  std::mutex warmed_lock;
  bool warmed = false;
};

Caches& caches() {
  static Caches* shared = new Caches();
  return *shared;
}

// Left undeleted like the caches, so no destructor runs at exit while a job may still be using the
// queue.
platform::SerialQueue& prewarm_queue() {
  static platform::SerialQueue* queue = new platform::SerialQueue("korvi.fonts.prewarm");
  return *queue;
}

// Wider axes get coarser steps, each bound included: 100 to 900 spans 800 and steps by 1, 75 to
// 100 spans 25 and steps by 0.5, 0 to 1 steps by 0.001.
double axis_step(double span) {
  if (span >= 100) return 1;
  if (span >= 20) return 0.5;
  if (span >= 2) return 0.01;
  return 0.001;
}

// A double, an integer or a text that reads in full as a number.
std::optional<double> dictionary_number(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    double parsed = 0;
    if (platform::parse_double(value.get_ref<const std::string&>(), &parsed)) return parsed;
  }
  return std::nullopt;
}

// Runs the probe only on a miss and with no lock held, so slow font work does not block other
// lookups. Two threads may therefore probe the same family at once; both store their answer. A
// blank name gives false or an empty map and is not cached.
template <class Value, class Probe>
Value cached_fact(FamilyCache<Value>& cache, std::string_view family, Probe probe) {
  const std::string name(trimmed(family));
  if (name.empty()) return Value{};
  if (std::optional<Value> known = cache.find(name)) return *known;
  Value answer = probe(name);
  cache.store(name, answer);
  return answer;
}

}  // namespace

std::optional<SVGFontAxis> SVGFontAxis::fromDictionary(const nlohmann::json& dict) {
  if (!dict.is_object()) return std::nullopt;
  auto name = dict.find("name");
  auto range = dict.find("range");
  auto value = dict.find("value");
  if (name == dict.end() || !name->is_string() || range == dict.end() || !range->is_array() || value == dict.end())
    return std::nullopt;
  SVGFontAxis axis;
  axis.name = name->get<std::string>();
  for (const nlohmann::json& element : *range) {
    std::optional<double> number = dictionary_number(element);
    // One unreadable element rejects the whole axis; skipping it would shift the later elements to
    // other positions. The length is not checked, so an empty range is accepted.
    if (!number) return std::nullopt;
    axis.range.push_back(*number);
  }
  std::optional<double> number = dictionary_number(*value);
  if (!number) return std::nullopt;
  axis.value = *number;
  // The step is optional: one that does not read leaves it unset and the axis still counts.
  if (auto step = dict.find("step"); step != dict.end()) axis.step = dictionary_number(*step);
  return axis;
}

std::optional<SVGFont> SVGFont::fromDictionary(std::string_view family, const nlohmann::json& dict) {
  if (!dict.is_object()) return std::nullopt;
  auto axes = dict.find("axes");
  if (axes == dict.end() || !axes->is_object()) return std::nullopt;
  SVGFont font;
  // Equality covers the id, so two fonts read from the same dictionary compare unequal.
  font.id = platform::random_uuid_text();
  font.font_name = std::string(family);
  for (auto it = axes->begin(); it != axes->end(); ++it) {
    if (!it.value().is_object()) continue;
    if (std::optional<SVGFontAxis> axis = SVGFontAxis::fromDictionary(it.value())) font.axes[it.key()] = *axis;
  }
  return font;
}

SVGFontCollection::Axes SVGFontCollection::axesForFamily(std::string_view family) {
  return cached_fact(caches().axes, family, [](const std::string& name) {
    Axes axes;
    for (const skiabridge::WexoSkiaModel::VariationAxis& found : skiabridge::WexoSkiaModel::fontVariationAxes(name)) {
      // Written as a negation so that NaN bounds are skipped too; a test for min >= max would let
      // them through. Equal ends leave nothing to slide.
      if (found.hidden || !(found.min < found.max)) continue;
      SVGFontAxis axis;
      axis.name = axisDisplayName(found.tag);
      axis.range = {found.min, found.max};
      axis.value = found.def;
      axis.step = axis_step(found.max - found.min);
      axes[found.tag] = std::move(axis);
    }
    return axes;
  });
}

bool SVGFontCollection::isVariable(std::string_view family) {
  const std::string name(trimmed(family));
  if (name.empty()) return false;
  // Axes already cached answer without another probe and take precedence over the variable cache.
  // Empty there means no visible axis with a real range. This lookup does not itself fill the axes
  // cache.
  if (std::optional<Axes> axes = caches().axes.find(name)) return !axes->empty();
  return cached_fact(caches().variable, name, [](const std::string& n) { return skiabridge::font_family_is_variable(n); });
}

bool SVGFontCollection::hasMultipleFaces(std::string_view family) {
  return cached_fact(caches().faces, family,
                     [](const std::string& n) { return skiabridge::font_family_has_multiple_faces(n); });
}

bool SVGFontCollection::isColorFamily(std::string_view family) {
  return cached_fact(caches().colour, family, [](const std::string& n) { return skiabridge::font_family_is_colour(n); });
}

void SVGFontCollection::prewarm(std::vector<std::string> families, std::function<void()> completion,
                                std::optional<std::weak_ptr<const void>> owner) {
  // The owner is only ever tested, never locked, off the main thread: the
  // last reference must not be dropped there.
  auto deliver = [completion = std::move(completion), owner = std::move(owner)]() mutable {
    // The owner is tested here to spare a needless post, and again on the main queue because it
    // may go while the post waits. The captures are moved into the posted block, so this can be
    // called only once.
    if (!completion || (owner && owner->expired())) return;
    platform::main_queue_post([completion = std::move(completion), owner = std::move(owner)] {
      if (owner && owner->expired()) return;
      completion();
    });
  };
  // With nothing to warm, the completion is still posted instead of called from here, and the
  // warmed flag stays as it was.
  if (families.empty()) {
    deliver();
    return;
  }
  prewarm_queue().async([families = std::move(families), deliver = std::move(deliver)]() mutable {
    for (const std::string& family : families) {
      // The answers are dropped; the calls are made to fill the caches. Axes are not read here, so
      // the first axesForFamily for a family still does its own font work.
      isVariable(family);
      hasMultipleFaces(family);
      isColorFamily(family);
    }
    {
      std::lock_guard<std::mutex> lock(caches().warmed_lock);
      // Set before the completion is delivered, so a completion that asks isPrewarmed gets true.
      // It tells that some non-empty list was finished, not that a given family is cached, and
      // nothing sets it back.
      caches().warmed = true;
    }
    deliver();
  });
}

bool SVGFontCollection::isPrewarmed() {
  std::lock_guard<std::mutex> lock(caches().warmed_lock);
  return caches().warmed;
}

std::string SVGFontCollection::axisDisplayName(std::string_view tag) {
  static const std::pair<std::string_view, std::string_view> kNames[] = {
      {"wght", "Weight"}, {"wdth", "Width"}, {"opsz", "Optical Size"}, {"ital", "Italic"}, {"slnt", "Slant"}};
  for (const auto& [known, english] : kNames) {
    // axesForFamily caches this text with the axis, so a cached axis keeps the translation it
    // first got.
    if (tag == known) return utilities::localized(english);
  }
  return std::string(tag);
}

std::map<std::string, double> SVGFontCollection::parseVariationSettings(std::string_view css) {
  std::map<std::string, double> out;
  const std::string_view text = trimmed(css);
  if (text.empty()) return out;
  std::string lower(text);
  // The lowered copy serves only the keyword test; tags are cut from the original text and keep
  // their case, so "WGHT" and "wght" stay different tags.
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (std::string_view keyword : {"normal", "inherit", "initial", "unset", "revert"}) {
    if (lower == keyword) return out;
  }
  std::size_t start = 0;
  // A last piece ending at the text's end sets start to size + 1, which ends the loop. After a
  // trailing comma start equals the size, and the empty piece is read and skipped.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view piece = text.substr(start, comma - start);
    start = comma + 1;
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    // Reading stops at two tokens, so in "wght" 700 900 the 900 is ignored.
    while (i < piece.size() && tokens.size() < 2) {
      auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
      while (i < piece.size() && separator(piece[i])) ++i;
      std::size_t begin = i;
      while (i < piece.size() && !separator(piece[i])) ++i;
      if (i > begin) tokens.push_back(piece.substr(begin, i - begin));
    }
    if (tokens.size() < 2) continue;
    std::string_view tag = tokens[0];
    // Quotes come off only when both ends match, and the size test keeps a lone quote from
    // matching itself. A tag without quotes is accepted as well.
    if (tag.size() > 1 && (tag.front() == '"' || tag.front() == '\'') && tag.back() == tag.front())
      tag = tag.substr(1, tag.size() - 2);
    if (character_count(tag) != 4) continue;
    double value = 0;
    if (!platform::parse_double(tokens[1], &value)) continue;
    // A repeated tag keeps its last value: 400 and then 700 for the same tag gives 700.
    out[std::string(tag)] = value;
  }
  return out;
}

std::string SVGFontCollection::formatAxisValue(double value) {
  // Rounding first lets 699.9999 become 700 and take the whole-number path, and -0.0001 print as 0
  // with no minus sign. The 1e15 limit keeps the cast well inside the range of long long.
  const double rounded = std::round(value * 1000) / 1000;
  if (std::isfinite(rounded) && rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15)
    return std::to_string(static_cast<long long>(rounded));
  // 87.5 comes out as 87.500 and is cut to 87.5. The loop stops at the point, so zeros of the
  // whole part survive in a very large number.
  std::string text = platform::format_fixed(rounded, 3);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string SVGFontCollection::variationSettingsString(const std::map<std::string, double>& values,
                                                       const std::vector<std::string>& order) {
  std::string out;
  auto add = [&out](const std::string& tag, double number) {
    if (!out.empty()) out += ", ";
    out += '"';
    out += tag;
    out += "\" ";
    out += formatAxisValue(number);
  };
  for (const std::string& tag : order) {
    // An ordered tag without a value is skipped, so a caller can pass one fixed order for fonts
    // with different axes.
    if (auto it = values.find(tag); it != values.end()) add(tag, it->second);
  }
  for (const auto& [tag, number] : values) {
    bool ordered = false;
    for (const std::string& wanted : order) ordered = ordered || wanted == tag;
    if (!ordered) add(tag, number);
  }
  return out;
}

std::vector<SVGFont> SVGFontCollection::fontsFromDictionary(const nlohmann::json& dict) {
  std::vector<SVGFont> out;
  if (!dict.is_object()) return out;
  // The object's keys are kept in ascending byte order, which is code-point order.
  for (auto it = dict.begin(); it != dict.end(); ++it) {
    if (!it.value().is_object()) continue;
    // A family without an "axes" object is left out alone and the rest still load. One whose axes
    // all fail to read still gives a font, with an empty axis map.
    if (std::optional<SVGFont> font = SVGFont::fromDictionary(it.key(), it.value())) out.push_back(std::move(*font));
  }
  return out;
}

}  // namespace brenlow

/*
 * Stores, lists and applies develop presets kept as JSON files with an optional picture beside
 * them. Saving runs from HeskPresetPayload, which turns a develop state into JSON, to
 * HeskWritePreset, which picks the file through HeskPresetFileFor and so reads the folder's list
 * first. Applying runs from HeskLoadPresetPayload, which asks a process-wide cache before it
 * parses the file, to HeskStateWithPresetPayload, which returns a changed copy of the state.
 * Values of the wrong JSON type are passed over instead of raising an error.
 */
#include "Brenlow/camera-raw/HeskDevelopPresets.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace brenlow {

namespace {

// Keeps only pieces of JSON that fit what reads them.
bool boolean(const nlohmann::json& o, const char* key, bool fallback) {
  const auto it = o.find(key);
  return it != o.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Drops what is not a number, so later entries move up: [1, "x", 3] gives {1, 3}. Anything but an
// array gives an empty list, which callers treat like a missing key.
std::vector<float> floats(const nlohmann::json& array) {
  std::vector<float> out;
  if (!array.is_array()) return out;
  for (const nlohmann::json& v : array)
    if (v.is_number()) out.push_back(v.get<float>());
  return out;
}

std::string lower(std::string s) {
  // tolower is undefined for negative values, hence the cast for bytes above 127.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  std::size_t a = 0, b = s.size();
  while (a < b && space(s[a])) ++a;
  while (b > a && space(s[b - 1])) --b;
  return s.substr(a, b - a);
}

nlohmann::json parse_file(const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes;
  if (!platform::read_file(file, &bytes) || bytes.empty()) return nullptr;
  // The last argument turns exceptions off; broken text comes back as a discarded value and leaves
  // here as null, so callers need just one is_object test.
  nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  return j.is_discarded() ? nlohmann::json(nullptr) : j;
}

// Whole numbers are written without a fraction, as jq writes them.
nlohmann::json number(float v) {
  // The bound keeps the cast within the range of a 64-bit integer. 2.0 is written as 2, while 0.5
  // goes on as a double, which holds any float exactly.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15f) return std::int64_t(v);
  return double(v);
}

template <class Floats>
nlohmann::json numbers(const Floats& values) {
  nlohmann::json out = nlohmann::json::array();
  for (float v : values) out.push_back(number(v));
  return out;
}

HeskSignatureCache<nlohmann::json>& payload_cache() {
  // Allocated once and not deleted, so no destructor runs at exit while another thread may still
  // use the cache.
  static auto* cache = new HeskSignatureCache<nlohmann::json>(kHeskPresetCacheLimit);
  return *cache;
}

}  // namespace

std::optional<std::string> HeskPresetFileSignature(const std::filesystem::path& file) {
  struct stat st {};
  if (file.empty() || ::stat(file.c_str(), &st) != 0) return std::nullopt;
  // A double holds present-day seconds to about a quarter of a microsecond, so six decimals are
  // about all that survives the sum.
  const double seconds = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
  return file.string() + "|" + platform::format_fixed(seconds, 6);
}

std::filesystem::path HeskPresetFolder() { return platform::application_support_dir() / "Hesk" / "Presets"; }

std::vector<HeskPresetEntry> HeskReadPresetList(const std::filesystem::path& folder) {
  std::vector<HeskPresetEntry> list;
  std::error_code ec;
  // A missing folder sets ec at once and gives an empty list; an error while stepping ends the
  // loop with what was gathered so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path file = it->path();
    const std::string base = file.filename().string();
    if (base.empty() || base[0] == '.' || lower(file.extension().string()) != ".json") continue;
    const nlohmann::json j = parse_file(file);
    if (!j.is_object()) continue;
    const auto name = j.find("name");
    const auto payload = j.find("payload");
    if (name == j.end() || !name->is_string() || name->get<std::string>().empty() || payload == j.end() ||
        !payload->is_object())
      continue;
    HeskPresetEntry e;
    e.name = name->get<std::string>();
    e.url = file;
    // A separate error code, because the loop stops on ec: a file whose date cannot be read must
    // not end the listing. Such a file gets the earliest date and sorts last.
    std::error_code tec;
    e.date = std::filesystem::last_write_time(file, tec);
    if (tec) e.date = std::filesystem::file_time_type::min();
    std::filesystem::path png = file;
    png.replace_extension(".png");
    if (std::filesystem::exists(png, tec)) e.thumbnail = png;
    list.push_back(std::move(e));
  }
  // Stable, so presets with equal dates stay in the order the folder gave them.
  std::stable_sort(list.begin(), list.end(),
                   [](const HeskPresetEntry& a, const HeskPresetEntry& b) { return a.date > b.date; });
  return list;
}

nlohmann::json HeskLoadPresetPayload(const std::filesystem::path& url) {
  if (url.empty()) return nullptr;
  // Taken before the file is read. If the file is rewritten in between, the newer contents land
  // under the old time, which the next look no longer matches; taken afterwards, old contents
  // could stay cached under the new time.
  const std::optional<std::string> signature = HeskPresetFileSignature(url);
  if (signature)
    if (std::optional<nlohmann::json> cached = payload_cache().find(*signature)) return std::move(*cached);
  const nlohmann::json j = parse_file(url);
  if (!j.is_object()) return nullptr;
  const auto payload = j.find("payload");
  if (payload == j.end() || !payload->is_object()) return nullptr;
  // Only a good payload is kept, so a broken file is parsed again on the next call.
  if (signature) payload_cache().insert(*signature, *payload);
  return *payload;
}

// Compares with the name stored inside each file, not the file's own name. The list is newest
// first, so of two presets with the same name the newer file is chosen.
std::filesystem::path HeskPresetFileFor(const std::filesystem::path& folder, const std::string& name) {
  const std::string wanted = lower(name);
  for (const HeskPresetEntry& e : HeskReadPresetList(folder))
    if (lower(e.name) == wanted) return e.url;
  std::string base;
  // "..a:b" becomes "..a-b" here and "a-b" once the leading dots go; a leading dot would make
  // HeskReadPresetList skip the file.
  for (char c : name) base += c == '/' || c == '\\' || c == ':' ? '-' : c;
  base = trimmed(base);
  while (!base.empty() && base[0] == '.') base.erase(0, 1);
  if (base.empty()) base = "Preset";
  // exists follows links and reports a dangling one as free, so the loop asks is_symlink too and
  // passes over that name.
  std::error_code ec;
  std::filesystem::path file = folder / (base + ".json");
  // Counting goes on past any number, so no preset takes another's file.
  for (long long k = 2; std::filesystem::exists(file, ec) || std::filesystem::is_symlink(file, ec); ++k)
    file = folder / (base + "-" + std::to_string(k) + ".json");
  return file;
}

std::filesystem::path HeskWritePreset(const std::filesystem::path& folder, const std::string& name,
                                      const nlohmann::json& payload, const std::vector<std::uint8_t>& png,
                                      std::string* error) {
  const std::string clean = trimmed(name);
  if (clean.empty() || !payload.is_object()) {
    if (error) *error = "A preset needs a name.";
    return {};
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Saving "warm" when "Warm" is listed reuses that preset's file, and the name stored in it
  // becomes "warm".
  const std::filesystem::path file = HeskPresetFileFor(folder, clean);
  const nlohmann::json j = {{"name", clean}, {"payload", payload}};
  const std::string text = j.dump(2) + "\n";
  if (!platform::write_file_atomically(file, text, error)) return {};
  // The picture comes after the JSON, so a failed preset write leaves the old thumbnail alone. A
  // failed thumbnail does not fail the save.
  std::filesystem::path thumb = file;
  thumb.replace_extension(".png");
  if (png.empty())
    std::filesystem::remove(thumb, ec);
  else
    platform::write_file_atomically(
        thumb, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), nullptr);
  return file;
}

// The cached payload is left in place: with the file gone there is no signature to find it by, and
// it drops out as newer ones come in.
void HeskDeletePreset(const std::filesystem::path& url) {
  std::error_code ec;
  std::filesystem::remove(url, ec);
  std::filesystem::path thumb = url;
  thumb.replace_extension(".png");
  std::filesystem::remove(thumb, ec);
}

nlohmann::json HeskPresetPayload(const HeskDevelopState& s) {
  nlohmann::json p = nlohmann::json::object();
  p["values"] = numbers(s.adjust);
  p["preserveHighlights"] = s.preserveHighlights;
  p["preserveColors"] = s.preserveColors;
  p["printSimulation"] = s.printSimulation;
  p["cmykSimulation"] = s.cmykSimulation;
  // Clearing the lowest bit drops an odd last number, so only whole x, y pairs are written, 16 at
  // most: 7 numbers keep 6, and 40 keep 32.
  std::vector<float> curve(s.curve.begin(), s.curve.begin() + std::ptrdiff_t(std::min<std::size_t>(s.curve.size() & ~std::size_t(1), 32)));
  p["toneCurve"] = numbers(curve);
  p["straighten"] = number(s.straightenDeg);
  p["crop"] = {{"left", number(s.crop[0])}, {"top", number(s.crop[1])}, {"right", number(s.crop[2])},
               {"bottom", number(s.crop[3])}};
  p["lutDomain"] = s.lutDomain;
  p["lutEnabled"] = s.lutEnabled;
  p["colorWheels"] = numbers(s.wheels);
  p["hslCurves"] = numbers(s.hslPoints);
  p["wheelsEnabled"] = s.wheelsEnabled;
  p["hslEnabled"] = s.hslEnabled;
  p["denoise"] = s.denoise;
  p["sectionsBypassed"] = s.sectionsBypassed;
  p["lensProfileEnable"] = s.lensEnabled;
  p["lensProfileAuto"] = s.lensAuto;
  // Empty texts are left out, and the reader takes a missing key as empty. lutResolvedPath is not
  // stored, as it is worked out from the disk when the preset is applied.
  if (!s.lutPath.empty()) p["lutPath"] = s.lutPath;
  if (!s.lutName.empty()) p["lutName"] = s.lutName;
  if (!s.lensProfileName.empty()) p["lensProfileName"] = s.lensProfileName;
  return p;
}

// Missing keys are handled in two ways. Sliders, the preserve and simulation switches, denoise,
// lens, straighten, crop, domain, wheels and the bypass mask keep the current value; the lookup
// table, HSL points and tone curve are reset, and the three enabling switches turn on.
HeskDevelopState HeskStateWithPresetPayload(const HeskDevelopState& current, const nlohmann::json& p, bool hover) {
  HeskDevelopState s = current;
  if (!p.is_object()) return s;
  const std::vector<float> values = floats(p.value("values", nlohmann::json()));
  for (std::size_t i = 0; i < std::min<std::size_t>(values.size(), kHeskSliders); ++i) s.adjust[i] = values[i];
  s.preserveHighlights = boolean(p, "preserveHighlights", s.preserveHighlights);
  s.preserveColors = boolean(p, "preserveColors", s.preserveColors);
  s.printSimulation = boolean(p, "printSimulation", s.printSimulation);
  s.cmykSimulation = boolean(p, "cmykSimulation", s.cmykSimulation);
  if (!hover) s.denoise = boolean(p, "denoise", s.denoise);
  // A payload without a table removes the view's.
  const auto text = [&](const char* key) {
    const auto it = p.find(key);
    return it != p.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  s.lutPath = text("lutPath");
  s.lutName = text("lutName");
  std::error_code ec;
  // lutPath keeps the wanted file even when it is not there; only the resolved path, which
  // HeskLUTToApply hands on, becomes empty.
  s.lutResolvedPath = !s.lutPath.empty() && std::filesystem::is_regular_file(s.lutPath, ec) ? s.lutPath : "";
  if (!hover && p.contains("lensProfileEnable")) {
    const std::string name = text("lensProfileName");
    // Without a stored choice the name decides: no name means automatic, a name means that
    // profile. Automatic then clears the name.
    s.lensAuto = boolean(p, "lensProfileAuto", name.empty());
    s.lensProfileName = s.lensAuto ? std::string() : name;
    s.lensEnabled = boolean(p, "lensProfileEnable", s.lensEnabled);
  }
  // p is const, and operator[] on a const object needs the key to exist, so contains has to be
  // asked first.
  if (!hover && p.contains("straighten") && p["straighten"].is_number())
    s.straightenDeg = std::clamp(p["straighten"].get<float>(), -45.0f, 45.0f);
  if (!hover && p.contains("crop") && p["crop"].is_object()) {
    const nlohmann::json& c = p["crop"];
    const auto edge = [&](const char* key) {
      const auto it = c.find(key);
      return it != c.end() && it->is_number() ? std::clamp(it->get<float>(), 0.0f, 1.0f) : 0.0f;
    };
    s.crop = {edge("left"), edge("top"), edge("right"), edge("bottom")};
  }
  if (p.contains("lutDomain") && p["lutDomain"].is_number()) s.lutDomain = std::clamp(p["lutDomain"].get<int>(), 0, 3);
  s.lutEnabled = boolean(p, "lutEnabled", true);
  const std::vector<float> wheels = floats(p.value("colorWheels", nlohmann::json()));
  // Fewer than 16 numbers are ignored as a whole, so the wheels are not left half changed.
  if (wheels.size() >= 16)
    for (std::size_t i = 0; i < std::min(wheels.size(), s.wheels.size()); ++i) s.wheels[i] = wheels[i];
  s.hslPoints = floats(p.value("hslCurves", nlohmann::json()));
  s.wheelsEnabled = boolean(p, "wheelsEnabled", true);
  s.hslEnabled = boolean(p, "hslEnabled", true);
  if (p.contains("sectionsBypassed") && p["sectionsBypassed"].is_number()) {
    // A negative number counts as no bits set.
    std::uint32_t bits = std::uint32_t(std::max<std::int64_t>(p["sectionsBypassed"].get<std::int64_t>(), 0));
    // Bit 1 comes from the current state in a preview: a preset mask of 3 over a current mask of 0
    // gives 1, and 5 over 2 gives 7.
    if (hover) bits = (bits & ~2u) | (current.sectionsBypassed & 2u);
    s.sectionsBypassed = bits;
  }
  const std::vector<float> curve = floats(p.value("toneCurve", nlohmann::json()));
  // A curve needs two points and whole pairs. Six numbers make three points; five fall back to the
  // straight line from 0,0 to 1,1.
  if (curve.size() >= 4 && curve.size() % 2 == 0)
    s.curve.assign(curve.begin(), curve.begin() + std::ptrdiff_t(std::min<std::size_t>(curve.size(), 32)));
  else
    s.curve = {0, 0, 1, 1};
  return s;
}

}  // namespace brenlow

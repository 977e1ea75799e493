#include <expat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string_view>

#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "raw/lens/lens_database_state.h"
#include "raw/raw_engine.h"

namespace korvi::raw {

namespace {

constexpr std::int64_t kMaxLensFileBytes = std::int64_t(64) << 20;

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Leading white space, then the longest decimal number in the manner of strtod.
bool parse_number_text(std::string_view text, float* out) {
  std::size_t at = 0;
  while (at < text.size() && is_space(text[at])) ++at;
  double v = 0;
  const char* end = platform::parse_double_prefix(text.data() + at, text.data() + text.size(), &v);
  if (!end) return false;
  *out = static_cast<float>(v);
  return true;
}

// Lensfun writes aspect ratios as "4:3" or as a number; the long side over
// the short one.
float parse_aspect_ratio(const std::string& text) {
  float a = 0, b = 0;
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos) {
    if (!parse_number_text(std::string_view(text).substr(0, colon), &a) ||
        !parse_number_text(std::string_view(text).substr(colon + 1), &b) || !(a > 0) || !(b > 0))
      return 1.5f;
    a /= b;
  } else if (!parse_number_text(text, &a) || !(a > 0)) {
    return 1.5f;
  }
  return a < 1.0f ? 1.0f / a : a;
}

std::string attribute(const HeskLensXMLTag& tag, const std::string& name) {
  for (const auto& [n, v] : tag.attributes)
    if (n == name) return v;
  return {};
}

// The records of one lens file, built from the parser's events. A text
// element (maker, model, cropfactor, mount, aspect-ratio) takes the
// characters between its start tag and the next tag, trimmed.
struct DocumentReader {
  HeskLensDatabase* db = nullptr;
  bool in_lens = false, in_camera = false;
  HeskLensRecord lens;
  HeskCameraRecord camera;
  bool gathering = false;
  HeskLensXMLTag text_tag;
  std::string text;

  void start(const HeskLensXMLTag& tag) {
    finish_text();
    const std::string& name = tag.name;
    if (name == "lens") {
      lens = HeskLensRecord();
      in_lens = true;
      return;
    }
    if (name == "camera") {
      camera = HeskCameraRecord();
      in_camera = true;
      return;
    }
    const bool text_element = name == "maker" || name == "model" || name == "cropfactor" || name == "mount" ||
                              (name == "aspect-ratio" && in_lens);
    if (text_element && (in_lens || in_camera)) {
      gathering = true;
      text_tag = tag;
      text.clear();
      return;
    }
    if (in_lens) calibration(tag);
  }

  void end(const std::string& name) {
    finish_text();
    if (name == "lens") {
      if (in_lens && !lens.model.empty()) db->lenses.push_back(lens);
      in_lens = false;
    } else if (name == "camera") {
      if (in_camera && !camera.model.empty()) db->cameras.push_back(camera);
      in_camera = false;
    }
  }

  void characters(std::string_view chars) {
    if (gathering) text.append(chars);
  }

  void finish_text() {
    if (!gathering) return;
    gathering = false;
    text_element(text_tag, HeskLensTrim(text));
  }

  void text_element(const HeskLensXMLTag& tag, const std::string& text) {
    const std::string& name = tag.name;
    const std::string lang = attribute(tag, "lang");
    std::string& maker = in_lens ? lens.maker : camera.maker;
    std::string& model = in_lens ? lens.model : camera.model;
    std::string& model_en = in_lens ? lens.modelEn : camera.modelEn;
    if (name == "maker") {
      if (lang == "en" || maker.empty()) maker = text;
    } else if (name == "model") {
      if (lang == "en") {
        if (model_en.empty()) model_en = text;
      } else if (model.empty()) {
        model = text;
      }
    } else if (name == "cropfactor") {
      float v = 0;
      (in_lens ? lens.cropFactor : camera.cropFactor) = parse_number_text(text, &v) ? v : 0.0f;
    } else if (name == "mount") {
      if (text.empty()) return;
      if (in_lens) lens.mounts.push_back(text);
      else camera.mount = text;
    } else {
      lens.aspectRatio = parse_aspect_ratio(text);
    }
  }

  void calibration(const HeskLensXMLTag& tag) {
    const std::string& name = tag.name;
    if (name == "distortion") {
      HeskDistortionEntry e;
      e.focal = HeskLensXMLAttrFloat(tag, "focal", 0);
      const std::string model = attribute(tag, "model");
      if (model == "poly3") {
        e.model = kHeskPoly3;
        e.p1 = HeskLensXMLAttrFloat(tag, "k1", 0);
      } else if (model == "poly5") {
        e.model = kHeskPoly5;
        e.p1 = HeskLensXMLAttrFloat(tag, "k1", 0);
        e.p2 = HeskLensXMLAttrFloat(tag, "k2", 0);
      } else if (model == "ptlens") {
        e.model = kHeskPTLens;
        e.p1 = HeskLensXMLAttrFloat(tag, "a", 0);
        e.p2 = HeskLensXMLAttrFloat(tag, "b", 0);
        e.p3 = HeskLensXMLAttrFloat(tag, "c", 0);
      } else {
        return;
      }
      lens.distortion.push_back(e);
    } else if (name == "tca") {
      HeskTCAEntry e;
      e.focal = HeskLensXMLAttrFloat(tag, "focal", 0);
      if (attribute(tag, "model") == "linear") {
        // The linear model scales red and blue by constants.
        e.vr = HeskLensXMLAttrFloat(tag, "kr", 1);
        e.vb = HeskLensXMLAttrFloat(tag, "kb", 1);
      } else {
        e.vr = HeskLensXMLAttrFloat(tag, "vr", 1);
        e.vb = HeskLensXMLAttrFloat(tag, "vb", 1);
        e.cr = HeskLensXMLAttrFloat(tag, "cr", 0);
        e.cb = HeskLensXMLAttrFloat(tag, "cb", 0);
        e.br = HeskLensXMLAttrFloat(tag, "br", 0);
        e.bb = HeskLensXMLAttrFloat(tag, "bb", 0);
      }
      lens.tca.push_back(e);
    } else if (name == "vignetting") {
      HeskVignettingEntry e;
      e.focal = HeskLensXMLAttrFloat(tag, "focal", 0);
      e.aperture = HeskLensXMLAttrFloat(tag, "aperture", 0);
      e.distance = HeskLensXMLAttrFloat(tag, "distance", 1000);
      e.k1 = HeskLensXMLAttrFloat(tag, "k1", 0);
      e.k2 = HeskLensXMLAttrFloat(tag, "k2", 0);
      e.k3 = HeskLensXMLAttrFloat(tag, "k3", 0);
      lens.vignetting.push_back(e);
    }
  }
};

// Set by the discovery before its once-flag completes.
bool g_found = false;

void HeskLensDBScanBundle() {
  std::error_code ec;
  const std::filesystem::path resources = platform::resources_dir();
  if (!std::filesystem::is_directory(resources, ec)) return;
  auto xml_files = [&](const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (entry.is_regular_file(ec) && entry.path().extension() == ".xml") found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
  };
  std::vector<std::filesystem::path> candidates;
  for (const char* sub : {"LensDB", "Resources/LensDB", "ZoriVed/LensDB"}) {
    candidates = xml_files(resources / sub);
    if (!candidates.empty()) break;
  }
  if (candidates.empty()) candidates = xml_files(resources);
  std::vector<std::string> kept;
  for (const auto& path : candidates)
    if (path.filename().string().rfind("lensfun-", 0) == 0) kept.push_back(path.string());
  if (kept.empty()) {
    platform::log(platform::LogLevel::Default, "",
                  "[HeskLensExif] nessun lensfun-*.xml nel bundle: le correzioni obiettivo restano spente "
                  "(v. LensDB/README-lensfun.md)");
    return;
  }
  HeskLensDBSetFolder(std::filesystem::path(kept.front()).parent_path().string());
  HeskLensDBSetFiles(kept);
  g_found = true;
}

// Reads a whole lens file, or nothing when it cannot be opened or its size
// is 0 or above 64 MiB.
bool read_lens_file(const std::string& path, std::string* out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = false;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    if (size > 0 && size <= kMaxLensFileBytes && std::fseek(f, 0, SEEK_SET) == 0) {
      out->resize(static_cast<std::size_t>(size));
      out->resize(std::fread(out->data(), 1, out->size(), f));
      ok = !out->empty();
    }
  }
  std::fclose(f);
  return ok;
}

}  // namespace

LensDatabaseState& lens_database_state() {
  // Never destroyed: queries may run on other threads while the process exits.
  static LensDatabaseState* state = new LensDatabaseState();
  return *state;
}

void HeskLensDBLoad(LensDatabaseState& state) {
  HeskLensDatabase& db = state.db;
  if (db.available || db.loadAttempted) return;
  db.loadAttempted = true;
  std::string document;
  for (const std::string& path : state.files)
    if (read_lens_file(path, &document)) HeskLensDBParseDocument(document, &db);
  db.available = !db.lenses.empty();
}

std::string HeskLensTrim(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= 0x20) ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= 0x20) --b;
  return text.substr(a, b - a);
}

float HeskLensXMLAttrFloat(const HeskLensXMLTag& tag, const std::string& name, float fallback) {
  for (const auto& [n, v] : tag.attributes) {
    if (n != name) continue;
    float parsed = 0;
    if (v.empty() || !korvi::raw::parse_number_text(v, &parsed)) return fallback;
    return parsed;
  }
  return fallback;
}

void HeskLensDBParseDocument(const std::string& doc, HeskLensDatabase* db) {
  if (doc.empty() || doc.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return;
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) return;
  korvi::raw::DocumentReader reader;
  reader.db = db;
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(
      parser,
      [](void* user, const XML_Char* name, const XML_Char** attributes) {
        HeskLensXMLTag tag;
        tag.name = name;
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) tag.attributes.emplace_back(a[0], a[1]);
        static_cast<korvi::raw::DocumentReader*>(user)->start(tag);
      },
      [](void* user, const XML_Char* name) { static_cast<korvi::raw::DocumentReader*>(user)->end(name); });
  XML_SetCharacterDataHandler(parser, [](void* user, const XML_Char* chars, int length) {
    const std::string_view text(chars, static_cast<std::size_t>(length));
    static_cast<korvi::raw::DocumentReader*>(user)->characters(text);
  });
  // A damaged file keeps the records closed before the damage.
  XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), XML_TRUE);
  XML_ParserFree(parser);
}

void HeskLensDBSetFolder(const std::string& folder) {
  LensDatabaseState& s = lens_database_state();
  std::lock_guard lock(s.mutex);
  if (s.db.folder == folder) return;
  s.db.folder = folder;
  s.db.lenses.clear();
  s.db.cameras.clear();
  s.db.available = s.db.loadAttempted = false;
}

std::string HeskLensDBFolder() {
  LensDatabaseState& s = lens_database_state();
  std::lock_guard lock(s.mutex);
  return s.db.folder;
}

void HeskLensDBSetFiles(const std::vector<std::string>& paths) {
  LensDatabaseState& s = lens_database_state();
  std::lock_guard lock(s.mutex);
  if (s.files == paths) return;
  s.files = paths;
  s.db.lenses.clear();
  s.db.cameras.clear();
  s.db.available = s.db.loadAttempted = false;
}

bool HeskLensDBLoadAttempted() {
  LensDatabaseState& s = lens_database_state();
  std::lock_guard lock(s.mutex);
  return s.db.loadAttempted;
}

bool HeskLensDBEnsureLoaded() {
  LensDatabaseState& s = lens_database_state();
  std::lock_guard lock(s.mutex);
  korvi::raw::HeskLensDBLoad(s);
  return s.db.available;
}

std::int32_t HeskLensDBLensCount() {
  LensDatabaseState& s = lens_database_state();
  std::lock_guard lock(s.mutex);
  korvi::raw::HeskLensDBLoad(s);
  return static_cast<std::int32_t>(s.db.lenses.size());
}

std::int32_t HeskLensDBCameraCount() {
  LensDatabaseState& s = lens_database_state();
  std::lock_guard lock(s.mutex);
  korvi::raw::HeskLensDBLoad(s);
  return static_cast<std::int32_t>(s.db.cameras.size());
}

bool HeskLensDBDiscover() {
  static std::once_flag once;
  std::call_once(once, korvi::raw::HeskLensDBScanBundle);
  return korvi::raw::g_found;
}

}  // namespace korvi::raw

#include <lensfun.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "platform/log.h"
#include "platform/paths.h"
#include "raw/lens/lens_database_state.h"
#include "raw/raw_engine.h"

namespace korvi::raw {

namespace {

constexpr std::int64_t kMaxLensFileBytes = std::int64_t(64) << 20;

// A lensfun multi-language string: the plain text, then language and text
// entries, ended by an empty entry (liblensfun's own walk stops at the
// first empty one, a text as well as a language). It keeps a translation
// apart only when the plain text comes first, as every file it ships has
// it. Texts are trimmed as the matching expects.
std::string plain_text(const char* mlstr) { return mlstr ? HeskLensTrim(mlstr) : std::string(); }

std::string translation(const char* mlstr, const char* lang) {
  if (!mlstr) return {};
  const char* at = mlstr + std::strlen(mlstr) + 1;
  while (*at) {
    const char* text = at + std::strlen(at) + 1;
    if (!*text) break;
    if (std::strcmp(at, lang) == 0) return HeskLensTrim(text);
    at = text + std::strlen(text) + 1;
  }
  return {};
}

// The English maker names the company as the interface lists it ("Nikon"
// beside "NIKON CORPORATION"); the plain one otherwise.
std::string maker_of(const char* mlstr) {
  std::string en = translation(mlstr, "en");
  return en.empty() ? plain_text(mlstr) : en;
}

HeskLensRecord lens_record(const lfLens& lens) {
  HeskLensRecord r;
  r.maker = maker_of(lens.Maker);
  r.model = plain_text(lens.Model);
  r.modelEn = translation(lens.Model, "en");
  for (char* const* m = lens.Mounts; m && *m; ++m)
    if (std::string mount = HeskLensTrim(*m); !mount.empty()) r.mounts.push_back(std::move(mount));
  r.cropFactor = lens.CropFactor;
  r.aspectRatio = lens.AspectRatio >= 1.0f ? lens.AspectRatio : lens.AspectRatio > 0 ? 1.0f / lens.AspectRatio : 1.5f;
  for (const lfLensCalibDistortion* const* d = lens.CalibDistortion; d && *d; ++d) {
    HeskDistortionEntry e;
    e.focal = (*d)->Focal;
    switch ((*d)->Model) {
      case LF_DIST_MODEL_POLY3: e.model = kHeskPoly3; e.p1 = (*d)->Terms[0]; break;
      case LF_DIST_MODEL_POLY5:
        e.model = kHeskPoly5;
        e.p1 = (*d)->Terms[0];
        e.p2 = (*d)->Terms[1];
        break;
      case LF_DIST_MODEL_PTLENS:
        e.model = kHeskPTLens;
        e.p1 = (*d)->Terms[0];
        e.p2 = (*d)->Terms[1];
        e.p3 = (*d)->Terms[2];
        break;
      default: continue;
    }
    r.distortion.push_back(e);
  }
  for (const lfLensCalibTCA* const* t = lens.CalibTCA; t && *t; ++t) {
    HeskTCAEntry e;
    e.focal = (*t)->Focal;
    if ((*t)->Model == LF_TCA_MODEL_LINEAR) {
      // The linear model scales red and blue by constants.
      e.vr = (*t)->Terms[0];
      e.vb = (*t)->Terms[1];
    } else if ((*t)->Model == LF_TCA_MODEL_POLY3) {
      e.vr = (*t)->Terms[0];
      e.vb = (*t)->Terms[1];
      e.cr = (*t)->Terms[2];
      e.cb = (*t)->Terms[3];
      e.br = (*t)->Terms[4];
      e.bb = (*t)->Terms[5];
    }
    // An entry without a model stays, as the identity.
    r.tca.push_back(e);
  }
  for (const lfLensCalibVignetting* const* v = lens.CalibVignetting; v && *v; ++v) {
    if ((*v)->Model != LF_VIGNETTING_MODEL_PA) continue;
    HeskVignettingEntry e;
    e.focal = (*v)->Focal;
    e.aperture = (*v)->Aperture;
    // A calibration without a distance was made focused far away.
    e.distance = (*v)->Distance > 0 ? (*v)->Distance : 1000.0f;
    e.k1 = (*v)->Terms[0];
    e.k2 = (*v)->Terms[1];
    e.k3 = (*v)->Terms[2];
    r.vignetting.push_back(e);
  }
  return r;
}

HeskCameraRecord camera_record(const lfCamera& camera) {
  HeskCameraRecord r;
  r.maker = maker_of(camera.Maker);
  r.model = plain_text(camera.Model);
  r.modelEn = translation(camera.Model, "en");
  r.mount = camera.Mount ? HeskLensTrim(camera.Mount) : std::string();
  r.cropFactor = camera.CropFactor;
  return r;
}

// One document into liblensfun; a file it refuses keeps what it had added
// before the fault.
void load_document(lfDatabase& lensfun, const std::string& context, const std::string& document) {
  if (document.empty() || document.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return;
  lensfun.Load(context.c_str(), document.data(), document.size());
}

void append_records(const lfDatabase& lensfun, HeskLensDatabase* db) {
  for (const lfLens* const* l = lensfun.GetLenses(); l && *l; ++l) {
    HeskLensRecord r = lens_record(**l);
    if (!r.model.empty()) db->lenses.push_back(std::move(r));
  }
  for (const lfCamera* const* c = lensfun.GetCameras(); c && *c; ++c) {
    HeskCameraRecord r = camera_record(**c);
    if (!r.model.empty()) db->cameras.push_back(std::move(r));
  }
}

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
  // One liblensfun database for every file, as liblensfun loads a folder;
  // once the records are made it goes.
  auto lensfun = std::make_unique<lfDatabase>();
  std::string document;
  for (const std::string& path : state.files)
    if (read_lens_file(path, &document)) load_document(*lensfun, path, document);
  append_records(*lensfun, &db);
  db.available = !db.lenses.empty();
}

std::string HeskLensTrim(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= 0x20) ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= 0x20) --b;
  return text.substr(a, b - a);
}

void HeskLensDBParseDocument(const std::string& document, HeskLensDatabase* db) {
  lfDatabase lensfun;
  load_document(lensfun, "document", document);
  append_records(lensfun, db);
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

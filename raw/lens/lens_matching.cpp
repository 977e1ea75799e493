/*
 * Reads camera and lens metadata from a photo and pairs it with records of the lens database, by
 * exact name or by a score over shared name tokens. Metadata comes from exiv2 and is cached by
 * path; the automatic choice built on it is cached by the make, model and lens strings. The
 * database functions that lock also load it on first use, while HeskLensFindCamera relies on its
 * caller for both. A cache mutex is released before a file is read or the database mutex is taken,
 * so no two of these locks are held together.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <string_view>

// exiv2 0.27's headers still name std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "platform/mapped_file.h"
#include "raw/decode/raw_decoder.h"
#include "raw/lens/lens_database_state.h"
#include "raw/raw_engine.h"

namespace korvi::raw {

namespace {

constexpr std::size_t kFileInfoCacheLimit = 20000;
constexpr std::size_t kDefaultProfileCacheLimit = 4096;

// Bytes above 0x7F may be negative as char, which std::tolower does not accept, hence the cast to
// unsigned char.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// An empty prefix matches any text, so callers for whom an empty maker means unknown test for it
// first.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// Either is a prefix of the other, ignoring case.
bool makers_agree(std::string_view a, std::string_view b) {
  return starts_with_ignoring_case(a, b) || starts_with_ignoring_case(b, a);
}

// True for "50" and "2.8", false for "mm" and for dots without a digit. Such tokens weigh more in
// the similarity score.
bool is_number_token(const std::string& t) {
  bool digit = false;
  for (char c : t) {
    if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
    else if (c != '.') return false;
  }
  return digit;
}

// The focal range of a lens's distortion entries.
bool focal_range(const HeskLensRecord& lens, float* lo, float* hi) {
  // Without distortion entries the range is unknown and lo and hi are left untouched.
  if (lens.distortion.empty()) return false;
  *lo = *hi = lens.distortion.front().focal;
  for (const HeskDistortionEntry& e : lens.distortion) {
    *lo = std::min(*lo, e.focal);
    *hi = std::max(*hi, e.focal);
  }
  return true;
}

bool is_builtin(const HeskLensRecord& lens) { return HeskLensIsFixedLens(lens.modelEn); }

struct FileInfoCache {
  std::mutex mutex;
  std::map<std::string, HeskFileLensInfo> entries;
};
FileInfoCache& file_info_cache() {
  // Never deleted, so a query still running on another thread at process exit finds the mutex and
  // the map alive.
  static FileInfoCache* cache = new FileInfoCache();
  return *cache;
}

// Maps the joined metadata strings to a profile name; an empty name is a valid entry and means
// that nothing matched.
struct DefaultProfileCache {
  std::mutex mutex;
  std::map<std::string, std::string> entries;
};
DefaultProfileCache& default_profile_cache() {
  static DefaultProfileCache* cache = new DefaultProfileCache();
  return *cache;
}

void prepare_exiv2() {
  static std::once_flag once;
  // The XMP parser's initialization is not thread-safe, so it must run once, before any file is
  // opened here.
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
}

// Looked up by text: a key exiv2 does not know in that group would throw.
Exiv2::ExifData::const_iterator find_exif(const Exiv2::ExifData& exif, const std::string& key) {
  for (auto it = exif.begin(); it != exif.end(); ++it)
    if (it->key() == key) return it;
  return exif.end();
}

std::string exif_text(const Exiv2::ExifData& exif, const std::string& key) {
  const auto it = find_exif(exif, key);
  if (it == exif.end()) return {};
  const Exiv2::TypeId type = it->typeId();
  // A value of another type, such as a number, reads as empty, just like a missing key.
  if (type != Exiv2::asciiString && type != Exiv2::undefined) return {};
  std::string text = it->toString();
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// Returns 0 for a missing key, a text value or a number that is not finite, so callers need only
// test for > 0.
float exif_number(const Exiv2::ExifData& exif, const std::string& key) {
  const auto it = find_exif(exif, key);
  if (it == exif.end() || it->count() < 1) return 0.0f;
  const Exiv2::TypeId type = it->typeId();
  if (type == Exiv2::asciiString || type == Exiv2::undefined) return 0.0f;
  const float v = it->toFloat(0);
  return std::isfinite(v) ? v : 0.0f;
}

std::string xmp_text(const Exiv2::XmpData& xmp, const std::string& key) {
  for (const Exiv2::Xmpdatum& d : xmp)
    if (d.key() == key) return d.typeId() == Exiv2::xmpText ? d.toString() : std::string();
  return {};
}

// The Exif value of the photo directory, else the one a TIFF/EP file keeps
// in its first directory.
std::string photo_text(const Exiv2::ExifData& exif, const char* name) {
  std::string v = exif_text(exif, std::string("Exif.Photo.") + name);
  return v.empty() ? exif_text(exif, std::string("Exif.Image.") + name) : v;
}
float photo_number(const Exiv2::ExifData& exif, const char* name) {
  const float v = exif_number(exif, std::string("Exif.Photo.") + name);
  // A zero in the photo directory counts as absent and lets the first directory answer.
  return v > 0.0f ? v : exif_number(exif, std::string("Exif.Image.") + name);
}

HeskFileLensInfo read_file_info(const std::string& path) {
  HeskFileLensInfo info;
  {
    // The raw test stands apart from the metadata: isRaw keeps its value even when exiv2 cannot
    // read the file. The scope ends the mapping's life before exiv2 opens the path.
    platform::MappedFile mapped;
    if (mapped.open(path) && mapped.size() > 0) info.isRaw = raw_decoder_recognises(mapped.data(), mapped.size());
  }
  try {
    prepare_exiv2();
    // release() passes ownership on from whichever smart pointer type this exiv2 returns.
    std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(path).release());
    if (!image) return info;
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    const Exiv2::XmpData& xmp = image->xmpData();
    info.make = exif_text(exif, "Exif.Image.Make");
    info.model = exif_text(exif, "Exif.Image.Model");
    info.lensModel = photo_text(exif, "LensModel");
    if (info.lensModel.empty()) info.lensModel = xmp_text(xmp, "Xmp.aux.Lens");
    if (info.lensModel.empty()) info.lensModel = xmp_text(xmp, "Xmp.aux.LensInfo");
    info.lensMake = photo_text(exif, "LensMake");
    info.focalLength = photo_number(exif, "FocalLength");
    info.fNumber = photo_number(exif, "FNumber");
    if (!(info.fNumber > 0.0f)) {
      const float apex = photo_number(exif, "ApertureValue");
      // An APEX aperture is 2·log2(N), so N = 2^(Av/2): a value of 4 gives f/4, and 5 gives about
      // f/5.7.
      info.fNumber = apex > 0.0f ? std::exp2(apex / 2.0f) : 0.0f;
    }
  } catch (...) {
    // Unreadable metadata leaves the fields empty.
  }
  return info;
}

}  // namespace

// The camera of the file among the database's cameras; the caller holds the
// database mutex and has loaded it.
const HeskCameraRecord* HeskLensFindCamera(const HeskLensDatabase& db, const HeskFileLensInfo& info) {
  if (info.model.empty()) return nullptr;
  const std::string q = lower(HeskLensTrim(info.model));
  // The exact pass ignores the maker, and it runs first so that a closely named model cannot win
  // by score.
  for (const HeskCameraRecord& c : db.cameras)
    if (lower(c.model) == q || (!c.modelEn.empty() && lower(c.modelEn) == q)) return &c;
  const HeskCameraRecord* best = nullptr;
  double best_score = 0;
  for (const HeskCameraRecord& c : db.cameras) {
    // When the file names a make, a camera with a different maker or none is left out of the
    // scoring.
    if (!info.make.empty() && (c.maker.empty() || !makers_agree(c.maker, info.make))) continue;
    double score = HeskLensNameSimilarity(c.model, info.model);
    if (!c.modelEn.empty()) score = std::max(score, HeskLensNameSimilarity(c.modelEn, info.model));
    if (score > best_score) {
      best_score = score;
      best = &c;
    }
  }
  // For the query "ab 100", a camera "ab 100 ii" scores 3 / 3.5 = 0.86 and is accepted, while "ab
  // 200" scores 1 / 4 = 0.25.
  return best && best_score >= 0.75 ? best : nullptr;
}

// Profile names are stored and compared in this form, so a change here must suit find_lens as
// well. The maker is not repeated: "Acme" with "50mm" gives "Acme 50mm", but with "ACME 50mm" the
// model stands alone.
std::string HeskLensProfileName(const std::string& maker, const std::string& model) {
  const std::string m = HeskLensTrim(maker), d = HeskLensTrim(model);
  if (d.empty()) return m;
  if (m.empty()) return d;
  if (korvi::raw::starts_with_ignoring_case(d, m)) return d;
  return m + " " + d;
}

bool HeskLensIsFixedLens(const std::string& englishModel) {
  const std::string s = korvi::raw::lower(HeskLensTrim(englishModel));
  constexpr std::string_view kFixed = "fixed lens";
  if (s == kFixed) return true;
  // The longer form needs a comma or a space after the words, so "fixed lens, wide" passes and
  // "fixed lenses" does not. The size test comes first because it keeps the index in range.
  return s.size() > kFixed.size() && s.compare(0, kFixed.size(), kFixed) == 0 &&
         (s[kFixed.size()] == ',' || s[kFixed.size()] == ' ');
}

// Splits a name into lower-case words and numbers: "AF 24-70mm f/2.80" becomes af, 24, 70, mm, f,
// 2.8. Other characters only separate.
std::vector<std::string> HeskLensNameTokens(const std::string& name) {
  std::vector<std::string> out;
  std::string token;
  bool numeric = false;
  auto flush = [&] {
    if (token.empty()) return;
    while (!token.empty() && token.back() == '.') token.pop_back();
    // Trailing zeros go only after a decimal point, so "4.0" equals "4" while "50" keeps its zero.
    // A final dot was removed just before, so "50." is not taken for a decimal.
    if (!token.empty() && numeric && token.find('.') != std::string::npos) {
      while (!token.empty() && token.back() == '0') token.pop_back();
      if (!token.empty() && token.back() == '.') token.pop_back();
    }
    if (!token.empty()) out.push_back(token);
    token.clear();
  };
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isdigit(c)) {
      if (!token.empty() && !numeric) flush();
      numeric = true;
      token += ch;
    } else if (std::isalpha(c)) {
      if (!token.empty() && numeric) flush();
      numeric = false;
      token += static_cast<char>(std::tolower(c));
    } else if (ch == '.') {
      // A dot belongs to a number only when digits come before it; elsewhere it separates.
      if (numeric && !token.empty()) token += '.';
      else flush();
    } else {
      flush();
    }
  }
  // The last token has no separator after it and would be lost without this call.
  flush();
  return out;
}

// Returns the matched share of the token weight, from 0 to 1. Query tokens count 2 for a number
// and 1 for a word; candidate tokens left over count half of that, so extra words in a database
// name cost less than missing ones. "50mm f/1.4" against the query "50mm f/1.8" matches 4 and
// misses 2 + 1, giving 4/7 = 0.57. Swapping the arguments can change the score.
double HeskLensNameSimilarity(const std::string& candidate, const std::string& query) {
  const std::vector<std::string> a = HeskLensNameTokens(candidate), b = HeskLensNameTokens(query);
  if (a.empty() || b.empty()) return 0.0;
  // A candidate token can be matched once, so a repeated query token needs a repeated counterpart.
  std::vector<bool> used(a.size(), false);
  double matched = 0, unmatched = 0;
  for (const std::string& t : b) {
    const double weight = korvi::raw::is_number_token(t) ? 2.0 : 1.0;
    bool found = false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!used[i] && a[i] == t) {
        used[i] = true;
        found = true;
        break;
      }
    (found ? matched : unmatched) += weight;
  }
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!used[i]) unmatched += korvi::raw::is_number_token(a[i]) ? 1.0 : 0.5;
  return matched + unmatched > 0 ? matched / (matched + unmatched) : 0.0;
}

// Tries three rules in order and returns at the first that gives a lens, so a built-in lens goes
// before the lens model in the metadata. An empty result means no match. It takes the database
// mutex, so the caller must not hold it.
std::string HeskLensAutoProfile(const HeskFileLensInfo& info) {
  LensDatabaseState& s = lens_database_state();
  std::lock_guard lock(s.mutex);
  korvi::raw::HeskLensDBLoad(s);
  const HeskLensDatabase& db = s.db;
  if (db.lenses.empty()) return {};
  const float f = info.focalLength;
  const HeskCameraRecord* camera = korvi::raw::HeskLensFindCamera(db, info);

  // 1. The built-in lens of the camera's mount.
  if (!info.model.empty() && camera && !camera->mount.empty()) {
    const std::string mount = korvi::raw::lower(camera->mount);
    const HeskLensRecord* choice = nullptr;
    float choice_gap = 0;
    std::size_t choice_len = 0;
    for (const HeskLensRecord& lens : db.lenses) {
      if (!korvi::raw::is_builtin(lens)) continue;
      bool on_mount = false;
      for (const std::string& m : lens.mounts) on_mount = on_mount || korvi::raw::lower(m) == mount;
      if (!on_mount) continue;
      float gap = 0, lo = 0, hi = 0;
      // The gap is how far f lies outside the calibrated focals: 24 against 28 to 70 gives 4. It
      // stays 0 when the focal or the range is unknown.
      if (f > 0 && korvi::raw::focal_range(lens, &lo, &hi)) gap = f < lo ? lo - f : f > hi ? f - hi : 0.0f;
      const std::size_t len = korvi::raw::lower(HeskLensTrim(lens.modelEn)).size();
      // Of lenses with equal gaps, the one with the shorter English text wins, so a plain "fixed
      // lens" is preferred to one with a suffix.
      if (!choice || gap < choice_gap - 0.001f || (std::fabs(gap - choice_gap) <= 0.001f && len < choice_len)) {
        choice = &lens;
        choice_gap = gap;
        choice_len = len;
      }
    }
    // A gap above a fifth of the focal rejects the choice and lets the next rule try: at f = 24
    // the limit is 4.8, so a gap of 4 passes and 6 does not.
    if (choice && !(f > 0 && choice_gap > 0.2f * f)) return HeskLensProfileName(choice->maker, choice->model);
  }
  // 2. A built-in lens named like the camera.
  if (!info.model.empty()) {
    const HeskLensRecord* best = nullptr;
    double best_score = 0;
    for (const HeskLensRecord& lens : db.lenses) {
      if (!korvi::raw::is_builtin(lens)) continue;
      // Only the plain model is scored, since the English one is the "fixed lens" text.
      const double score = HeskLensNameSimilarity(lens.model, info.model);
      if (score > best_score) {
        best_score = score;
        best = &lens;
      }
    }
    if (best && best_score >= 0.7) return HeskLensProfileName(best->maker, best->model);
  }
  // 3. An interchangeable lens by its model.
  if (!info.lensModel.empty()) {
    const std::string l = HeskLensTrim(info.lensModel);
    // Without a lens maker in the metadata, the camera's make is used for the maker bonus.
    const std::string& lm = info.lensMake.empty() ? info.make : info.lensMake;
    const std::string cm = camera ? korvi::raw::lower(camera->mount) : std::string();
    const HeskLensRecord* best = nullptr;
    double best_score = 0;
    for (const HeskLensRecord& lens : db.lenses) {
      if (korvi::raw::is_builtin(lens)) continue;
      double s_ = HeskLensNameSimilarity(lens.model, l);
      if (!lens.modelEn.empty()) s_ = std::max(s_, HeskLensNameSimilarity(lens.modelEn, l));
      // The bonuses come on top of the similarity, so the score can pass 1. A similarity of 0.57
      // with an agreeing maker reaches 0.75 and is accepted, but a wrong mount brings it down to
      // 0.45. Maker and mount together add 0.43, below the 0.62 limit, so they cannot select a
      // lens without some likeness in the name.
      if (!lm.empty() && !lens.maker.empty() && korvi::raw::makers_agree(lens.maker, lm)) s_ += 0.18;
      if (!cm.empty() && !lens.mounts.empty()) {
        bool match = false;
        for (const std::string& m : lens.mounts) match = match || korvi::raw::lower(m) == cm;
        s_ += match ? 0.25 : -0.30;
      }
      float lo = 0, hi = 0;
      // For a lens calibrated from 24 to 70, a focal above 140 or below 12 costs 0.25.
      if (f > 0 && korvi::raw::focal_range(lens, &lo, &hi) && (f > 2 * hi || f < 0.5f * lo)) s_ -= 0.25;
      if (s_ > best_score) {
        best_score = s_;
        best = &lens;
      }
    }
    if (best && best_score >= 0.62) return HeskLensProfileName(best->maker, best->model);
  }
  return {};
}

std::vector<std::string> HeskLensDBMakers() {
  LensDatabaseState& s = lens_database_state();
  std::lock_guard lock(s.mutex);
  korvi::raw::HeskLensDBLoad(s);
  std::vector<std::string> makers;
  for (const HeskLensRecord& lens : s.db.lenses)
    if (!lens.maker.empty()) makers.push_back(lens.maker);
  // std::unique removes only neighbours, so the sort must come first.
  std::sort(makers.begin(), makers.end());
  makers.erase(std::unique(makers.begin(), makers.end()), makers.end());
  return makers;
}

std::vector<HeskLensCatalogEntry> HeskLensDBLensesForMaker(const std::string& maker) {
  LensDatabaseState& s = lens_database_state();
  std::lock_guard lock(s.mutex);
  korvi::raw::HeskLensDBLoad(s);
  std::vector<HeskLensCatalogEntry> out;
  for (const HeskLensRecord& lens : s.db.lenses) {
    // The maker must match exactly, including case, as HeskLensDBMakers returns it.
    if (lens.maker != maker) continue;
    std::string label = lens.model;
    if (!maker.empty() && korvi::raw::starts_with_ignoring_case(lens.model, maker))
      label = HeskLensTrim(lens.model.substr(maker.size()));
    // A model that consists of the maker alone would leave an empty label, so it keeps its full
    // text.
    if (label.empty()) label = lens.model;
    out.push_back({lens.maker, lens.model, label});
  }
  std::sort(out.begin(), out.end(),
            [](const HeskLensCatalogEntry& a, const HeskLensCatalogEntry& b) { return a.label < b.label; });
  return out;
}

HeskFileLensInfo HeskLensFileInfoForPath(const std::string& path) {
  if (path.empty()) return {};
  korvi::raw::FileInfoCache& cache = korvi::raw::file_info_cache();
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.entries.find(path); it != cache.entries.end()) return it->second;
  }
  // The file is read without the lock, so a slow read does not hold up other paths. Two threads
  // may read the same path at once, and the later one overwrites the entry.
  HeskFileLensInfo info = korvi::raw::read_file_info(path);
  std::lock_guard lock(cache.mutex);
  // The whole map is dropped once it exceeds the limit; no order of use is kept.
  if (cache.entries.size() > korvi::raw::kFileInfoCacheLimit) cache.entries.clear();
  cache.entries[path] = info;
  return info;
}

std::string HeskLensDefaultProfileForFile(const std::string& path) {
  // Discovery must come before HeskLensAutoProfile, because it installs the file list that the
  // load reads.
  if (path.empty() || !HeskLensDBDiscover()) return {};
  const HeskFileLensInfo info = HeskLensFileInfoForPath(path);
  if (!info.isRaw || (info.model.empty() && info.lensModel.empty())) return {};
  // The separator keeps the fields apart: without it "ab" + "c" and "a" + "bc" would share a key.
  const std::string key = info.make + '\x1F' + info.model + '\x1F' + info.lensMake + '\x1F' + info.lensModel;
  korvi::raw::DefaultProfileCache& cache = korvi::raw::default_profile_cache();
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.entries.find(key); it != cache.entries.end()) return it->second;
  }
  const std::string name = HeskLensAutoProfile(info);
  std::lock_guard lock(cache.mutex);
  if (cache.entries.size() > korvi::raw::kDefaultProfileCacheLimit) cache.entries.clear();
  // An empty name is stored too, so a camera without a match is not searched for again on the next
  // file.
  cache.entries[key] = name;
  return name;
}

}  // namespace korvi::raw

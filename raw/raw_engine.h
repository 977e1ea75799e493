#pragma once

// The camera-raw develop engine: the develop program and its state, curves
// and lookup tables, lens correction and geometry, raw sources and pixel
// buffers, and the lens database that supplies the corrections. The
// raw-decode bridge it develops from is decode/korvi_raw.h.
//
// Every image inside the develop is RGBA half-float, linear light in sRGB
// primaries until the develop program encodes it. Engine functions report
// failure by their result; no exception leaves them.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Lens database: records read from lensfun XML files.

enum HeskDistortionModel : std::int32_t { kHeskPoly3 = 0, kHeskPoly5 = 1, kHeskPTLens = 2 };

struct HeskDistortionEntry {
  std::int32_t model = kHeskPoly3;
  float focal = 0;
  float p1 = 0, p2 = 0, p3 = 0;  // k1 (poly3, poly5), k2 (poly5); a, b, c (ptlens)
};

struct HeskTCAEntry {
  float focal = 0;
  float vr = 1, cr = 0, br = 0;
  float vb = 1, cb = 0, bb = 0;
};

struct HeskVignettingEntry {
  float focal = 0, aperture = 0, distance = 1000;
  float k1 = 0, k2 = 0, k3 = 0;
};

struct HeskCameraRecord {
  std::string maker, model, modelEn, mount;
  float cropFactor = 0;
};

// Lenses are calibrated on a frame of `aspectRatio` (long side over short,
// 1.5 when the file does not say); distortion and TCA radii are measured in
// half the shorter side of that frame.
struct HeskLensRecord {
  std::string maker, model, modelEn;
  std::vector<std::string> mounts;
  float cropFactor = 0;
  float aspectRatio = 1.5f;
  std::vector<HeskDistortionEntry> distortion;
  std::vector<HeskTCAEntry> tca;
  std::vector<HeskVignettingEntry> vignetting;
};

struct HeskLensDatabase {
  std::vector<HeskLensRecord> lenses;
  std::vector<HeskCameraRecord> cameras;
  bool available = false;
  bool loadAttempted = false;
  std::string folder;
};

// One tag of a lens file while it is handled.
struct HeskLensXMLTag {
  std::string name;
  bool closing = false;
  bool selfClosing = false;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// Installing a different folder or file list empties the database; the next
// query loads it again.
void HeskLensDBSetFolder(const std::string& folder);
std::string HeskLensDBFolder();
void HeskLensDBSetFiles(const std::vector<std::string>& paths);
bool HeskLensDBLoadAttempted();
// Loads when needed; whether at least one lens was read.
bool HeskLensDBEnsureLoaded();
std::int32_t HeskLensDBLensCount();
std::int32_t HeskLensDBCameraCount();
// Finds the lens files among the resources, once per process; whether any
// were found. Every public lens query starts with it.
bool HeskLensDBDiscover();

// The reader's pieces, exposed for their own tests.
std::string HeskLensXMLDecodeEntities(const std::string& text);
std::string HeskLensTrim(const std::string& text);
float HeskLensXMLAttrFloat(const HeskLensXMLTag& tag, const std::string& name, float fallback);
// Parses one lens file's bytes into `db` (lenses and cameras appended).
void HeskLensDBParseDocument(const std::string& document, HeskLensDatabase* db);

// ---------------------------------------------------------------------------
// Lens matching and catalogue.

struct HeskFileLensInfo {
  std::string make, model, lensMake, lensModel;
  float focalLength = 0;
  float fNumber = 0;
  bool isRaw = false;
};

struct HeskLensCatalogEntry {
  std::string maker, model, label;
};

std::string HeskLensProfileName(const std::string& maker, const std::string& model);
bool HeskLensIsFixedLens(const std::string& englishModel);
std::vector<std::string> HeskLensNameTokens(const std::string& name);
double HeskLensNameSimilarity(const std::string& candidate, const std::string& query);

// The query functions lock the database and load it.
std::string HeskLensAutoProfile(const HeskFileLensInfo& info);
std::vector<std::string> HeskLensDBMakers();
std::vector<HeskLensCatalogEntry> HeskLensDBLensesForMaker(const std::string& maker);

// A file's camera and lens as its metadata gives them; cached by path.
HeskFileLensInfo HeskLensFileInfoForPath(const std::string& path);
// The profile a raw file starts with, or empty; cached by camera and lens.
std::string HeskLensDefaultProfileForFile(const std::string& path);

struct HeskLensCatalogLens {
  std::string name;     // the profile name
  std::string display;  // the label within its maker
};

// The catalogue the interface lists; safe from any thread.
class HeskLensCatalog {
 public:
  static std::vector<std::string> makers();
  static std::vector<HeskLensCatalogLens> lensesForMaker(const std::string& maker);
  static std::int64_t lensCount();
  // Empty when there is none.
  static std::optional<std::string> defaultProfileNameForFileAtPath(const std::string& path);
};

// ---------------------------------------------------------------------------
// Lens correction record.

struct HeskLensSettings {
  bool enabled = false;
  std::string profileName;
  bool automatic = false;
  float distortionAmount = 1, vignettingAmount = 1, tcaAmount = 1;
};

struct HeskLensCorrection {
  bool hasDistortion = false;
  std::int32_t distModel = kHeskPoly3;
  float k1 = 0, k2 = 0, k3 = 0;
  float distScale = 1;
  bool hasTCA = false;
  float tcaRv = 1, tcaRc = 0, tcaRb = 0;
  float tcaBv = 1, tcaBc = 0, tcaBb = 0;
  float tcaScale = 1;
  bool hasVignetting = false;
  float v1 = 0, v2 = 0, v3 = 0;
  float vigScale = 1;
  // Lens crop factor over camera crop factor; at or below 0.01 means 1.
  float radiusScale = 1;
  // Aspect ratio of the lens's calibration frame (long side over short).
  float aspectRatio = 1.5f;
};

HeskLensCorrection HeskLensCorrectionForProfile(const std::string& name, float focalLength, float aperture,
                                                float cameraCropFactor, float distortionAmount,
                                                float vignettingAmount, float tcaAmount);
float HeskLensCameraCropFactor(const HeskFileLensInfo& info);
std::string HeskLensDisplayLine(const HeskFileLensInfo& info, const std::string& profileName);
HeskLensCorrection HeskLensCorrectionForFile(const std::string& path, const HeskLensSettings& settings,
                                             std::string* profileNameUsed = nullptr, std::string* caption = nullptr);


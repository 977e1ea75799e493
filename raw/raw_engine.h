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
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "raw/decode/korvi_raw.h"
#include "raw/image/hesk_image.h"
#include "raw/image/runtime_effect.h"

namespace korvi::raw {

// ---------------------------------------------------------------------------
// The develop program.

// The compiled develop program, shared by every draw (never null here: the
// program is part of the engine).
std::shared_ptr<const HeskRuntimeEffect> HeskDevelopEffect();

// Last texel index of the baked tone-curve and HSL strips.
inline constexpr int kHeskCurveLUTMax = 1023;
inline constexpr int kHeskHSLCurveMax = 1023;

// ---------------------------------------------------------------------------
// Develop state.

// Four colour wheels in the order Dark, Shadow, Light, Global.
struct HeskColorWheels {
  float x[4] = {0, 0, 0, 0};
  float y[4] = {0, 0, 0, 0};
  float luma[4] = {0, 0, 0, 0};
  float sat[4] = {1, 1, 1, 1};
  float range[3] = {0.12f, 0.22f, 0.22f};  // Dark, Shadow, Light
};

inline constexpr int kHeskSliderCount = 25;

// How a picture is developed. Slider values are in slider units (percent
// for most), indexed as HeskSliderTable().
struct HeskAdjustValues {
  std::array<float, kHeskSliderCount> adjust = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 25, 0, 100,
                                                100, 100, 0, 50, 0, 50, 0, 0};
  bool preserveColors = false;
  bool printSimulation = false;
  float printL0 = 0, printL1 = 1;  // (0, 1): not measured
  float desatWhiteMax = 1;         // 1: not measured
  float sharpenScale = 1;          // developed long edge over the full-resolution one
  HeskImageRef curveImage;
  bool curveOn = false;
  HeskColorWheels wheels;
  HeskImageRef hslImage;
  bool hslOn = false;
  bool cmykSimulation = false;
  std::int32_t cmykDebug = 0;
  HeskImageRef lutImage;
  std::int32_t lutSize = 0;
  std::int32_t lutDomain = 0;
  std::int32_t look = 0;
  std::array<float, 4> vigFrame = {0, 0, 1, 1};  // l, t, r, b, normalised to the source
  std::uint32_t sectionsBypassed = 0;
};

struct HeskSlider {
  const char* label;
  float min, max, defaultValue;
  int decimals;
};
const std::array<HeskSlider, kHeskSliderCount>& HeskSliderTable();

// A profile look: colour matrix by rows, saturation, monochrome mix and
// weights, S-contrast, lift, gain, shadow and highlight tints, grain.
struct HeskRawLook {
  const char* identifier;
  float matrix[9];
  float saturation, mono;
  float monoWeights[3];
  float contrast, lift, gain;
  float shadowTint[3], highlightTint[3];
  float grain;
};
const std::array<HeskRawLook, 5>& HeskRawLooks();

// Sections that `sectionsBypassed` resets to their defaults for one draw.
enum HeskDevelopSection : std::uint32_t {
  kHeskSectionBasic = 0x01,
  kHeskSectionToneCurve = 0x02,
  kHeskSectionSharpening = 0x04,
  kHeskSectionEffects = 0x08,
  kHeskSectionLookupTable = 0x10,
  kHeskSectionProfileLook = 0x20,
  kHeskSectionVignette = 0x40,
  kHeskSectionColorWheels = 0x80,
};

// The shared 1x1 opaque black image bound to image children that have none.
HeskImageRef HeskPlaceholderImage();

// White-balance gains of temperature and tint (-100..100), scaled so that a
// neutral grey keeps its luminance.
std::array<float, 3> HeskWhiteBalanceGains(float temperature, float tint);
bool HeskColorWheelsNeutral(const HeskColorWheels& wheels);

// Writes every uniform of the develop program except the mask's, and the
// curve, HSL and table children. The CMYK preferences come from the user
// defaults ("RawCMYKBlackStart" and the rest).
void HeskBindDevelopUniforms(HeskShaderBuilder& builder, const HeskAdjustValues& values, bool outputLinear,
                             bool preserveHighlights, bool hasMask, float edrHeadroom);
// Binds `maskTex`, `uGrainIX`, `uGrainIY`, `uSrcPerCanvas` and `uSrcSize`;
// whether a real mask was bound.
bool HeskSetDevelopMaskChild(HeskShaderBuilder& builder, const HeskImageRef& mask, const HeskMatrix& srcLocalMatrix,
                             int srcWidth, int srcHeight);

// ---------------------------------------------------------------------------
// Develop rendering. Developed buffers are RGBA halves, rows of width x 8
// bytes; on failure they are emptied and the size is 0 x 0.

HeskShaderRef HeskMakeDevelopShader(const HeskImageRef& image, const HeskAdjustValues& values,
                                    bool preserveHighlights, int width, int height);
bool HeskDevelopToHalfFloat(const HeskImageRef& image, const HeskAdjustValues& values, bool preserveHighlights,
                            std::vector<std::uint16_t>* out, int* outWidth, int* outHeight);
// The GPU road: no GPU context exists here, so it reports failure (logged
// once) and callers develop on the CPU.
bool HeskDevelopToHalfFloatGPU(const HeskImageRef& image, const HeskAdjustValues& values, bool preserveHighlights,
                               std::vector<std::uint16_t>* out, int* outWidth, int* outHeight);
bool HeskRenderDevelop(const HeskImageRef& image, const HeskAdjustValues& values, bool preserveHighlights,
                       std::vector<std::uint16_t>* out, int* outWidth, int* outHeight);
HeskAdjustValues HeskResolveDevelopAnchors(const HeskImageRef& image, const HeskAdjustValues& values,
                                           bool preserveHighlights);
bool HeskMeasurePrintRange(const HeskImageRef& image, const HeskAdjustValues& values, bool preserveHighlights,
                           float* low, float* high);
bool HeskDesatWhiteMax(const HeskImageRef& image, const HeskAdjustValues& values, bool preserveHighlights,
                       float* anchor);
bool HeskDevelopHistogram(const HeskImageRef& image, const HeskAdjustValues& values, bool preserveHighlights,
                          float bins[64]);
HeskImageRef HeskBuildPreserveMask(const HeskImageRef& image);
void HeskQuiesceDevelopGPU();

// ---------------------------------------------------------------------------
// Lens correction and geometry. Each step returns its input when it has
// nothing to do or cannot make its output; none only for a missing input.

struct HeskLensCorrection;
HeskImageRef HeskScaleToLongEdge(const HeskImageRef& image, int longEdge);
HeskImageRef HeskApplyOrientation(const HeskImageRef& image, int code);
HeskImageRef HeskApplyLensCorrection(const HeskImageRef& image, const HeskLensCorrection& correction);
// The one pixel (x, y) of HeskApplyLensCorrection's output, as a 1 x 1 image,
// without correcting the rest; none for a point outside the image.
HeskImageRef HeskLensCorrectedPixel(const HeskImageRef& image, const HeskLensCorrection& correction, int x, int y);
HeskImageRef HeskApplyStraighten(const HeskImageRef& image, float degrees);
// Edges as fractions of the width and height.
HeskImageRef HeskApplyCrop(const HeskImageRef& image, float left, float top, float right, float bottom);
// The lens-correction program.
std::shared_ptr<const HeskRuntimeEffect> HeskLensCorrectF16();

// ---------------------------------------------------------------------------
// Curves and lookup tables.

float HeskEvalToneCurve(const float* xs, const float* ys, int count, float x);
HeskImageRef HeskCurveLUTImage(const float* xs, const float* ys, int count);
void HeskBakeHSLCurve(const float* xs, const float* ys, int count, bool periodic, float out[1024]);
bool HeskBakeHSLCurves(const float* packed, int count, float out[6144]);
HeskImageRef HeskHSLCurvesLUTImage(const float samples[6144]);
void HeskColorWheelsFromArray(const float* numbers, int count, HeskColorWheels* out);
void HeskCopyColorWheels(const HeskColorWheels& from, HeskColorWheels* to);
bool HeskReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes);
HeskImageRef HeskReadCubeLUT(const std::string& path, int* n);
HeskImageRef HeskLoadCubeLUT(const std::string& path, int* n);
int HeskSniffLUTDomain(const std::string& path);

// ---------------------------------------------------------------------------
// Raw sources and pixel buffers.

KorviRawImage* HeskDecodeRawForLongEdge(const std::string& path, int longEdge, bool* quickUsed);
HeskImageRef HeskRawImageToSkImage(const KorviRawImage* raw);
float HeskHalfToFloat(std::uint16_t half);
std::uint16_t HeskFloatToHalf(float value);
void HeskHalfRowsToFloatFlipped(const std::uint16_t* halfPixels, int width, int height, float* floatOut);
void HeskFloatRowsToHalfFlipped(const float* floatPixels, int width, int height, std::uint16_t* halfOut);
void HeskHalfToRGBA8Dithered(const std::uint16_t* halfPixels, std::size_t pixelCount, std::uint8_t* out8, int width);
void HeskFloatToRGBA8Dithered(const float* floatPixels, int width, int height, std::uint8_t* out8);
// 64 x 64 thresholds in 0..1, row-major.
const float* HeskBlueNoiseTable();
using HeskOrientationResidualProvider = int (*)(const char* path, std::size_t length);
void HeskSetOrientationResidualProvider(HeskOrientationResidualProvider provider);
int HeskOrientationResidual(const char* path, std::size_t length);

// ---------------------------------------------------------------------------
// Lens database: liblensfun reads the lensfun XML files; its lenses and
// cameras are kept as these records, in its order (maker, model, crop
// factor), for the matching and the correction record below.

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

// Every byte of value 0x20 or less removed from both ends.
std::string HeskLensTrim(const std::string& text);
// One lens file's bytes through liblensfun, its lenses and cameras appended
// to `db`. liblensfun refuses a file that breaks its format (no model,
// mount or crop factor, an unknown model, markup errors): it adds nothing.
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

}  // namespace korvi::raw

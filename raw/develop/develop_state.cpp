// The develop state's tables and its binding to the develop program.

#include <algorithm>
#include <cmath>

#include "platform/user_defaults.h"
#include "raw/develop/develop_uniforms.h"
#include "raw/image/pixel_math.h"
#include "raw/raw_engine.h"

namespace korvi::raw {

// Each of these sizes exists once on the engine's side and once on the program's; change both
// together.
static_assert(kHeskCurveLUTMax == kCurveLUTMax, "the tone-curve strip and the program disagree");
static_assert(kHeskHSLCurveMax == kHSLLUTMax, "the HSL strip and the program disagree");

namespace {

// The CMYK preferences of the application: key, default, clamp, uniform.
struct CmykPreference {
  const char* key;
  float fallback, low, high;
  const char* uniform;
};
constexpr CmykPreference kCmykPreferences[] = {
    {"RawCMYKBlackStart", 0, 0, 0.95f, "uKStart"}, {"RawCMYKBlackGamma", 1, 0.05f, 4, "uKGamma"},
    {"RawCMYKBlackMax", 1, 0, 1, "uKMax"},         {"RawCMYKInkCyan", 1, 0, 2, "uInkC"},
    {"RawCMYKInkMagenta", 1, 0, 2, "uInkM"},       {"RawCMYKInkYellow", 1, 0, 2, "uInkY"},
    {"RawCMYKInkBlack", 1, 0, 2, "uInkK"},
};

// Sets the bypassed sections of `v` to their defaults.
void apply_bypass(HeskAdjustValues& v, bool* preserve_highlights) {
  const auto& table = HeskSliderTable();
  const std::uint32_t bits = v.sectionsBypassed;
  // Goes back to the table's defaults, which are not all zero: a reset sharpening radius is 1 and
  // a reset vignette midpoint is 50.
  auto reset = [&](std::initializer_list<int> indices) {
    for (int i : indices) v.adjust[std::size_t(i)] = table[std::size_t(i)].defaultValue;
  };
  // Index 24 belongs to this section although it sits at the end of the table, and 11 is missing
  // because grain is reset with the effects.
  if (bits & kHeskSectionBasic) {
    reset({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 24});
    v.desatWhiteMax = 1;
  }
  // This section also carries the two preserve options, and bypassing it turns them on, not off.
  if (bits & kHeskSectionToneCurve) {
    v.curveOn = false;
    v.curveImage.reset();
    *preserve_highlights = true;
    v.preserveColors = true;
  }
  if (bits & kHeskSectionSharpening) reset({12, 13, 14, 15});
  if (bits & kHeskSectionEffects) {
    reset({11});
    v.printSimulation = false;
    v.printL0 = 0;
    v.printL1 = 1;
    v.cmykSimulation = false;
    v.cmykDebug = 0;
  }
  if (bits & kHeskSectionLookupTable) {
    v.lutImage.reset();
    v.lutSize = 0;
    v.lutDomain = 0;
  }
  if (bits & kHeskSectionProfileLook) v.look = 0;
  // Sliders 16 to 18 are in no section here: they steer the lens correction of the picture and are
  // not bound to the program.
  if (bits & kHeskSectionVignette) reset({19, 20, 21, 22, 23});
  if (bits & kHeskSectionColorWheels) v.wheels = HeskColorWheels();
  // The bypass is now part of the values; with the bits cleared, a second call changes nothing.
  v.sectionsBypassed = 0;
}

// The sampling shared by the curve, HSL and lookup-table strips: linear between texels, and
// clamped so that a coordinate past the end reads the edge.
HeskChildShader strip_child(const HeskImageRef& image) {
  HeskChildShader child;
  child.image = image;
  child.tiling = HeskTileMode::Clamp;
  child.filter = HeskFilter::Linear;
  return child;
}

}  // namespace

// The position is the slider's identity. Other code uses bare indices, such as adjust[12] for the
// sharpening amount and adjust[19] for the vignette amount, and requests list their values in this
// order, so entries must not be moved. Names do not identify an entry: "Amount" occurs twice.
const std::array<HeskSlider, kHeskSliderCount>& HeskSliderTable() {
  static const std::array<HeskSlider, kHeskSliderCount> table = {{
      {"Exposure", -5, 5, 0, 2},        {"Temperature", -100, 100, 0, 0}, {"Tint", -100, 100, 0, 0},
      {"Contrast", -100, 100, 0, 0},    {"Shadows", -100, 100, 0, 0},     {"Saturation", -100, 0, 0, 0},
      {"Smart sat.", -100, 100, 0, 0},  {"Lab sat.", -100, 100, 0, 0},    {"Desat white", -100, 0, 0, 0},
      {"Density", -100, 100, 0, 0},     {"Smart density", -100, 100, 0, 0}, {"Grain", 0, 100, 0, 0},
      {"Amount", 0, 150, 0, 0},         {"Radius", 0.5f, 3, 1, 1},        {"Detail", 0, 100, 25, 0},
      {"Masking", 0, 100, 0, 0},        {"Distortion", 0, 200, 100, 0},   {"Vignetting", 0, 200, 100, 0},
      {"Chrom. aberr.", 0, 200, 100, 0}, {"Amount", -100, 100, 0, 0},     {"Midpoint", 0, 100, 50, 0},
      {"Roundness", -100, 100, 0, 0},   {"Feather", 0, 100, 50, 0},       {"Highlights", 0, 100, 0, 0},
      {"Desat gray", 0, 100, 0, 0},
  }};
  return table;
}

// Indexed by the number look_code returns; entry 0 is neutral and stands in when no look is
// chosen. Each matrix row sums to 1, so a grey stays the same grey through the matrix, and the
// weights of both monochrome looks also sum to 1. Keep this when adding a look, or it will tint or
// change brightness.
const std::array<HeskRawLook, 5>& HeskRawLooks() {
  static const std::array<HeskRawLook, 5> looks = {{
      {"", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, 0, {0, 0, 0}, 0, 0, 1, {0, 0, 0}, {0, 0, 0}, 0},
      {"bw", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, 1, {0.299f, 0.587f, 0.114f}, 0.10f, 0, 1, {0, 0, 0}, {0, 0, 0}, 0},
      {"kodak-portra-400",
       {0.97f, 0.05f, -0.02f, 0.02f, 0.96f, 0.02f, -0.02f, 0.04f, 0.98f},
       0.85f, 0, {0, 0, 0}, -0.10f, 0.035f, 0.975f, {-0.006f, 0.008f, 0.004f}, {0.018f, 0.008f, -0.014f}, 0},
      {"kodak-kodachrome-64",
       {1.07f, -0.05f, -0.02f, -0.02f, 1.03f, -0.01f, -0.03f, 0.06f, 0.97f},
       1.22f, 0, {0, 0, 0}, 0.22f, 0, 1, {-0.006f, 0, 0.008f}, {0.010f, 0.004f, -0.008f}, 0},
      {"kodak-tri-x-400", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, 1, {0.24f, 0.56f, 0.20f}, 0.35f, 0, 1, {0, 0, 0},
       {0.008f, 0.004f, -0.004f}, 0.18f},
  }};
  return looks;
}

// One opaque black pixel, shared by the callers. It is bound where a feature has no image, so that
// the program's child is still filled.
HeskImageRef HeskPlaceholderImage() {
  static const HeskImageRef placeholder = HeskImage::make(1, 1, {0, 0, 0, 0x3C00});
  return placeholder;
}

std::array<float, 3> HeskWhiteBalanceGains(float temperature, float tint) {
  const float t = temperature / 100.0f, n = tint / 100.0f;
  // The floor of 0.05 keeps the gains positive. Within the sliders' range the smallest value is
  // 0.57, so it acts only on input beyond that range.
  const float r = std::max(1.0f + 0.35f * t + 0.08f * n, 0.05f);
  const float g = std::max(1.0f - 0.25f * n, 0.05f);
  const float b = std::max(1.0f - 0.35f * t + 0.08f * n, 0.05f);
  // Dividing by the weighted sum keeps the luminance of a grey unchanged while its colour shifts.
  // A temperature of 100 with no tint gives 1.35, 1 and 0.65, a sum of about 1.049, and so gains
  // of about 1.287, 0.953 and 0.620.
  const float l = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  return {r / l, g / l, b / l};
}

// Neutral means no offset, no luma change and a saturation of 1 on all four wheels. `range` is not
// tested, so wheels that differ only there still count as off.
bool HeskColorWheelsNeutral(const HeskColorWheels& w) {
  for (int i = 0; i < 4; ++i)
    if (std::fabs(w.x[i]) > 0.0001f || std::fabs(w.y[i]) > 0.0001f || std::fabs(w.luma[i]) > 0.0001f ||
        std::fabs(w.sat[i] - 1.0f) > 0.0001f)
      return false;
  return true;
}

void HeskBindDevelopUniforms(HeskShaderBuilder& builder, const HeskAdjustValues& values, bool outputLinear,
                             bool preserveHighlights, bool hasMask, float edrHeadroom) {
  using korvi::raw::clampf;
  // Works on a copy, so a bypass changes what is bound and not the caller's values. The by-value
  // `preserveHighlights` may be changed by it too, which is why its uniform is set from the
  // parameter after this point.
  HeskAdjustValues v = values;
  if (v.sectionsBypassed != 0) korvi::raw::apply_bypass(v, &preserveHighlights);
  const auto& a = v.adjust;
  builder.uniform("uWB", HeskWhiteBalanceGains(a[1], a[2]));
  builder.uniform("uExposure", a[0]);
  const char* scaled[] = {"uContrast", "uShadows", "uSaturation", "uSatSmart", "uSatLab", "uVibrance"};
  // The names follow sliders 3 to 8 in table order, so uVibrance receives slider 8, the white
  // desaturation.
  for (int i = 0; i < 6; ++i) builder.uniform(scaled[i], a[std::size_t(3 + i)] / 100.0f);
  // 1 stands for no measured anchor and replaces anything outside the usable range.
  builder.uniform("uDesatWhiteMax", v.desatWhiteMax > 0.001f && v.desatWhiteMax < 1.0f ? v.desatWhiteMax : 1.0f);
  builder.uniform("uDesatGray", a[24] / 100.0f);
  builder.uniform("uDensity", a[9] / 100.0f);
  builder.uniform("uDensitySmart", a[10] / 100.0f);
  // A number outside 1..4 falls back to the neutral entry, which also keeps the table index in
  // bounds.
  const bool look_on = v.look >= 1 && v.look <= 4;
  const HeskRawLook& look = HeskRawLooks()[look_on ? std::size_t(v.look) : 0];
  // The look's own grain adds to the slider's, up to 1: a slider at 90 with a look grain of 0.18
  // would give 1.08 and is bound as 1.
  builder.uniform("uGrain", std::min(a[11] / 100.0f + look.grain, 1.0f));
  builder.uniform("uLookOn", look_on ? 1.0f : 0.0f);
  builder.uniform("uLookR", look.matrix, 3);
  builder.uniform("uLookG", look.matrix + 3, 3);
  builder.uniform("uLookB", look.matrix + 6, 3);
  builder.uniform("uLookSat", look.saturation);
  builder.uniform("uLookMono", look.mono);
  builder.uniform("uLookMonoW", look.monoWeights, 3);
  builder.uniform("uLookContrast", look.contrast);
  builder.uniform("uLookLift", look.lift);
  builder.uniform("uLookGain", look.gain);
  builder.uniform("uLookShadow", look.shadowTint, 3);
  builder.uniform("uLookHigh", look.highlightTint, 3);

  const HeskImageRef placeholder = HeskPlaceholderImage();
  // Both the switch and the image are required; with either missing, the program gets the
  // placeholder and a 0.
  const bool curve_on = v.curveImage && v.curveOn;
  builder.uniform("uCurveOn", curve_on ? 1.0f : 0.0f);
  builder.child("curveTex", korvi::raw::strip_child(curve_on ? v.curveImage : placeholder));
  builder.uniform("uCWX", v.wheels.x, 4);
  builder.uniform("uCWY", v.wheels.y, 4);
  builder.uniform("uCWLuma", v.wheels.luma, 4);
  builder.uniform("uCWSat", v.wheels.sat, 4);
  builder.uniform("uCWRange", v.wheels.range, 3);
  builder.uniform("uCWOn", HeskColorWheelsNeutral(v.wheels) ? 0.0f : 1.0f);
  const bool hsl_on = v.hslImage && v.hslOn;
  builder.uniform("uHSLOn", hsl_on ? 1.0f : 0.0f);
  builder.child("hslTex", korvi::raw::strip_child(hsl_on ? v.hslImage : placeholder));

  builder.uniform("uSharpAmount", a[12] > 0.001f ? std::min(a[12], 150.0f) / 100.0f : 0.0f);
  // The scale is applied after the slider is clamped, so the bound radius may fall below 0.5: a
  // radius of 2 at a scale of 0.1 gives 0.2.
  builder.uniform("uSharpRadius", clampf(v.sharpenScale, 0.01f, 1.0f) * clampf(a[13], 0.5f, 3.0f));
  builder.uniform("uSharpDetail", clampf(a[14] / 100.0f, 0.0f, 1.0f));
  builder.uniform("uSharpMasking", clampf(a[15] / 100.0f, 0.0f, 1.0f));
  builder.uniform("uVigAmount", std::fabs(a[19]) > 0.05f ? clampf(a[19], -100.0f, 100.0f) / 100.0f : 0.0f);
  builder.uniform("uVigMidpoint", clampf(a[20] / 100.0f, 0.0f, 1.0f));
  builder.uniform("uVigFeather", clampf(a[22] / 100.0f, 0.0f, 1.0f));
  builder.uniform("uVigHighlights", clampf(a[23] / 100.0f, 0.0f, 1.0f));
  builder.uniform("uVigRoundness", clampf(a[21] / 100.0f, -1.0f, 1.0f));
  // Left, top, right and bottom as fractions of the picture, with 0.001 of tolerance at the outer
  // edges. An empty, reversed or outlying frame is replaced by the whole picture.
  const auto& f = v.vigFrame;
  const bool frame_ok = f[2] - f[0] > 0.01f && f[3] - f[1] > 0.01f && f[0] >= -0.001f && f[1] >= -0.001f &&
                        f[2] <= 1.001f && f[3] <= 1.001f;
  builder.uniform("uVigFrame", frame_ok ? f : std::array<float, 4>{0, 0, 1, 1});
  builder.uniform("uPreserveColors", v.preserveColors ? 1.0f : 0.0f);
  builder.uniform("uPrintSim", v.printSimulation ? 1.0f : 0.0f);
  builder.uniform("uCMYK", v.cmykSimulation ? 1.0f : 0.0f);
  builder.uniform("uPrintL0", v.printL0);
  builder.uniform("uPrintL1", v.printL1);
  builder.uniform("uCMYKDebug", float(v.cmykDebug));
  // Read again at each bind, so a changed preference reaches the next develop. Stored values are
  // clamped here: a black gamma of 0 is bound as 0.05.
  const platform::UserDefaults& defaults = platform::UserDefaults::shared();
  for (const auto& p : korvi::raw::kCmykPreferences)
    builder.uniform(p.uniform, clampf(float(defaults.get_double(p.key, p.fallback)), p.low, p.high));
  const bool lut_on = v.lutImage && v.lutSize > 1;
  builder.uniform("uHasLUT", lut_on ? 1.0f : 0.0f);
  builder.child("lutTex", korvi::raw::strip_child(lut_on ? v.lutImage : placeholder));
  builder.uniform("uLUTSize", lut_on ? float(v.lutSize) : 1.0f);
  builder.uniform("uLUTDomain", float(v.lutDomain));
  builder.uniform("uEDRHeadroom", edrHeadroom);
  builder.uniform("uOutputLinear", outputLinear ? 1.0f : 0.0f);
  builder.uniform("uPreserveHighlights", preserveHighlights ? 1.0f : 0.0f);
  builder.uniform("uHasMask", hasMask ? 1.0f : 0.0f);
}

// Call this even without a mask, as it also sets the grain mapping and the source size. Its result
// is what HeskBindDevelopUniforms expects as `hasMask`.
bool HeskSetDevelopMaskChild(HeskShaderBuilder& builder, const HeskImageRef& mask, const HeskMatrix& srcLocalMatrix,
                             int srcWidth, int srcHeight) {
  HeskMatrix inverse;
  // The inverse leads from canvas to source coordinates. A matrix that cannot be inverted is
  // treated as the identity.
  if (!srcLocalMatrix.invert(&inverse)) inverse = HeskMatrix();
  builder.uniform("uGrainIX", std::array<float, 3>{inverse.sx, inverse.kx, inverse.tx});
  builder.uniform("uGrainIY", std::array<float, 3>{inverse.ky, inverse.sy, inverse.ty});
  // The mean length of the inverse's two axes, in source pixels per canvas pixel: a picture drawn
  // at half size gives 2. Below it is held above zero.
  const float per_canvas = (std::sqrt(inverse.sx * inverse.sx + inverse.ky * inverse.ky) +
                            std::sqrt(inverse.kx * inverse.kx + inverse.sy * inverse.sy)) /
                           2.0f;
  builder.uniform("uSrcPerCanvas", std::max(per_canvas, 0.0001f));
  builder.uniform("uSrcSize", std::array<float, 2>{float(std::max(srcWidth, 1)), float(std::max(srcHeight, 1))});
  HeskChildShader child;
  child.tiling = HeskTileMode::Clamp;
  child.filter = HeskFilter::Linear;
  // The mask is smaller than the source, so it is scaled up to the source's size before the
  // source's own matrix applies: a mask 256 wide over a source 6000 wide is stretched by about
  // 23.4. Testing the sizes first rules out a division by zero.
  if (mask && mask->width() > 0 && mask->height() > 0 && srcWidth > 0 && srcHeight > 0) {
    child.image = mask;
    child.localMatrix =
        srcLocalMatrix.pre_scale(float(srcWidth) / float(mask->width()), float(srcHeight) / float(mask->height()));
    builder.child("maskTex", child);
    return true;
  }
  child.image = HeskPlaceholderImage();
  builder.child("maskTex", child);
  return false;
}

}  // namespace korvi::raw

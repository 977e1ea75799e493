/*
 * Builds and opens ICC profiles and hands them out as shared, immutable spaces. Bytes from a file
 * go through `from_icc`, which checks them, opens a handle and keeps a copy for embedding. The
 * built-in profiles are assembled with Little CMS, then saved and reopened by `adopt`, so they
 * take that same path. `named` builds them together on first use, and the public accessors return
 * pointers into that one set. `space_for_pixels` chooses between an embedded profile and a
 * built-in default.
 */
#include "quick-action/colour/color_space.h"

#include <lcms2.h>

#include <algorithm>
#include <iterator>


namespace quickaction {

namespace {

// Largest profile accepted: real ones are at most a few MB (LUT-based print
// profiles), so larger input is damaged or hostile.
constexpr std::size_t kMaxProfileBytes = 64u << 20;

std::string read_description(cmsHPROFILE profile) {
  // The length counts the closing null, so 1 means an empty text: "sRGB" gives 5, and the loop
  // below strips the null again. Above 4096 the description is dropped, while the profile stays
  // usable.
  const cmsUInt32Number length = cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", nullptr, 0);
  if (length <= 1 || length > 4096) return {};
  std::string text(length, '\0');
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text.data(), length);
  while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
  return text;
}

void set_description(cmsHPROFILE profile, const char* text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", text);
  // Little CMS stores its own copy of the tag, so the text is freed here whether or not the write
  // worked.
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
}

// An RGB profile from chromaticities, a white point and one decoding curve
// for all three channels, described by `name`.
cmsHPROFILE rgb_profile(const char* name, cmsCIExyY white, cmsCIExyYTRIPLE primaries, cmsToneCurve* curve) {
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  // Takes over `curve`: the profile holds copies, so it is freed here even when no profile came
  // out. Callers can therefore pass a freshly built curve inline.
  cmsFreeToneCurve(curve);
  if (p) set_description(p, name);
  return p;
}

constexpr cmsCIExyY kD65 = {0.3127, 0.3290, 1.0};
constexpr cmsCIExyYTRIPLE kSrgbPrimaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
constexpr cmsCIExyYTRIPLE kP3Primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};

// The sRGB decoding curve (IEC 61966-2.1), parametric type 4.
cmsToneCurve* srgb_curve() {
  // In the order gamma, a, b, c, d: Y = (aX + b)^gamma from d upwards and cX below. The two parts
  // meet at d: 0.04045 / 12.92 is about 0.00313, as is ((0.04045 + 0.055) / 1.055)^2.4.
  const cmsFloat64Number p[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  return cmsBuildParametricToneCurve(nullptr, 4, p);
}

}  // namespace

ColorSpace::~ColorSpace() {
  if (profile_) cmsCloseProfile(profile_);
}

ColorSpaceRef space_for_pixels(std::span<const std::uint8_t> icc, ColorModel model) {
  if (!icc.empty()) {
    ColorSpaceRef embedded = ColorSpace::from_icc(icc);
    // A profile of another model cannot describe these pixels, for example an RGB profile on gray
    // ones, so it is passed over for the default.
    if (embedded && embedded->model() == model) return embedded;
  }
  switch (model) {
    case ColorModel::gray: return ColorSpace::gray_gamma22();
    case ColorModel::cmyk: return ColorSpace::uncalibrated_cmyk();
    // Also reached for `ColorModel::other`, not just for RGB.
    default: return ColorSpace::assumed_srgb();
  }
}

ColorModel model_of_signature(std::uint32_t signature) {
  switch (signature) {
    case cmsSigGrayData: return ColorModel::gray;
    case cmsSigRgbData: return ColorModel::rgb;
    case cmsSigCmykData: return ColorModel::cmyk;
    default: return ColorModel::other;
  }
}

// Takes ownership of `profile` and closes it on every path past the null check. Null in gives null
// out, so a failed build needs no test by the caller.
std::shared_ptr<const ColorSpace> ColorSpace::adopt(void* profile, const char* description) {
  if (!profile) return nullptr;
  // Converted with exactly what is embedded: the profile as its bytes read back.
  std::vector<std::uint8_t> icc;
  cmsUInt32Number size = 0;
  // The first call only reports the size, the second fills the buffer. If either fails, `icc` is
  // empty and `from_icc` below returns null.
  if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
    icc.resize(size);
    if (!cmsSaveProfileToMem(profile, icc.data(), &size)) icc.clear();
  }
  cmsCloseProfile(profile);
  // Little CMS stamps new profiles with the time they were made; a fixed
  // stamp keeps converted files the same from one run to the next.
  if (icc.size() >= 128) {
    static constexpr std::uint8_t kMade[12] = {0x07, 0xE8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};  // 2024-01-01
    // The ICC header is 128 bytes long, with the creation time in bytes 24 to 35 and the profile
    // ID in bytes 84 to 99. The ID is a checksum of the profile, and zero means that none was
    // computed.
    std::copy(std::begin(kMade), std::end(kMade), icc.begin() + 24);
    std::fill(icc.begin() + 84, icc.begin() + 100, std::uint8_t(0));  // no profile ID to contradict it
  }
  std::shared_ptr<const ColorSpace> space = from_icc(icc);
  if (space && description) std::const_pointer_cast<ColorSpace>(space)->description_ = description;
  return space;
}

std::shared_ptr<const ColorSpace> ColorSpace::from_icc(std::span<const std::uint8_t> icc) {
  // 132 bytes are the 128-byte header and the 4-byte tag count. The upper limit also keeps the
  // size within the 32-bit number that Little CMS takes.
  if (icc.size() < 132 || icc.size() > kMaxProfileBytes) return nullptr;
  cmsHPROFILE p = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  if (!p) return nullptr;
  std::shared_ptr<ColorSpace> space(new ColorSpace());
  // From here `space` owns the handle, so the early return below closes it through the destructor.
  space->profile_ = p;
  space->model_ = model_of_signature(cmsGetColorSpace(p));
  space->description_ = read_description(p);
  space->icc_.assign(icc.begin(), icc.end());
  // A profile that cannot convert to or from the connection space is of no use.
  if (space->model_ != ColorModel::other && !cmsIsIntentSupported(p, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) &&
      !cmsIsIntentSupported(p, INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_INPUT)) {
    return nullptr;
  }
  return space;
}

namespace {

cmsHPROFILE make_srgb() {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  if (p) set_description(p, "sRGB IEC61966-2.1");
  return p;
}

cmsHPROFILE make_gray_gamma22() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  if (p) set_description(p, "Generic Gray Gamma 2.2");
  return p;
}

// ROMM RGB (ISO 22028-2): gamma 1.8 with a linear segment of slope 16 below 1/512.
cmsHPROFILE make_romm() {
  // Here d is on the encoded side: 16/512 = 0.03125. Both parts give 1/512 there, as 0.03125 / 16
  // and as 0.03125^1.8.
  const cmsFloat64Number p[5] = {1.8, 1.0, 0.0, 1.0 / 16.0, 16.0 / 512.0};
  cmsCIExyY d50;
  cmsXYZ2xyY(&d50, cmsD50_XYZ());
  return rgb_profile("ROMM RGB", d50, {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}},
                     cmsBuildParametricToneCurve(nullptr, 4, p));
}

// ITU-R BT.2020, with the recommendation's camera transfer function.
cmsHPROFILE make_rec2020() {
  const double alpha = 1.09929682680944, beta = 0.018053968510807;
  // The inverse of the camera function, since profiles store decoding curves. The linear part ends
  // at 4.5 * beta, about 0.0812, which divided by 4.5 gives beta again.
  const cmsFloat64Number p[5] = {1.0 / 0.45, 1.0 / alpha, (alpha - 1.0) / alpha, 1.0 / 4.5, 4.5 * beta};
  return rgb_profile("Rec. 2020 (ITU-R BT.2020)", kD65,
                     {{0.708, 0.292, 1.0}, {0.170, 0.797, 1.0}, {0.131, 0.046, 1.0}},
                     cmsBuildParametricToneCurve(nullptr, 4, p));
}

}  // namespace

ColorSpace::Named ColorSpace::make_named() {
  Named spaces;
  spaces.srgb = adopt(make_srgb(), "sRGB IEC61966-2.1");
  spaces.p3 = adopt(rgb_profile("Display P3", kD65, kP3Primaries, srgb_curve()), "Display P3");
  spaces.adobe = adopt(rgb_profile("Adobe RGB (1998)", kD65,
                                    {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}},
                                    cmsBuildGamma(nullptr, 563.0 / 256.0)),
                        "Adobe RGB (1998)");
  spaces.romm = adopt(make_romm(), "ROMM RGB");
  spaces.rec2020 = adopt(make_rec2020(), "Rec. 2020 (ITU-R BT.2020)");
  // SMPTE RP 431-2: the P3 primaries, the DCI white and a pure 2.6 gamma.
  spaces.dci = adopt(rgb_profile("DCI-P3", {0.314, 0.351, 1.0}, kP3Primaries, cmsBuildGamma(nullptr, 2.6)), "DCI-P3");
  spaces.linear = adopt(rgb_profile("Linear sRGB", kD65, kSrgbPrimaries, cmsBuildGamma(nullptr, 1.0)), "Linear sRGB");
  spaces.gray = adopt(make_gray_gamma22(), "Generic Gray Gamma 2.2");
  // Skips `adopt` to keep the curves and primaries from being rounded by saving. Description and
  // bytes are copied from `srgb`, which must therefore be built first.
  std::shared_ptr<ColorSpace> assumed(new ColorSpace());
  assumed->profile_ = make_srgb();
  assumed->model_ = ColorModel::rgb;
  assumed->description_ = spaces.srgb->description_;
  assumed->icc_ = spaces.srgb->icc_;
  spaces.assumed_srgb = assumed;
  std::shared_ptr<ColorSpace> cmyk(new ColorSpace());
  // Has neither handle nor bytes, so code that receives this space must check for null before
  // passing the handle to Little CMS.
  cmyk->model_ = ColorModel::cmyk;
  spaces.cmyk = cmyk;
  return spaces;
}

const ColorSpace::Named& ColorSpace::named() {
  // C++ runs this initialiser once even when several threads arrive together, so conversion
  // threads can ask for a space without a lock.
  static const Named spaces = make_named();
  return spaces;
}

ColorSpaceRef ColorSpace::srgb() { return named().srgb; }
ColorSpaceRef ColorSpace::assumed_srgb() { return named().assumed_srgb; }
ColorSpaceRef ColorSpace::display_p3() { return named().p3; }
ColorSpaceRef ColorSpace::adobe_rgb() { return named().adobe; }
ColorSpaceRef ColorSpace::romm_rgb() { return named().romm; }
ColorSpaceRef ColorSpace::rec2020() { return named().rec2020; }
ColorSpaceRef ColorSpace::dci_p3() { return named().dci; }
ColorSpaceRef ColorSpace::linear_srgb() { return named().linear; }
ColorSpaceRef ColorSpace::gray_gamma22() { return named().gray; }
ColorSpaceRef ColorSpace::uncalibrated_cmyk() { return named().cmyk; }

}  // namespace quickaction

/*
 * Turns a constant table of RGB colour spaces into ICC profile bytes. A caller lists the table or
 * looks an entry up by file name, then passes the entry to `standard_rgb_profile`, which has
 * Little CMS build the profile, adds the text tags, serialises it and overwrites the header fields
 * that could differ between runs. The table is the only shared state and never changes, so the
 * spans and pointers handed out stay valid for the whole run.
 */
#include "raster-colour/standard_rgb_profiles.h"

#include <lcms2.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "raster-colour/lcms_objects.h"

namespace photodoc::color {

namespace {

constexpr double kD65[2] = {0.3127, 0.3290};

// sRGB's curve (IEC 61966-2-1) and the Rec. 709 camera curve's inverse.
#define SRGB_CURVE 2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045
// Solving V = 1.099·L^0.45 − 0.099 for L gives these five values, in the order g, a, b, c, d. The
// linear foot ends at 0.081 encoded, which is 4.5 × 0.018.
#define BT709_CURVE 1.0 / 0.45, 1.0 / 1.099, 0.099 / 1.099, 1.0 / 4.5, 0.081

// A pure power curve, as in the AdobeRGB1998 entry, sets c and d to 0: every X ≥ 0 then takes the
// power branch.
constexpr StandardRgbSpace kSpaces[] = {
    {"sRGB Profile", "sRGB IEC61966-2.1", {kD65[0], kD65[1]}, {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}, SRGB_CURVE},
    {"Display P3", "Display P3", {kD65[0], kD65[1]}, {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}}, SRGB_CURVE},
    {"AdobeRGB1998",
     "Compatible with Adobe RGB (1998)",
     {kD65[0], kD65[1]},
     {{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}},
     563.0 / 256.0, 1.0, 0.0, 0.0, 0.0},
    {"ITU-709", "Rec. ITU-R BT.709-6", {kD65[0], kD65[1]}, {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}, BT709_CURVE},
    {"ITU-2020", "Rec. ITU-R BT.2020-2", {kD65[0], kD65[1]}, {{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}},
     BT709_CURVE},
    // ISO 22028-2: gamma 1.8 with a linear foot below 1/512 (16 × below 0.03125 encoded).
    {"ROMM RGB",
     "ROMM RGB: ISO 22028-2:2013",
     {0.3457, 0.3585},
     {{0.7347, 0.2653}, {0.1596, 0.8404}, {0.0366, 0.0001}},
     1.8, 1.0, 0.0, 1.0 / 16.0, 0.03125},
};

#undef SRGB_CURVE
#undef BT709_CURVE

// `owned` supplies the terminating zero that a string_view need not have. Little CMS stores its
// own copy of the tag, so the MLU is freed here; if it cannot be allocated, the tag stays as it
// was.
void write_text(cmsHPROFILE profile, cmsTagSignature tag, std::string_view text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  if (!mlu) return;
  const std::string owned(text);
  cmsMLUsetASCII(mlu, "en", "US", owned.c_str());
  cmsWriteTag(profile, tag, mlu);
  cmsMLUfree(mlu);
}

}  // namespace

std::span<const StandardRgbSpace> standard_rgb_spaces() { return kSpaces; }

const StandardRgbSpace* standard_rgb_space(std::string_view file_name) {
  for (const StandardRgbSpace& space : kSpaces)
    if (space.file_name == file_name) return &space;
  return nullptr;
}

std::vector<std::uint8_t> standard_rgb_profile(const StandardRgbSpace& space) {
  const cmsCIExyY white{space.white[0], space.white[1], 1.0};
  const cmsCIExyYTRIPLE primaries{{space.primaries[0][0], space.primaries[0][1], 1.0},
                                  {space.primaries[1][0], space.primaries[1][1], 1.0},
                                  {space.primaries[2][0], space.primaries[2][1], 1.0}};
  const cmsFloat64Number params[5] = {space.g, space.a, space.b, space.c, space.d};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
  if (!curve) return {};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  lcms::Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  // The profile keeps its own copies of the curve, so this one is freed before the check, which
  // covers the failure path too.
  cmsFreeToneCurve(curve);
  if (!profile) return {};
  write_text(profile.get(), cmsSigProfileDescriptionTag, space.description);
  write_text(profile.get(), cmsSigCopyrightTag, "No copyright, use freely");
  // A fixed date, so that a build makes the same bytes every time.
  cmsSetHeaderRenderingIntent(profile.get(), INTENT_PERCEPTUAL);
  cmsSetHeaderFlags(profile.get(), 0);
  std::vector<std::uint8_t> bytes = lcms::profile_bytes(profile.get());
  // Bytes 24..35 hold the creation date and time.
  if (bytes.size() >= 128) {
    // Six big-endian 16-bit numbers, from year down to second. They are patched into the finished
    // bytes because Little CMS stamps the current time when it creates a profile.
    const std::uint8_t date[12] = {0x07, 0xE9, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    std::copy(std::begin(date), std::end(date), bytes.begin() + 24);
    // The profile id (MD5, bytes 84..99) is left zero: unset.
    std::fill(bytes.begin() + 84, bytes.begin() + 100, 0);
  }
  return bytes;
}

}  // namespace photodoc::color

/*
 * Owns Little CMS handles through unique_ptr deleters, and builds, inspects and links colour
 * profiles. A profile comes from ICC bytes or from one of the two sRGB constructors;
 * make_transform links a pair of them, and run pushes pixels through the link. The inspecting
 * functions borrow a raw handle and accept null. Failure shows as a null handle, false or an empty
 * result, so a new handle needs a test before run uses it.
 */
#include "raster-colour/lcms_objects.h"

#include <lcms2.h>

namespace photodoc::color::lcms {

void ProfileCloser::operator()(void* profile) const {
  if (profile != nullptr) cmsCloseProfile(profile);
}

void TransformDeleter::operator()(void* transform) const {
  if (transform != nullptr) cmsDeleteTransform(transform);
}

Profile open_profile(std::span<const std::uint8_t> icc) {
  // Little CMS takes a 32-bit length, so a longer buffer is refused here instead of being cut
  // short by the cast.
  if (icc.empty() || icc.size() > UINT32_MAX) return nullptr;
  return Profile(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
}

Profile make_srgb_profile() { return Profile(cmsCreate_sRGBProfile()); }

std::vector<std::uint8_t> profile_bytes(void* profile) {
  std::vector<std::uint8_t> out;
  cmsUInt32Number size = 0;
  // The first call, without a buffer, asks for the size; the second fills the bytes. If that one
  // fails the buffer is emptied, so no half-written profile gets out.
  if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
    out.resize(size);
    if (!cmsSaveProfileToMem(profile, out.data(), &size)) out.clear();
  }
  return out;
}

const std::vector<std::uint8_t>& srgb_profile_bytes() {
  // Allocated once and not freed, so the reference stays valid even while other statics are
  // destroyed at exit.
  static const auto* bytes = new std::vector<std::uint8_t>(profile_bytes(make_srgb_profile().get()));
  return *bytes;
}

Profile make_linear_srgb_profile() {
  // The primaries and white of Little CMS's own sRGB profile, so the D50
  // matrix is the same; only the curves differ.
  const cmsCIExyY white = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.6400, 0.3300, 1.0}, {0.3000, 0.6000, 1.0}, {0.1500, 0.0600, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  if (linear == nullptr) return nullptr;
  cmsToneCurve* curves[3] = {linear, linear, linear};
  Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  // All three channels share this one curve, so it is freed once, whether or not the profile was
  // made.
  cmsFreeToneCurve(linear);
  return profile;
}

bool is_cmyk(void* profile) { return profile != nullptr && cmsGetColorSpace(profile) == cmsSigCmykData; }

bool is_rgb(void* profile) { return profile != nullptr && cmsGetColorSpace(profile) == cmsSigRgbData; }

std::string description(void* profile) {
  if (profile == nullptr) return {};
  const cmsUInt32Number length = cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", nullptr, 0);
  // The length includes the closing zero, so 1 means an empty text.
  if (length <= 1 || length > 4096) return {};
  std::string text(length, '\0');
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text.data(), length);
  while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
  return text;
}

bool has_device_to_pcs_table(void* profile) {
  return profile != nullptr && (cmsIsTag(profile, cmsSigAToB0Tag) || cmsIsTag(profile, cmsSigAToB1Tag));
}

Transform make_transform(void* source, std::uint32_t source_format, void* destination,
                         std::uint32_t destination_format) {
  if (source == nullptr || destination == nullptr) return nullptr;
  // Little CMS reads A2B0 for the perceptual intent and A2B1 for the relative
  // colorimetric one; prefer A2B0 as long as it is there.
  cmsUInt32Number intent = INTENT_PERCEPTUAL;
  // A profile with neither table keeps the perceptual intent.
  if (!cmsIsTag(source, cmsSigAToB0Tag) && cmsIsTag(source, cmsSigAToB1Tag)) intent = INTENT_RELATIVE_COLORIMETRIC;
  return Transform(cmsCreateTransform(source, source_format, destination, destination_format, intent,
                                      cmsFLAGS_NOCACHE));
}

Transform make_transform(void* source, std::uint32_t source_format, void* destination,
                         std::uint32_t destination_format, std::uint32_t icc_intent) {
  if (source == nullptr || destination == nullptr) return nullptr;
  return Transform(cmsCreateTransform(source, source_format, destination, destination_format, icc_intent,
                                      cmsFLAGS_NOCACHE));
}

void run(void* transform, const void* in, void* out, std::uint32_t pixels) {
  cmsDoTransform(transform, in, out, pixels);
}

}  // namespace photodoc::color::lcms

#pragma once

// ICC bytes of small profiles made with Little CMS for the colour tests.

#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace photodoc::color::testing {

// Saves and closes the profile.
inline std::vector<std::uint8_t> saved_profile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

inline std::vector<std::uint8_t> srgb_profile_bytes() { return saved_profile(cmsCreate_sRGBProfile()); }

// sRGB as older files carry it: version 2 with 1024-entry tabulated curves.
inline std::vector<std::uint8_t> tabulated_srgb_profile_bytes() {
  std::vector<cmsUInt16Number> table(1024);
  for (std::size_t i = 0; i < table.size(); ++i) {
    double x = i / 1023.0;
    double y = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    table[i] = static_cast<cmsUInt16Number>(y * 65535 + 0.5);
  }
  cmsToneCurve* curve = cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(table.size()), table.data());
  cmsToneCurve* curves[3] = {curve, curve, curve};
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsFreeToneCurve(curve);
  cmsSetProfileVersion(profile, 2.1);
  return saved_profile(profile);
}

// A wide-gamut RGB profile: a greener green than sRGB and gamma 2.2.
inline std::vector<std::uint8_t> wide_gamut_profile_bytes() {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsFreeToneCurve(gamma);
  return saved_profile(profile);
}

// 8-bit samples as their 16-bit twins (v × 257).
inline std::vector<std::uint16_t> widen(const std::vector<std::uint8_t>& samples) {
  std::vector<std::uint16_t> wide(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) wide[i] = static_cast<std::uint16_t>(samples[i] * 257);
  return wide;
}

}  // namespace photodoc::color::testing

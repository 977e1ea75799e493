/*
 * Decides whether an ICC profile encodes its samples with PQ or HLG. The profile is opened and its
 * colour space checked first, then a readable 'cicp' tag settles the answer either way. Without
 * one, the tone curves are sampled and compared with both reference curves.
 */
#include "raster-colour/hdr_transfer.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>

#include "raster-colour/lcms_objects.h"

namespace photodoc::color {

namespace {

// The transfer characteristics of ITU-T H.273 that BT.2100 defines.
constexpr std::uint8_t kTransferPQ = 16;
constexpr std::uint8_t kTransferHLG = 18;

// PQ's EOTF, signal to linear light with 10,000 cd/m² as 1.
double pq_eotf(double e) {
  constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                   c3 = 2392.0 / 4096 * 32;
  // For e = 0, p − c1 is negative, and a fractional power of it would be NaN, hence the max. At e
  // = 1 the quotient is exactly 1, because 1 − c1 = c2 − c3.
  const double p = std::pow(e, 1 / m2);
  return std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
}

// HLG's inverse OETF, signal to scene light in 0…1.
double hlg_inverse_oetf(double e) {
  constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
  // Both pieces give 1/12 at e = 0.5.
  if (e <= 0.5) return e * e / 3;
  return (std::exp((e - c) / a) + b) / 12;
}

// A tone curve that follows PQ or HLG closely over the whole signal range.
bool follows_bt2100(const cmsToneCurve* curve) {
  if (curve == nullptr) return false;
  for (const auto& reference : {pq_eotf, hlg_inverse_oetf}) {
    bool close = true;
    for (int i = 1; i <= 16 && close; ++i) {
      const double e = i / 16.0;
      const double expected = reference(e);
      const double got = cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(e));
      // The allowance is absolute near black and relative higher up. At e = 0.5 HLG expects 0.0833
      // and may be off by 0.0037; a plain 2.2 gamma gives 0.218 there and is refused.
      close = std::abs(got - expected) <= 0.002 + 0.02 * expected;
    }
    if (close) return true;
  }
  return false;
}

bool uses_bt2100_transfer(cmsHPROFILE profile, bool rgb) {
  if (cmsIsTag(profile, cmsSigcicpTag)) {
    const auto* cicp = static_cast<const cmsVideoSignalType*>(cmsReadTag(profile, cmsSigcicpTag));
    if (cicp != nullptr)
      return cicp->TransferCharacteristics == kTransferPQ || cicp->TransferCharacteristics == kTransferHLG;
  }
  // A missing tag reads as null, which follows_bt2100 answers with false.
  if (!rgb) return follows_bt2100(static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigGrayTRCTag)));
  for (cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
    if (!follows_bt2100(static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag)))) return false;
  }
  return true;
}

}  // namespace

bool profile_uses_bt2100_transfer(std::span<const std::uint8_t> icc, bool rgb) {
  if (icc.empty()) return false;
  const lcms::Profile profile = lcms::open_profile(icc);
  if (!profile) return false;
  if (cmsGetColorSpace(profile.get()) != (rgb ? cmsSigRgbData : cmsSigGrayData)) return false;
  return uses_bt2100_transfer(profile.get(), rgb);
}

}  // namespace photodoc::color

// HDR headroom is read from the embedded profile alone: a 16-bit Grayscale
// or RGB document whose profile, of its own colour model, uses PQ or HLG by
// its 'cicp' tag or its curves. Gain maps are wanted only for JPEG and HEIF
// and then never encoded.
#include "raster-formats/encode/hdr_headroom.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {
namespace {

// PQ from encoded value to linear light, both 0 to 1. At e = 1 the quotient is (1 - c1) / (c2 -
// c3) = 0.1640625 / 0.1640625 = 1. Near e = 0, p falls below c1, and std::max keeps pow from a
// negative base, which would give NaN.
double pq(double e) {
  const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
               c3 = 2392.0 / 4096 * 32;
  const double p = std::pow(e, 1 / m2);
  return std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
}

// HLG from encoded value to linear light, in two pieces that meet at e = 0.5: 0.25 / 3 is 1/12,
// and the exponential piece gives about 1/12 there too. At e = 1 it reaches about 1.
double hlg(double e) {
  const double a = 0.17883277, b = 0.28466892, c = 0.55991073;
  return e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
}

// Samples f at 4096 even steps; dividing by 4095 puts the last sample at exactly 1.0. The caller
// owns the curve, and the profile builders below free it.
cmsToneCurve* tabulated(double (*f)(double)) {
  std::vector<cmsFloat32Number> samples(4096);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(f(i / 4095.0));
  return cmsBuildTabulatedToneCurveFloat(nullptr, static_cast<cmsUInt32Number>(samples.size()), samples.data());
}

cmsToneCurve* gamma22() { return cmsBuildGamma(nullptr, 2.2); }

// Takes over the profile and closes it, so the caller must not use the handle again. The first
// save, with a null buffer, only reports the size, and the second fills a buffer of that size.
std::vector<std::uint8_t> saved(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// Rec. 2020 primaries, D65, one curve for all three channels; a 'cicp'
// tag with `transfer` when it is not negative.
std::vector<std::uint8_t> rgb_profile(cmsToneCurve* curve, int transfer = -1) {
  const cmsCIExyY white{0.3127, 0.3290, 1};
  const cmsCIExyYTRIPLE primaries{{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  // One curve stands behind all three pointers, so it is freed once. The profile keeps its own
  // copies.
  cmsFreeToneCurve(curve);
  if (transfer >= 0) {
    // The second field is the transfer function: the cases below pass 16 for PQ, 18 for HLG and 1
    // for BT.709. The other fields stay the same, so the transfer alone decides between those
    // cases.
    cmsVideoSignalType cicp{9, static_cast<cmsUInt8Number>(transfer), 0, 1};
    cmsWriteTag(profile, cmsSigcicpTag, &cicp);
  }
  return saved(profile);
}

// Takes over the curve, as rgb_profile does.
std::vector<std::uint8_t> gray_profile(cmsToneCurve* curve) {
  const cmsCIExyY white{0.3127, 0.3290, 1};
  cmsHPROFILE profile = cmsCreateGrayProfile(&white, curve);
  cmsFreeToneCurve(curve);
  return saved(profile);
}

TEST(HdrHeadroom, is_read_from_the_profile_of_a_16_bit_grey_or_rgb_document) {
  struct Case {
    const char* what;
    Mode mode;
    int depth;
    std::vector<std::uint8_t> icc;
    bool headroom;
  };
  // The cases differ from the first in depth, mode, curve, tag or profile. A 'cicp' tag outranks
  // the curves in both directions: PQ over gamma 2.2 counts as headroom, BT.709 over PQ curves
  // does not. The last entry is 200 bytes of value 7, which must give false like a document
  // without a profile.
  const std::vector<Case> cases = {
      {"PQ curves", Mode::RGB, 16, rgb_profile(tabulated(pq)), true},
      {"HLG curves", Mode::RGB, 16, rgb_profile(tabulated(hlg)), true},
      {"cicp PQ over plain curves", Mode::RGB, 16, rgb_profile(gamma22(), 16), true},
      {"cicp HLG", Mode::RGB, 16, rgb_profile(gamma22(), 18), true},
      {"cicp BT.709 over PQ curves", Mode::RGB, 16, rgb_profile(tabulated(pq), 1), false},
      {"gamma 2.2", Mode::RGB, 16, rgb_profile(gamma22()), false},
      {"PQ at 8 bits", Mode::RGB, 8, rgb_profile(tabulated(pq)), false},
      {"grey PQ", Mode::Grayscale, 16, gray_profile(tabulated(pq)), true},
      {"grey profile in an RGB document", Mode::RGB, 16, gray_profile(tabulated(pq)), false},
      {"RGB profile in a grey document", Mode::Grayscale, 16, rgb_profile(tabulated(pq)), false},
      {"CMYK document", Mode::CMYK, 16, rgb_profile(tabulated(pq)), false},
      {"Lab document", Mode::Lab, 16, rgb_profile(tabulated(pq)), false},
      {"no profile", Mode::RGB, 16, {}, false},
      {"damaged profile", Mode::RGB, 16, std::vector<std::uint8_t>(200, 7), false},
  };
  for (const Case& c : cases) {
    DivuzDocument document;
    document.mode = c.mode;
    document.depth = c.depth;
    document.icc_profile = c.icc;
    EXPECT_EQ(has_hdr_headroom(document), c.headroom) << c.what;
    // With the last argument true and a JPEG type, the answer must equal the headroom itself; a
    // false argument or a PNG type turns it off even for the PQ and HLG cases.
    EXPECT_EQ(wants_gain_map(document, "public.jpeg", true), c.headroom) << c.what;
    EXPECT_FALSE(wants_gain_map(document, "public.jpeg", false)) << c.what;
    EXPECT_FALSE(wants_gain_map(document, "public.png", true)) << c.what;
  }
}

// The type is compared without regard to case but as a whole: "PUBLIC.HEIC" passes, while
// "public.heics" and "public.jpeg-2000", which only begin like accepted types, do not.
TEST(HdrHeadroom, gain_maps_are_for_jpeg_and_heif_and_never_encoded) {
  for (const char* type : {"public.jpeg", "public.heic", "public.heif", "PUBLIC.HEIC", "Public.Jpeg"})
    EXPECT_TRUE(gain_map_type(type)) << type;
  for (const char* type : {"public.png", "public.avif", "public.jpeg-2000", "", "public.heics"})
    EXPECT_FALSE(gain_map_type(type)) << type;
  EXPECT_FALSE(gain_map_type(nullptr));
  int options = 0;
  EXPECT_FALSE(request_iso_gain_map(&options));
  EXPECT_FALSE(request_iso_gain_map(nullptr));
  // The request must refuse and also leave the caller's options untouched.
  EXPECT_EQ(options, 0);
}

}  // namespace
}  // namespace photodoc

// The grey space a Grayscale document is written in.
#include <gtest/gtest.h>

#include <lcms2.h>

#include "raster-engine/tests/colour_test_profiles.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/encode/document_color_space.h"

namespace photodoc {
namespace {

// Serialises a grey ICC profile with the given gamma. The profile holds its own copy of the curve,
// so the curve can be freed before saving.
std::vector<std::uint8_t> gray_profile_bytes(double gamma) {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  return color::testing::saved_profile(profile);
}

TEST(GrayColorspace, a_grey_profile_is_kept_and_anything_else_gives_gamma_22) {
  auto doc = DivuzDocument::create(Mode::Grayscale, 2, 2, false);
  EXPECT_EQ(gray_colorspace_of(*doc)->icc, gray_gamma22_color_space()->icc) << "untagged";
  // sRGB bytes parse as a valid profile, so this fallback rests on the colour model and not on a
  // parse failure.
  doc->icc_profile = srgb_color_space()->icc;
  EXPECT_EQ(gray_colorspace_of(*doc)->icc, gray_gamma22_color_space()->icc) << "an RGB profile";
  // With gamma 1.8 the profile's bytes differ from the gamma 2.2 fallback, so the comparison below
  // can tell them apart.
  doc->icc_profile = gray_profile_bytes(1.8);
  ImageColorSpaceRef own = gray_colorspace_of(*doc);
  EXPECT_EQ(own->model, ColorModel::Monochrome);
  EXPECT_EQ(own->icc, doc->icc_profile);
  doc->icc_profile = {1, 2, 3};
  EXPECT_EQ(gray_colorspace_of(*doc)->icc, gray_gamma22_color_space()->icc) << "damaged bytes";
}

}  // namespace
}  // namespace photodoc

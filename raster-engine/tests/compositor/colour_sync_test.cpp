/*
 * Exercises ColourSync, which takes a document's mode and profile bytes and derives from them a
 * colour space, a lattice or a CMYK profile, and the stage that converts rows for the display. A
 * stage is ready for display_row after sync, then ensure_profile_lattice for a table profile, then
 * refresh_display_stage; a later change of look needs another refresh. Test profiles are built in
 * memory with Little CMS, which also gives the reference for converted pixels.
 */
#include "raster-engine/compositor/colour_sync.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster-colour/builtin_cmyk_profile.h"
#include "raster-engine/tests/colour_test_profiles.h"

namespace photodoc {
namespace {

using color::testing::saved_profile;
using color::testing::srgb_profile_bytes;
using color::testing::wide_gamut_profile_bytes;

// An RGB profile that is only a table: sRGB sampled into a 9-point
// RGB → Lab lattice, as profiling software writes camera and scanner profiles.
std::vector<std::uint8_t> table_rgb_profile_bytes() {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM to_lab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_PERCEPTUAL, 0);
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
  // Nine points per channel make 9 x 9 x 9 = 729 nodes with three outputs each. The null table
  // leaves their values to the sampler below.
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 3, 3, nullptr);
  // The sampler gets each node as 16-bit RGB and must return 16-bit Lab, so to_lab uses those same
  // formats. A C callback cannot capture, so the transform arrives through cargo, and to_lab has
  // to stay open until this call returns.
  cmsStageSampleCLut16bit(
      clut,
      [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
        cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), in, out, 1);
        // Zero would stop the sampling here and leave the remaining nodes unfilled.
        return 1;
      },
      to_lab, 0);
  // Little CMS writes a table with curves on both sides.
  cmsToneCurve* identity = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {identity, identity, identity};
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
  cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
  // The curve stages hold their own copies, so the curve can go now. The stages belong to the
  // pipeline and are released with it.
  cmsFreeToneCurve(identity);
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigInputClass);
  cmsSetColorSpace(profile, cmsSigRgbData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  // This tag is the profile's only colour conversion. Without colorant and curve tags there is no
  // matrix form to read, hence the tests below expect no colour space and a lattice. Writing the
  // tag stores a copy, so the pipeline is freed afterwards.
  cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
  cmsPipelineFree(pipeline);
  cmsDeleteTransform(to_lab);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  return saved_profile(profile);
}

std::vector<std::uint8_t> gray_profile_bytes() {
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  std::vector<std::uint8_t> bytes = saved_profile(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
  cmsFreeToneCurve(gamma);
  return bytes;
}

// One colour sync through a document whose mode and profile change, and the
// display profile that stands in for the document's: what it finds after
// each step, and whether the display stage had to be made again.
TEST(ColourSync, follows_a_profile_change) {
  const std::vector<std::uint8_t> srgb = srgb_profile_bytes(), wide = wide_gamut_profile_bytes(),
                                  table = table_rgb_profile_bytes(), gray = gray_profile_bytes();
  const ColorSpaceRef srgb_space = ColorSpace::from_icc(srgb.data(), srgb.size());
  const ColorSpaceRef wide_space = ColorSpace::from_icc(wide.data(), wide.size());
  ASSERT_TRUE(srgb_space && wide_space);
  // kSomeSpace asks only that a space exists, because no reference space is built here for the
  // gray profile.
  enum Space { kNoSpace, kSrgb, kWide, kSomeSpace };
  struct Step {
    const char* name;
    Mode mode;
    const std::vector<std::uint8_t>* profile;
    const std::vector<std::uint8_t>* stand_in;  // the display profile; null: none
    Space space;
    bool lattice;
    bool stage_made;
  };
  // The steps share one ColourSync, so stage_made is true or false relative to the step before.
  // Moving or inserting a step can change what its neighbour should expect.
  const Step steps[] = {
      {"sRGB document", Mode::RGB, &srgb, nullptr, kSrgb, false, true},
      {"the same again", Mode::RGB, &srgb, nullptr, kSrgb, false, false},
      {"a wide-gamut profile", Mode::RGB, &wide, nullptr, kWide, false, true},
      {"a table-based profile", Mode::RGB, &table, nullptr, kNoSpace, true, true},
      {"a display profile stands in", Mode::RGB, &table, &wide, kWide, false, true},
      {"the stand-in is taken away", Mode::RGB, &srgb, nullptr, kSrgb, false, true},
      {"gray with a gray profile", Mode::Grayscale, &gray, nullptr, kSomeSpace, false, true},
      {"gray with an RGB profile", Mode::Grayscale, &srgb, nullptr, kNoSpace, false, true},
      {"back to RGB", Mode::RGB, &srgb, nullptr, kSrgb, false, true},
  };
  ColourSync colour;
  ASSERT_TRUE(colour.set_display_space(ColorSpace::srgb()));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.stand_in) {
      colour.set_display_profile(step.stand_in->data(), step.stand_in->size());
    } else {
      colour.set_display_profile(nullptr, 0);
    }
    EXPECT_FALSE(colour.sync(step.mode, *step.profile)) << "no CMYK profile is involved";
    const ColorSpaceRef& space = colour.document_space();
    switch (step.space) {
      case kNoSpace: EXPECT_FALSE(space); break;
      case kSrgb: EXPECT_TRUE(space && space->equals(*srgb_space)); break;
      case kWide: EXPECT_TRUE(space && space->equals(*wide_space)); break;
      case kSomeSpace: EXPECT_TRUE(space); break;
    }
    // needs_lattice is asked first, and the filter is read only after ensure_profile_lattice has
    // had its chance to build one.
    EXPECT_EQ(colour.needs_lattice(), step.lattice);
    EXPECT_EQ(colour.ensure_profile_lattice(), step.lattice);
    EXPECT_EQ(colour.composite_colour_filter() != nullptr, step.lattice);
    EXPECT_EQ(colour.refresh_display_stage(false), step.stage_made);
    // A frame that turns the lattice on needs a new stage; one that keeps it does not.
    EXPECT_TRUE(colour.refresh_display_stage(true));
    EXPECT_FALSE(colour.refresh_display_stage(true));
    // Ends on false because the next step's first refresh also passes false. Left on true, "the
    // same again" would see a lattice change and report a new stage.
    EXPECT_TRUE(colour.refresh_display_stage(false));
  }
}

// The lattice converts a table-based profile's colours as Little CMS does.
TEST(ColourSync, a_lattice_display_stage_converts_as_little_cms) {
  const std::vector<std::uint8_t> table = table_rgb_profile_bytes();
  ColourSync colour;
  colour.set_display_space(ColorSpace::srgb());
  colour.sync(Mode::RGB, table);
  ASSERT_TRUE(colour.ensure_profile_lattice());
  colour.refresh_display_stage(true);
  ASSERT_TRUE(colour.has_display_stage());
  const std::uint8_t colours[][3] = {{0, 0, 0}, {255, 255, 255}, {200, 30, 90}, {12, 180, 240}};
  cmsHPROFILE source = cmsOpenProfileFromMem(table.data(), static_cast<cmsUInt32Number>(table.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  // Both sides start from the same table bytes, so the error of a 9-point table against true sRGB
  // is in both and cancels out of the comparison.
  cmsHTRANSFORM reference = cmsCreateTransform(source, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  ASSERT_NE(reference, nullptr);
  for (const auto& c : colours) {
    // At alpha 255 premultiplied and straight colour are the same, so the channels compare
    // directly with the reference.
    Argb32 pixel = make_argb(255, c[0], c[1], c[2]);
    colour.display_row(&pixel, 1);
    std::uint8_t want[3];
    cmsDoTransform(reference, c, want, 1);
    EXPECT_NEAR(static_cast<int>(argb_red(pixel)), want[0], 2) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
    EXPECT_NEAR(static_cast<int>(argb_green(pixel)), want[1], 2);
    EXPECT_NEAR(static_cast<int>(argb_blue(pixel)), want[2], 2);
  }
  cmsDeleteTransform(reference);
  cmsCloseProfile(srgb);
  cmsCloseProfile(source);
}

TEST(ColourSync, new_cmyk_profile_bytes_are_reported_once) {
  ColourSync colour;
  // No bytes at all still count as new the first time and still yield a profile; the same empty
  // input again does not.
  EXPECT_TRUE(colour.sync(Mode::CMYK, {}));
  ASSERT_NE(colour.cmyk_profile(), nullptr);
  EXPECT_FALSE(colour.sync(Mode::CMYK, {}));
  EXPECT_TRUE(colour.sync(Mode::CMYK, color::builtin_profile_bytes()));
  EXPECT_FALSE(colour.sync(Mode::CMYK, color::builtin_profile_bytes()));
  // The pass through RGB must not forget the CMYK bytes, or the last call would report them as new
  // again.
  EXPECT_FALSE(colour.sync(Mode::RGB, srgb_profile_bytes())) << "other modes keep the CMYK profile";
  EXPECT_FALSE(colour.sync(Mode::CMYK, color::builtin_profile_bytes()));
}

TEST(ColourSync, setters_report_only_changes_and_a_new_look_needs_a_new_stage) {
  ColourSync colour;
  colour.sync(Mode::RGB, srgb_profile_bytes());
  colour.refresh_display_stage(false);
  EXPECT_FALSE(colour.has_display_stage()) << "sRGB to no display space converts nothing";
  Lut3D look;
  look.size = 2;
  // Bits 0, 1 and 2 of i are the node's red, green and blue, so red varies fastest. Entry 1 is
  // pure red and stores 0, 1, 1. Interpolating between the nodes gives 1 - v, so 100 becomes 155.
  for (int i = 0; i < 8; ++i)
    for (int ch = 0; ch < 3; ++ch) look.data.push_back(1.0f - static_cast<float>((i >> ch) & 1));
  ASSERT_TRUE(colour.set_look(&look));
  EXPECT_FALSE(colour.set_look(&look));
  EXPECT_TRUE(colour.look_on());
  // Only the look has changed since the last refresh, and it makes a stage even though no display
  // space is set.
  EXPECT_TRUE(colour.refresh_display_stage(false));
  ASSERT_TRUE(colour.has_display_stage());
  Argb32 pixel = make_argb(255, 10, 100, 250);
  colour.display_row(&pixel, 1);
  EXPECT_NEAR(static_cast<int>(argb_red(pixel)), 245, 1) << "the inverting look";
  EXPECT_NEAR(static_cast<int>(argb_green(pixel)), 155, 1);
  EXPECT_NEAR(static_cast<int>(argb_blue(pixel)), 5, 1);
  EXPECT_TRUE(colour.set_look(nullptr));
  EXPECT_FALSE(colour.set_look(nullptr));
  // Losing the stage counts as a change as well: refresh returns true although nothing is left to
  // convert.
  EXPECT_TRUE(colour.refresh_display_stage(false));
  EXPECT_FALSE(colour.has_display_stage());
}

}  // namespace
}  // namespace photodoc

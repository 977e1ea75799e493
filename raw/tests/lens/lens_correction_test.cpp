// The lens correction record: interpolation of calibration entries, the
// amounts, the crop factors, the caption, and agreement with liblensfun's
// own interpolation, lens by lens through the profile names, on the lens
// data the program ships.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "raw/raw_engine.h"
#include "raw/tests/support/dng_fixtures.h"
#include "testing/programs.h"

#ifdef KORVI_HAVE_LENSFUN
#include <lensfun.h>

using namespace korvi::raw;
#endif

namespace {


// The first lens lists focal lengths out of order, mixes poly3 with ptlens, has identity TCA
// entries and gives f/4 two distances; the second has TCA alone and no aspect ratio. The first
// model already begins with its maker and the second does not, so the tests ask for "Optix
// 24-35mm" and "Optix Tele 100mm".
const char* kLenses = R"(<lensdatabase>
  <lens><maker>Optix</maker><model>Optix 24-35mm</model><mount>Optix</mount><cropfactor>1.5</cropfactor>
    <aspect-ratio>4:3</aspect-ratio><calibration>
    <distortion model="poly3" focal="35" k1="-0.01"/><distortion model="poly3" focal="24" k1="-0.02"/>
    <distortion model="ptlens" focal="40" a="0.1" b="0.2" c="0.3"/>
    <tca model="poly3" focal="24" vr="1" vb="1"/><tca model="poly3" focal="35" vr="1.0" vb="1.0"/>
    <vignetting model="pa" focal="50" aperture="2.8" k1="-0.28"/>
    <vignetting model="pa" focal="50" aperture="4" distance="10" k1="-0.410"/>
    <vignetting model="pa" focal="50" aperture="4" distance="1000" k1="-0.400"/>
  </calibration></lens>
  <lens><maker>Optix</maker><model>Tele 100mm</model><mount>Optix</mount><cropfactor>1</cropfactor><calibration>
    <tca model="poly3" focal="100" vr="1.001" vb="0.999" br="0.0001"/>
  </calibration></lens>
</lensdatabase>)";

TEST(LensCorrection, distortion_is_interpolated_between_calibrated_focal_lengths_only) {
  rawtest::install_lens_database("interp", kLenses);
  struct Case {
    float focal;
    std::int32_t model;
    float k1;
  };
  // 29.5 is halfway from 24 to 35 mm: -0.02 + 0.5 * 0.01 = -0.015. Below 24 the lowest entry
  // stands, and at 50 the highest, the ptlens one, whose a arrives as k1. 38 lies between poly3 at
  // 35 and ptlens at 40, whose terms cannot be mixed.
  for (const Case& c : {Case{29.5f, kHeskPoly3, -0.015f}, Case{18, kHeskPoly3, -0.02f}, Case{0, kHeskPoly3, -0.02f},
                        Case{24, kHeskPoly3, -0.02f}, Case{38, kHeskPoly3, -0.01f}, Case{50, kHeskPTLens, 0.1f}}) {
    // Case and surrounding spaces do not affect the match.
    const HeskLensCorrection r = HeskLensCorrectionForProfile("  optix 24-35MM ", c.focal, 4, 1.5f, 1, 1, 1);
    EXPECT_TRUE(r.hasDistortion) << c.focal;
    EXPECT_EQ(r.distModel, c.model) << c.focal;
    EXPECT_NEAR(r.k1, c.k1, 1e-7) << c.focal;
  }
  // Bracketing entries of different models: the lower one unchanged.
  EXPECT_FLOAT_EQ(HeskLensCorrectionForProfile("Optix 24-35mm", 37, 4, 1.5f, 1, 1, 1).k1, -0.01f);
}

TEST(LensCorrection, tca_vignetting_amounts_and_crop_factors) {
  rawtest::install_lens_database("record", kLenses);
  // The last three arguments are the distortion, vignetting and TCA amounts. A negative amount and
  // NaN become 0, while amounts above 1 are kept, as the end of this test shows. The radius scale
  // is lens crop over camera crop, 1.5 / 1.0.
  HeskLensCorrection r = HeskLensCorrectionForProfile("Optix 24-35mm", 30, 0, 1.0f, 0.5f, -1.0f, NAN);
  EXPECT_FALSE(r.hasTCA);  // identity entries
  EXPECT_FLOAT_EQ(r.distScale, 0.5f);
  EXPECT_EQ(r.vigScale, 0.0f);
  EXPECT_EQ(r.tcaScale, 0.0f);
  EXPECT_FLOAT_EQ(r.radiusScale, 1.5f);
  EXPECT_NEAR(r.aspectRatio, 4.0 / 3.0, 1e-6);
  // Vignetting: the entry nearest the aperture (f/5.6 without one), then the
  // distance nearest 1000; apertures and distances are not interpolated.
  EXPECT_FLOAT_EQ(HeskLensCorrectionForProfile("Optix 24-35mm", 50, 0, 1.5f, 1, 1, 1).v1, -0.400f);
  // 3.3 is 0.5 away from f/2.8 and 0.7 from f/4, so the f/2.8 entry is taken whole.
  EXPECT_FLOAT_EQ(HeskLensCorrectionForProfile("Optix 24-35mm", 50, 3.3f, 1.5f, 1, 1, 1).v1, -0.28f);
  EXPECT_TRUE(HeskLensCorrectionForProfile("Optix 24-35mm", 50, 4, 1.5f, 1, 1, 1).hasVignetting);
  // No camera crop factor: radius scale 1.
  EXPECT_FLOAT_EQ(HeskLensCorrectionForProfile("Optix 24-35mm", 30, 4, 0, 1, 1, 1).radiusScale, 1.0f);
  // This lens gives no aspect ratio, so the record falls back to 1.5.
  r = HeskLensCorrectionForProfile("Optix Tele 100mm", 100, 4, 1, 1, 1, 1);
  EXPECT_TRUE(r.hasTCA);
  EXPECT_FLOAT_EQ(r.tcaRv, 1.001f);
  EXPECT_FLOAT_EQ(r.tcaRb, 0.0001f);
  EXPECT_FALSE(r.hasDistortion);
  EXPECT_FLOAT_EQ(r.aspectRatio, 1.5f);
  // Names that match nothing well give the neutral record for the amounts.
  r = HeskLensCorrectionForProfile("Nothing Like It", 30, 4, 1, 2, 3, -4);
  EXPECT_FALSE(r.hasDistortion || r.hasTCA || r.hasVignetting);
  EXPECT_EQ(r.distScale, 2.0f);
  EXPECT_EQ(r.vigScale, 3.0f);
  EXPECT_EQ(r.tcaScale, 0.0f);
}

TEST(LensCorrection, the_caption_names_camera_and_lens) {
  HeskFileLensInfo info;
  info.model = "Q-200";
  info.lensModel = "Fixed 23mm";
  EXPECT_EQ(HeskLensDisplayLine(info, ""), "Q-200 \xC2\xB7 Fixed 23mm");
  // A profile name, once trimmed, takes the place of the file's own lens text.
  EXPECT_EQ(HeskLensDisplayLine(info, " Profile "), "Q-200 \xC2\xB7 Profile");
  info.model.clear();
  EXPECT_EQ(HeskLensDisplayLine(info, ""), "Fixed 23mm");
  // The make stands in for the camera now that the model is empty.
  info.make = "Acme";
  EXPECT_EQ(HeskLensDisplayLine(info, ""), "Acme \xC2\xB7 Fixed 23mm");
}

TEST(LensCorrection, a_raw_file_is_matched_to_its_camera_and_lens_from_its_metadata) {
  std::string reason;
  const rawtest::DngFixture* plain = rawtest::dng_fixture("bayer_plain", &reason);
  if (!plain) GTEST_SKIP() << reason;
  if (!korvi::testing::program_on_path("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  if (!std::filesystem::exists("/usr/share/lensfun/version_1/slr-canon.xml"))
    GTEST_SKIP() << "liblensfun-data-v1 is not installed";
  HeskLensDBDiscover();
  HeskLensDBSetFiles({"/usr/share/lensfun/version_1/slr-canon.xml"});
  const std::filesystem::path shot = rawtest::scratch_dir() / "canon.dng";
  // exiftool will not write its -o output over an existing file, so a copy from an earlier run has
  // to go first.
  std::filesystem::remove(shot);
  // The lens tag has no maker and no space after "EF", unlike the name in the lens file, so equal
  // strings are not enough to find the lens.
  ASSERT_TRUE(korvi::testing::run_program({"exiftool", "-q", "-o", shot.string(), "-Make=Canon",
                                           "-Model=Canon EOS 5D Mark II", "-LensModel=EF24-105mm f/4L IS USM",
                                           "-FocalLength=35", "-FNumber=5.6", plain->dng.string()}));
  const HeskFileLensInfo info = HeskLensFileInfoForPath(shot.string());
  EXPECT_TRUE(info.isRaw);
  EXPECT_EQ(info.model, "Canon EOS 5D Mark II");
  EXPECT_FLOAT_EQ(info.focalLength, 35);
  EXPECT_EQ(HeskLensDefaultProfileForFile(shot.string()), "Canon EF 24-105mm f/4L IS USM");
  std::string used, caption;
  HeskLensSettings settings;
  settings.enabled = true;
  settings.automatic = true;
  // The amount shows up in distScale alone; k1 and k2 come back as calibrated, not halved.
  settings.distortionAmount = 0.5f;
  const HeskLensCorrection r = HeskLensCorrectionForFile(shot.string(), settings, &used, &caption);
  EXPECT_EQ(used, "Canon EF 24-105mm f/4L IS USM");
  EXPECT_EQ(caption, "Canon EOS 5D Mark II \xC2\xB7 Canon EF 24-105mm f/4L IS USM");
  EXPECT_TRUE(r.hasDistortion);
  EXPECT_EQ(r.distModel, kHeskPTLens);
  EXPECT_FLOAT_EQ(r.k1, 0.007152f);
  EXPECT_FLOAT_EQ(r.k2, -0.009799f);
  EXPECT_FLOAT_EQ(r.distScale, 0.5f);
  EXPECT_FLOAT_EQ(r.radiusScale, 1.0f);
  // Switched off: the off record and empty texts, whatever the settings name.
  settings.enabled = false;
  settings.profileName = "Canon EF 24-105mm f/4L IS USM";
  // used and caption still hold the texts of the call before, so this also checks that they are
  // cleared. The amount of 0.5 is dropped too.
  const HeskLensCorrection off = HeskLensCorrectionForFile(shot.string(), settings, &used, &caption);
  EXPECT_FALSE(off.hasDistortion || off.hasTCA || off.hasVignetting);
  EXPECT_EQ(off.distScale, 1.0f);
  EXPECT_TRUE(used.empty());
  EXPECT_TRUE(caption.empty());
}

#ifdef KORVI_HAVE_LENSFUN
// An lfMLstr holds several NUL-terminated strings in a row, the default text first, so the
// std::string built from it takes just that text.
std::string mlstr(const lfMLstr s) { return s ? std::string(s) : std::string(); }

// Walks the lenses liblensfun loads for itself and asks the record for each by profile name, at
// the settings of the lens's own calibration entries. The Debian files are installed first so that
// the record has lens data to answer from.
TEST(LensCorrection, coefficients_equal_liblensfuns_at_calibrated_focal_lengths) {
  if (rawtest::install_debian_lens_files().empty()) GTEST_SKIP() << "liblensfun-data-v1 is not installed";
  lfDatabase db;
  ASSERT_EQ(db.Load(), LF_NO_ERROR);
  // Lenses whose profile name is theirs alone (the record resolves names,
  // ignoring case), the maker named in English where the file gives it.
  auto key = [](std::string s) {
    // tolower is undefined for negative values, which bytes above 127 are where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  auto english = [](const lfMLstr s) {
    if (!s) return std::string();
    // Pairs of language code and text follow the default text, closed by an empty string. With
    // "NIKON", "en", "Nikon" the first jump lands on "en" and text on "Nikon", which is returned.
    for (const char* at = s + std::strlen(s) + 1; *at;) {
      const char* text = at + std::strlen(at) + 1;
      // An empty text may be the end of the list itself, and stepping over it could read past the
      // list.
      if (!*text) break;
      if (std::strcmp(at, "en") == 0) return std::string(text);
      at = text + std::strlen(text) + 1;
    }
    return std::string();
  };
  auto maker_of = [&](const lfLens& lens) {
    const std::string maker = english(lens.Maker);
    return maker.empty() ? mlstr(lens.Maker) : maker;
  };
  auto profile_name = [&](const lfLens& lens) { return HeskLensProfileName(maker_of(lens), mlstr(lens.Model)); };
  std::map<std::string, int> names;
  for (const lfLens* const* l = db.GetLenses(); *l; ++l) {
    ++names[key(profile_name(**l))];
    const std::string en = english((*l)->Model);
    // An English model name can claim a profile name as well, so it counts towards the clashes
    // unless it is a fixed-lens text.
    if (!en.empty() && !HeskLensIsFixedLens(en)) ++names[key(HeskLensProfileName(maker_of(**l), en))];
  }
  constexpr float kStep = 1e-6f;
  int distortions = 0, tcas = 0, vignettings = 0;
  for (const lfLens* const* l = db.GetLenses(); *l; ++l) {
    const lfLens& lens = **l;
    const std::string name = profile_name(lens);
    // A name counted twice could resolve to another lens, and the terms compared would not belong
    // together.
    if (names[key(name)] != 1) continue;
    SCOPED_TRACE(name);
    // liblensfun interpolates only entries of one distortion model.
    bool mixed = false;
    // The calibration lists are arrays of pointers ended by a null, and the list pointer may
    // itself be null, hence both tests.
    for (const lfLensCalibDistortion* const* d = lens.CalibDistortion; d && *d; ++d)
      mixed = mixed || (*d)->Model != lens.CalibDistortion[0]->Model;
    for (const lfLensCalibDistortion* const* d = lens.CalibDistortion; d && *d; ++d) {
      if (mixed) continue;
      // Giving the lens's own crop factor as the camera's makes the radius scale 1.
      const HeskLensCorrection r = HeskLensCorrectionForProfile(name, (*d)->Focal, 0, lens.CropFactor, 1, 1, 1);
      lfLensCalibDistortion theirs{};
      ASSERT_TRUE(lens.InterpolateDistortion((*d)->Focal, theirs));
      ASSERT_TRUE(r.hasDistortion);
      EXPECT_EQ(r.distModel, int(theirs.Model) - int(LF_DIST_MODEL_POLY3));
      EXPECT_NEAR(r.k1, theirs.Terms[0], kStep);
      // poly3 has one term and poly5 two, so k2 and k3 are compared just where the model uses
      // them.
      if (theirs.Model != LF_DIST_MODEL_POLY3) EXPECT_NEAR(r.k2, theirs.Terms[1], kStep);
      if (theirs.Model == LF_DIST_MODEL_PTLENS) EXPECT_NEAR(r.k3, theirs.Terms[2], kStep);
      EXPECT_NEAR(r.aspectRatio, lens.AspectRatio, 1e-4);
      ++distortions;
    }
    for (const lfLensCalibTCA* const* t = lens.CalibTCA; t && *t; ++t) {
      const HeskLensCorrection r = HeskLensCorrectionForProfile(name, (*t)->Focal, 0, lens.CropFactor, 1, 1, 1);
      lfLensCalibTCA theirs{};
      ASSERT_TRUE(lens.InterpolateTCA((*t)->Focal, theirs));
      // A linear entry has only the red and blue constants, so the record's other four terms must
      // be 0 whatever liblensfun's slots hold.
      const bool linear = theirs.Model == LF_TCA_MODEL_LINEAR;
      // At an inner calibrated focal length the record takes the upper end of
      // the pair below it: equal within the rounding of that step.
      EXPECT_NEAR(r.tcaRv, theirs.Terms[0], kStep);
      EXPECT_NEAR(r.tcaBv, theirs.Terms[1], kStep);
      EXPECT_NEAR(r.tcaRc, linear ? 0.0f : theirs.Terms[2], kStep);
      EXPECT_NEAR(r.tcaBc, linear ? 0.0f : theirs.Terms[3], kStep);
      EXPECT_NEAR(r.tcaRb, linear ? 0.0f : theirs.Terms[4], kStep);
      EXPECT_NEAR(r.tcaBb, linear ? 0.0f : theirs.Terms[5], kStep);
      ++tcas;
    }
    for (const lfLensCalibVignetting* const* v = lens.CalibVignetting; v && *v; ++v) {
      // The entry the record picks for its aperture: the distance nearest 1000.
      bool nearer = false;
      // The record takes no distance, so an entry can be compared only if no other at its focal
      // length and aperture lies closer to 1000. Of two at 10 and 1000, the first is 990 away and
      // is skipped.
      for (const lfLensCalibVignetting* const* o = lens.CalibVignetting; *o; ++o)
        nearer = nearer || ((*o)->Focal == (*v)->Focal && (*o)->Aperture == (*v)->Aperture &&
                            std::fabs((*o)->Distance - 1000) < std::fabs((*v)->Distance - 1000));
      if (nearer) continue;
      const HeskLensCorrection r =
          HeskLensCorrectionForProfile(name, (*v)->Focal, (*v)->Aperture, lens.CropFactor, 1, 1, 1);
      lfLensCalibVignetting theirs{};
      ASSERT_TRUE(lens.InterpolateVignetting((*v)->Focal, (*v)->Aperture, (*v)->Distance, theirs));
      ASSERT_TRUE(r.hasVignetting);
      for (int k = 0; k < 3; ++k) {
        const float ours = k == 0 ? r.v1 : k == 1 ? r.v2 : r.v3;
        // Above 1 the tolerance grows with the term, as float rounding does: a term of 5 may
        // differ by 0.000005, one of 0.4 by 0.000001.
        EXPECT_NEAR(ours, theirs.Terms[k], kStep * std::max(1.0f, std::fabs(theirs.Terms[k])));
      }
      ++vignettings;
    }
  }
  std::printf("compared %d distortion, %d TCA and %d vignetting entries with liblensfun\n", distortions, tcas,
              vignettings);
  // The loops skip clashing names and mixed models, so without these floors the test could pass
  // having compared next to nothing.
  EXPECT_GT(distortions, 500);
  EXPECT_GT(tcas, 100);
  EXPECT_GT(vignettings, 100);
}
#endif

}  // namespace

// Lens names, matching and the catalogue.

#include <gtest/gtest.h>
#include <lensfun.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "raw/raw_engine.h"
#include "raw/tests/support/dng_fixtures.h"

using namespace korvi::raw;

namespace {


// The maker is put before the model with one space, unless the model already starts with it in any
// letter case, and blanks around either part are dropped. With one part empty the other stands
// alone, so " Brandt " and " 35mm " give "Brandt 35mm" while "acme" and "ACME AB" keep just "ACME
// AB".
TEST(LensMatching, profile_names_join_maker_and_model_once) {
  struct Case {
    const char *maker, *model, *name;
  };
  for (const Case& c : {Case{"Acme", "Acme AB 50mm", "Acme AB 50mm"}, Case{"acme", "ACME AB", "ACME AB"},
                        Case{"Optix", "17-50mm", "Optix 17-50mm"}, Case{"", "X", "X"}, Case{"Brandt", "", "Brandt"},
                        Case{" Brandt ", " 35mm ", "Brandt 35mm"}})
    EXPECT_EQ(HeskLensProfileName(c.maker, c.model), c.name) << c.maker << "|" << c.model;
}

TEST(LensMatching, tokens_split_words_and_numbers) {
  using V = std::vector<std::string>;
  // Words come out in lower case, a change between letters and digits starts a new token ("70mm"
  // gives "70" and "mm"), and a point between digits stays inside its number.
  EXPECT_EQ(HeskLensNameTokens("AB 24-70mm f/2.8L II XYZ"), (V{"ab", "24", "70", "mm", "f", "2.8", "l", "ii", "xyz"}));
  // Numbers are brought to one spelling, so trailing zeros go and "4.0" further down equals a
  // plain "4".
  EXPECT_EQ(HeskLensNameTokens("50.50"), V{"50.5"});
  EXPECT_EQ(HeskLensNameTokens("1."), V{"1"});
  EXPECT_EQ(HeskLensNameTokens("4.0"), V{"4"});
  EXPECT_EQ(HeskLensNameTokens("---"), V{});
}

TEST(LensMatching, similarity_weighs_numbers_and_is_not_symmetric) {
  // The expected values fit a weight of 2 for a number and 1 for a word. The names share ab, 50,
  // mm, f and 1.8, which is 1+2+1+1+2 = 7. The "ii" found only in the second name adds a full 1 to
  // the divisor, giving 7/8.
  EXPECT_DOUBLE_EQ(HeskLensNameSimilarity("AB 50mm f/1.8", "AB50mm f/1.8 II"), 7.0 / 8.0);
  // With the names swapped the extra "ii" is in the first one and adds just half its weight: 7 /
  // (7 + 0.5).
  EXPECT_DOUBLE_EQ(HeskLensNameSimilarity("AB 50mm f/1.8 II", "AB 50mm f/1.8"), 7.0 / 7.5);
  EXPECT_EQ(HeskLensNameSimilarity("", "AB"), 0.0);
  // Text may follow the phrase after a comma, and case and outer blanks are ignored, but a longer
  // word such as "lenses" must not match.
  EXPECT_TRUE(HeskLensIsFixedLens("Fixed Lens, 28mm"));
  EXPECT_TRUE(HeskLensIsFixedLens(" fixed lens "));
  EXPECT_FALSE(HeskLensIsFixedLens("fixed lenses"));
}

// liblensfun wants a mount and a crop factor for every lens; of two lenses
// of one name the one of the smaller crop factor comes first.
const char* kDatabase = R"(<lensdatabase>
  <camera><maker>Brandt</maker><model>Brandt B1</model><mount>Brandt F</mount><cropfactor>1.5</cropfactor></camera>
  <camera><maker>Acme</maker><model>Q-200</model><mount>Acme Q</mount><cropfactor>4</cropfactor></camera>
  <lens><maker>Acme</maker><model>Acme fixed 28</model><model lang="en">Fixed lens</model><mount>Acme Q</mount>
    <cropfactor>4</cropfactor><calibration><distortion model="poly3" focal="28" k1="0.01"/></calibration></lens>
  <lens><maker>Acme</maker><model>Acme fixed 24</model><model lang="en">Fixed lens</model><mount>Acme Q</mount>
    <cropfactor>4</cropfactor><calibration><distortion model="poly3" focal="24" k1="0.02"/></calibration></lens>
  <lens><maker>Brandt</maker><model>Brandt 35mm f/2</model><mount>Brandt F</mount><cropfactor>1.5</cropfactor>
    <calibration><distortion model="poly3" focal="35" k1="0.01"/></calibration></lens>
  <lens><maker>Brandt</maker><model>Brandt 35mm f/2</model><mount>Other</mount><cropfactor>1.6</cropfactor>
    <calibration><distortion model="poly3" focal="35" k1="0.02"/></calibration></lens>
  <lens><maker>Optix</maker><model>17-50mm f/2.8</model><mount>Brandt F</mount><cropfactor>1.5</cropfactor>
    <calibration><distortion model="poly3" focal="17" k1="0.01"/><distortion model="poly3" focal="50" k1="0.0"/></calibration></lens>
  <lens><maker>acme</maker><model>acme spare</model><mount>Acme Q</mount><cropfactor>4</cropfactor></lens>
</lensdatabase>)";

TEST(LensMatching, automatic_profiles_go_built_in_lens_first_then_lens_model) {
  rawtest::install_lens_database("auto", kDatabase);
  struct Case {
    HeskFileLensInfo info;
    const char* profile;
  };
  // Each row gives camera maker and model, lens maker and model, focal length and aperture. Rows
  // without a lens name ask for a built-in lens. The two Acme ones share the English name "Fixed
  // lens" and are calibrated at one focal length each, so just the 24 or 28 can choose between
  // them. The Optix row spells camera and aperture differently from the database and must still
  // match.
  const Case cases[] = {
      // The built-in lens of the camera's mount whose range holds the focal length.
      {{"Acme", "Q-200", "", "", 24, 2.8f, true}, "Acme fixed 24"},
      {{"Acme", "Q-200", "", "", 28, 2.8f, true}, "Acme fixed 28"},
      // Far from every built-in range: no built-in lens.
      {{"Acme", "Q-200", "", "", 10, 2.8f, true}, ""},
      // An interchangeable lens, preferring the camera's mount.
      {{"Brandt", "Brandt B1", "", "Brandt 35mm f/2", 35, 2, true}, "Brandt 35mm f/2"},
      {{"BRANDT CORPORATION", "B1", "Optix", "17-50mm F2.8", 24, 4, true}, "Optix 17-50mm f/2.8"},
      {{"", "", "", "", 0, 0, true}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info.model + " / " + c.info.lensModel);
    // Both Brandt 35mm lenses have this same profile name, so the name can't show which was taken.
    // The k1 after the loop does: 0.01 for the one on Brandt F, 0.02 for the other.
    EXPECT_EQ(HeskLensAutoProfile(c.info), c.profile);
  }
  // The mount decides between two lenses of one name: the first one's
  // coefficients come back for the profile name.
  EXPECT_FLOAT_EQ(HeskLensCorrectionForProfile("Brandt 35mm f/2", 35, 2, 1.5f, 1, 1, 1).k1, 0.01f);
}

TEST(LensMatching, the_catalogue_lists_makers_and_their_lenses_sorted) {
  rawtest::install_lens_database("catalogue", kDatabase);
  // Makers are compared by exact spelling and sorted by character code, so "acme" is separate from
  // "Acme" and comes after "Optix".
  EXPECT_EQ(HeskLensDBMakers(), (std::vector<std::string>{"Acme", "Brandt", "Optix", "acme"}));
  const std::vector<HeskLensCatalogEntry> acme = HeskLensDBLensesForMaker("Acme");
  // "acme spare" belongs to the lower-case maker and is not counted here.
  ASSERT_EQ(acme.size(), 2u);
  // The label leaves out the maker. The database text has 28 before 24, so this order comes from
  // sorting.
  EXPECT_EQ(acme[0].label, "fixed 24");
  EXPECT_EQ(acme[1].label, "fixed 28");
  const std::vector<HeskLensCatalogLens> optix = HeskLensCatalog::lensesForMaker("Optix");
  ASSERT_EQ(optix.size(), 1u);
  EXPECT_EQ(optix[0].name, "Optix 17-50mm f/2.8");
  EXPECT_EQ(optix[0].display, "17-50mm f/2.8");
  EXPECT_TRUE(HeskLensCatalog::lensesForMaker("").empty());
  // Every lens element counts, including both of the shared name and the spare one without
  // calibration.
  EXPECT_EQ(HeskLensCatalog::lensCount(), 6);
}

TEST(LensMatching, files_without_raw_data_or_names_get_no_default_profile) {
  rawtest::install_lens_database("defaults", kDatabase);
  const std::filesystem::path text = rawtest::scratch_dir() / "not-a-photo.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next line reads it.
  std::ofstream(text) << "hello";
  // The engine reports "no profile" as an empty string, the catalogue as a result that tests
  // false.
  EXPECT_EQ(HeskLensDefaultProfileForFile(text.string()), "");
  EXPECT_FALSE(HeskLensCatalog::defaultProfileNameForFileAtPath(text.string()));
  EXPECT_FALSE(HeskLensCatalog::defaultProfileNameForFileAtPath(""));
  const HeskFileLensInfo none = HeskLensFileInfoForPath(text.string());
  EXPECT_FALSE(none.isRaw);
  EXPECT_TRUE(none.model.empty());
}

// On Debian's lens files the automatic profile is the lens liblensfun's own
// search ranks first, for cameras and lenses as their files name them
// (interchangeable lenses, and built-in ones found by the camera's mount).
TEST(LensMatching, automatic_profiles_agree_with_liblensfuns_search_on_shipped_data) {
  if (rawtest::install_debian_lens_files().empty()) GTEST_SKIP() << "liblensfun-data-v1 is not installed";
  // This database is loaded by liblensfun itself, apart from the one the engine was just given, so
  // the two searches can be compared.
  lfDatabase db;
  ASSERT_EQ(db.Load(), LF_NO_ERROR);
  struct Case {
    const char *make, *model, *lens;
    float focal;
  };
  const Case cases[] = {
      {"Canon", "Canon EOS 6D", "EF24-105mm f/4L IS USM", 65},
      {"Canon", "Canon EOS 5D Mark II", "EF24-105mm f/4L IS USM", 35},
      {"SONY", "ILCE-7M3", "FE 24-105mm F4 G OSS", 50},
      {"FUJIFILM", "X100F", "", 23},
      {"Canon", "Canon PowerShot G12", "", 10},
      {"SONY", "DSC-RX100M3", "", 10},
      {"NIKON CORPORATION", "NIKON D750", "AF-S NIKKOR 24-120mm f/4G ED VR", 50},
      {"NIKON CORPORATION", "NIKON D7000", "AF-S DX Zoom-Nikkor 18-105mm f/3.5-5.6G ED VR", 20},
      {"NIKON CORPORATION", "NIKON Z 6", "NIKKOR Z 24-70mm f/4 S", 20},
      {"OLYMPUS IMAGING CORP.", "E-M5", "OLYMPUS M.12-50mm F3.5-6.3", 20},
      {"Panasonic", "DMC-GH4", "LUMIX G VARIO 14-140/F3.5-5.6", 20},
      {"Panasonic", "DC-G9", "LEICA DG 12-60/F2.8-4.0", 20},
      {"PENTAX", "PENTAX K-5", "smc PENTAX-DA 18-55mm F3.5-5.6 AL WR", 20},
      {"FUJIFILM", "X-T2", "XF18-55mmF2.8-4 R LM OIS", 20},
      {"Canon", "Canon EOS 80D", "EF-S18-135mm f/3.5-5.6 IS USM", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " / " + c.lens);
    const lfCamera** cameras = db.FindCamerasExt(c.make, c.model);
    ASSERT_NE(cameras, nullptr);
    // An empty lens name is passed as null, which leaves the search to go by the camera alone. The
    // focal length is given to the engine's side only.
    const lfLens** lenses = db.FindLenses(cameras[0], nullptr, *c.lens ? c.lens : nullptr);
    ASSERT_NE(lenses, nullptr);
    // The name is copied into a string before the lists are freed. Freeing releases the arrays,
    // while the lenses and cameras stay with the database.
    const std::string theirs = HeskLensProfileName((*lenses)->Maker, (*lenses)->Model);
    lf_free(lenses);
    lf_free(cameras);
    EXPECT_EQ(HeskLensAutoProfile({c.make, c.model, "", c.lens, c.focal, 4, true}), theirs);
  }
}

}  // namespace

// Lens names, matching and the catalogue.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "raw/raw_engine.h"
#include "raw/tests/support/dng_fixtures.h"

using namespace korvi::raw;

namespace {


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
  EXPECT_EQ(HeskLensNameTokens("AB 24-70mm f/2.8L II XYZ"), (V{"ab", "24", "70", "mm", "f", "2.8", "l", "ii", "xyz"}));
  EXPECT_EQ(HeskLensNameTokens("50.50"), V{"50.5"});
  EXPECT_EQ(HeskLensNameTokens("1."), V{"1"});
  EXPECT_EQ(HeskLensNameTokens("4.0"), V{"4"});
  EXPECT_EQ(HeskLensNameTokens("---"), V{});
}

TEST(LensMatching, similarity_weighs_numbers_and_is_not_symmetric) {
  EXPECT_DOUBLE_EQ(HeskLensNameSimilarity("AB 50mm f/1.8", "AB50mm f/1.8 II"), 7.0 / 8.0);
  EXPECT_DOUBLE_EQ(HeskLensNameSimilarity("AB 50mm f/1.8 II", "AB 50mm f/1.8"), 7.0 / 7.5);
  EXPECT_EQ(HeskLensNameSimilarity("", "AB"), 0.0);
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
    EXPECT_EQ(HeskLensAutoProfile(c.info), c.profile);
  }
  // The mount decides between two lenses of one name: the first one's
  // coefficients come back for the profile name.
  EXPECT_FLOAT_EQ(HeskLensCorrectionForProfile("Brandt 35mm f/2", 35, 2, 1.5f, 1, 1, 1).k1, 0.01f);
}

TEST(LensMatching, the_catalogue_lists_makers_and_their_lenses_sorted) {
  rawtest::install_lens_database("catalogue", kDatabase);
  EXPECT_EQ(HeskLensDBMakers(), (std::vector<std::string>{"Acme", "Brandt", "Optix", "acme"}));
  const std::vector<HeskLensCatalogEntry> acme = HeskLensDBLensesForMaker("Acme");
  ASSERT_EQ(acme.size(), 2u);
  EXPECT_EQ(acme[0].label, "fixed 24");
  EXPECT_EQ(acme[1].label, "fixed 28");
  const std::vector<HeskLensCatalogLens> optix = HeskLensCatalog::lensesForMaker("Optix");
  ASSERT_EQ(optix.size(), 1u);
  EXPECT_EQ(optix[0].name, "Optix 17-50mm f/2.8");
  EXPECT_EQ(optix[0].display, "17-50mm f/2.8");
  EXPECT_TRUE(HeskLensCatalog::lensesForMaker("").empty());
  EXPECT_EQ(HeskLensCatalog::lensCount(), 6);
}

TEST(LensMatching, files_without_raw_data_or_names_get_no_default_profile) {
  rawtest::install_lens_database("defaults", kDatabase);
  const std::filesystem::path text = rawtest::scratch_dir() / "not-a-photo.txt";
  std::ofstream(text) << "hello";
  EXPECT_EQ(HeskLensDefaultProfileForFile(text.string()), "");
  EXPECT_FALSE(HeskLensCatalog::defaultProfileNameForFileAtPath(text.string()));
  EXPECT_FALSE(HeskLensCatalog::defaultProfileNameForFileAtPath(""));
  const HeskFileLensInfo none = HeskLensFileInfoForPath(text.string());
  EXPECT_FALSE(none.isRaw);
  EXPECT_TRUE(none.model.empty());
}

}  // namespace

// The Color Proof presets: raw values, titles and where their look files are.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <set>
#include <string>

#include "Brenlow/models/window-controller/WexoLUTPreset.h"
#include "platform/atomic_file.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// Both look folders lie inside a temporary directory that starts empty, so each test decides which
// look files and system profiles exist, whatever is installed on the machine.
class LUTPresets : public ::testing::Test {
 protected:
  LUTPresets() : folders_{dir_.path(), dir_ / "system"} {}

  void add_file(const std::filesystem::path& relative) {
    // The parent folders are made first because the relative paths are nested. The content is a
    // dummy word: these tests depend on the file being there, not on what it holds.
    std::filesystem::create_directories((dir_ / relative).parent_path());
    ASSERT_TRUE(platform::write_file_atomically(dir_ / relative, "look"));
  }

  // An sRGB profile described as `description`, saved as a system profile.
  void add_system_profile(const std::string& name, const char* description) {
    std::filesystem::create_directories(folders_.system_profiles);
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    // The built-in profile's description is replaced by a text with one English entry. cmsWriteTag
    // keeps its own copy, so the text can be freed before the profile is saved.
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    ASSERT_TRUE(cmsSaveProfileToFile(profile, (folders_.system_profiles / (name + ".icc")).c_str()));
    cmsCloseProfile(profile);
  }

  // dir_ must stay declared above folders_: members are initialised in declaration order, and
  // folders_ is built from its path.
  korvi::testing::TempDir dir_;
  WexoLookFolders folders_;
};

TEST_F(LUTPresets, every_raw_value_names_exactly_its_own_preset) {
  // The set holds views, not copies, so the raw values must point at text that outlives the loop
  // turn.
  std::set<std::string_view> seen;
  for (WexoLUTPreset preset : lut_preset_all_cases()) {
    std::string_view raw = lut_preset_raw_value(preset);
    // insert reports false for a value already present, which catches two presets sharing one raw
    // value. The next check takes the same value back to its preset.
    EXPECT_TRUE(seen.insert(raw).second) << raw;
    EXPECT_EQ(lut_preset_from_raw(raw), preset) << raw;
  }
  EXPECT_EQ(seen.size(), 34u);
  EXPECT_EQ(lut_preset_from_raw("custom"), WexoLUTPreset::custom);
  // Matching is exact: "Custom" is refused though "custom" is accepted, and a bare "sys:" prefix
  // or an empty string names no preset.
  for (const char* unknown : {"Custom", "lut:fuji c200", "", "sys:"}) {
    EXPECT_FALSE(lut_preset_from_raw(unknown)) << unknown;
  }
}

TEST_F(LUTPresets, titles_and_look_files_follow_the_kind_of_preset) {
  struct Case {
    WexoLUTPreset preset;
    const char* title;
    const char* file;  // relative to the resources; empty: none
  } cases[] = {
      {WexoLUTPreset::filmDaylight, "Film Daylight", "resourcex/profiles/Film Daylight.icc"},
      {WexoLUTPreset::lookBW, "Black & White", "resourcex/luts/Black & White.cube"},
      {WexoLUTPreset::stockKodakPortra800Push1, "Kodak Portra 800 +1",
       "resourcex/luts/film/Kodak Portra 800 +1.cube"},
      {WexoLUTPreset::stockKodakVision3_50D, "Kodak Vision3 50D (2383)",
       "resourcex/luts/film/Kodak Vision3 50D (2383).cube"},
      {WexoLUTPreset::custom, "Custom", ""},
  };
  // Title and location are asked before the file exists, then the location again after it is made.
  // This shows that the title does not need the file, while the location is given only once the
  // file is there.
  for (const Case& c : cases) {
    EXPECT_EQ(lut_preset_title(c.preset, folders_), c.title);
    EXPECT_FALSE(lut_preset_url(c.preset, folders_)) << c.title << ": no file yet";
    if (*c.file) {
      add_file(c.file);
      EXPECT_EQ(lut_preset_url(c.preset, folders_), dir_ / c.file) << c.title;
    }
  }
  // Custom has no look file of its own, even now that the other presets' files exist.
  EXPECT_FALSE(lut_preset_url(WexoLUTPreset::custom, folders_));
}

TEST_F(LUTPresets, a_system_space_is_titled_by_its_profile_or_else_by_its_name) {
  EXPECT_EQ(lut_preset_title(WexoLUTPreset::sysDisplayP3, folders_), "Display P3");
  EXPECT_FALSE(lut_preset_url(WexoLUTPreset::sysDisplayP3, folders_));
  // The description differs from the file name "ROMM RGB", so the title below can only have come
  // from reading the profile.
  add_system_profile("ROMM RGB", "ROMM RGB: ISO 22028-2:2013");
  EXPECT_EQ(lut_preset_title(WexoLUTPreset::sysROMM, folders_), "ROMM RGB: ISO 22028-2:2013");
  EXPECT_EQ(lut_preset_url(WexoLUTPreset::sysROMM, folders_), folders_.system_profiles / "ROMM RGB.icc");
  // No sRGB profile was saved here, yet its path is returned: this function only works out where
  // the file belongs, unlike lut_preset_url, which also needs it to exist.
  EXPECT_EQ(lut_preset_system_profile_path(WexoLUTPreset::sysSRGB, folders_),
            folders_.system_profiles / "sRGB Profile.icc");
  EXPECT_FALSE(lut_preset_system_profile_path(WexoLUTPreset::lookBW, folders_));
}

}  // namespace

}  // namespace brenlow

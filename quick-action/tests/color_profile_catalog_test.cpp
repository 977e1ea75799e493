/*
 * Tests the built-in profiles, the scan for installed ones and the folders it searches. The
 * helpers build real ICC profiles with Little CMS and save them in temporary folders, so the scan
 * works on true files. Expected names are compared as whole lists, which checks order and absence
 * as well as presence.
 */
#include "quick-action/colour/color_profile_catalog.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include "quick-action/tests/test_images.h"
#include "testing/temp_dir.h"

namespace quickaction {
namespace {

// Sets the profile's description, the text expected later as its name. cmsWriteTag stores a copy,
// so the string object is freed here.
void describe(cmsHPROFILE p, const char* name) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", name);
  cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
}

// Writes the profile and closes it, so the caller must not use the handle again. A null name
// leaves the description as it is.
void save(cmsHPROFILE p, const std::filesystem::path& file, const char* name) {
  if (name) describe(p, name);
  ASSERT_TRUE(cmsSaveProfileToFile(p, file.c_str()));
  cmsCloseProfile(p);
}

// An RGB profile with the D65 white point, sRGB primaries and a plain 2.2 gamma. One curve serves
// all three channels and can be freed at once, since the profile keeps its own copies. The caller
// owns the handle.
cmsHPROFILE display_profile() {
  cmsCIExyY white{0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return p;
}

TEST(ColorProfileCatalog, built_ins_come_in_their_order_with_their_names) {
  std::vector<std::string> names;
  for (const KorviColorProfile& p : KorviColorProfileCatalog::builtIn()) {
    names.push_back(p.name);
    EXPECT_TRUE(p.space->handle()) << p.name;
    EXPECT_FALSE(p.space->icc().empty()) << p.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"sRGB IEC61966-2.1", "Display P3", "Adobe RGB (1998)", "ROMM RGB",
                                             "Rec. 2020 (ITU-R BT.2020)", "DCI-P3", "Linear sRGB",
                                             "Generic Gray Gamma 2.2"}));
  EXPECT_EQ(KorviColorProfileCatalog::builtIn().back().space->model(), ColorModel::gray);
}

TEST(ColorProfileCatalog, installed_lists_rgb_and_gray_profiles_under_unique_names) {
  korvi::testing::TempDir user, system;
  std::filesystem::create_directories(system / "vendor/deep");
  save(display_profile(), user / "a-studio.icc", "Studio");
  // The same name in other letter case, in the later folder and with an upper-case extension: the
  // list below keeps only "Studio", from the first folder.
  save(display_profile(), system / "b-studio.ICM", "STUDIO");
  // Two folders down, so it is found only if the scan descends.
  save(display_profile(), system / "vendor/deep/wide.icc", "Wide Display");
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
  save(cmsCreateGrayProfile(cmsD50_xyY(), gamma), system / "gray.icc", "Dot Gain Gray");
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  // A device link has RGB data too but is no colour space of its own; it is missing from the
  // expected list, as are the Lab and CMYK profiles.
  save(cmsCreateLinearizationDeviceLink(cmsSigRgbData, curves), system / "link.icc", "RGB Link");
  cmsFreeToneCurve(gamma);
  save(cmsCreateLab4Profile(nullptr), system / "lab.icc", "Lab Space");
  cmsHPROFILE cmyk = cmsCreateProfilePlaceholder(nullptr);
  cmsSetColorSpace(cmyk, cmsSigCmykData);
  cmsSetDeviceClass(cmyk, cmsSigOutputClass);
  save(cmyk, system / "press.icc", "Press CMYK");
  // A profile whose class is blank still counts; a cut one does not.
  save(display_profile(), system / "classless.icc", "Classless RGB");
  std::vector<std::uint8_t> bytes = testing::file_bytes(system / "classless.icc");
  // Bytes 12 to 15 of an ICC header hold the device class.
  std::fill(bytes.begin() + 12, bytes.begin() + 16, std::uint8_t(0));
  testing::write_bytes(system / "classless.icc", bytes);
  // 200 bytes keep the whole 128-byte header but fall short of the size it states.
  bytes.resize(200);
  testing::write_bytes(system / "cut.icc", bytes);
  testing::write_bytes(system / "notes.icc", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'I', 'C', 'C'});

  std::vector<std::string> names;
  // The user folder is passed twice, and its profile must still be listed once.
  for (const KorviColorProfile& p : KorviColorProfileCatalog::installed({user.path(), system.path(), user.path()})) {
    names.push_back(p.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Classless RGB", "Dot Gain Gray", "Studio", "Wide Display"}));
}

TEST(ColorProfileCatalog, built_in_profiles_embed_the_same_bytes_in_every_run) {
  // Little CMS would stamp them with the time they were made.
  const std::vector<std::uint8_t>& icc = ColorSpace::adobe_rgb()->icc();
  // 128 bytes is the length of an ICC header; the check keeps the iterators below in range.
  ASSERT_GE(icc.size(), 128u);
  // Bytes 24 to 35 hold the creation time as six big-endian 16-bit numbers, from year to second.
  EXPECT_EQ(std::vector<std::uint8_t>(icc.begin() + 24, icc.begin() + 36),
            (std::vector<std::uint8_t>{0x07, 0xE8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(ColorProfileCatalog, no_installed_profiles_leaves_the_built_ins) {
  korvi::testing::TempDir empty;
  EXPECT_TRUE(KorviColorProfileCatalog::installed({empty / "absent", empty.path()}).empty());
  EXPECT_EQ(KorviColorProfileCatalog::builtIn().size(), 8u);
}

TEST(ColorProfileCatalog, profile_folders_follow_the_xdg_variables) {
  setenv("XDG_DATA_DIRS", "/opt/share:/usr/share", 1);
  const std::vector<std::filesystem::path> folders = KorviColorProfileCatalog::profileFolders();
  ASSERT_GE(folders.size(), 3u);
  // Needs XDG_DATA_HOME to be set, since a path cannot be built from a null pointer. The user's
  // folder comes first and the XDG_DATA_DIRS entries come last, in their own order.
  EXPECT_EQ(folders[0], std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "icc");
  EXPECT_EQ(folders[folders.size() - 2], "/opt/share/color/icc");
  EXPECT_EQ(folders.back(), "/usr/share/color/icc");
  unsetenv("XDG_DATA_DIRS");
}

}  // namespace
}  // namespace quickaction

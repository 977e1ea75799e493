/*
 * Drives the profile chooser with a fake UI and a settings file in a temporary folder. The chooser
 * joins built-in and installed profiles into one menu, selects by tag and starts from the name
 * remembered in the settings. A convert call first needs a selection, then saves its name, and
 * only then looks at the files; real work finishes later, while the fake UI runs its loop. How a
 * request ended is read from the endings and alerts the fake UI recorded.
 */
#include "quick-action/request/profile_chooser.h"

#include <gtest/gtest.h>

#include "quick-action/tests/fake_ui.h"
#include "quick-action/tests/fixture_files.h"
#include "testing/temp_dir.h"

namespace quickaction {
namespace {

using testing::FakeUI;

// The chooser's state, remembered profile and requests.
class ProfileChooserTest : public ::testing::Test {
 protected:
  korvi::testing::TempDir dir;
  // Must stay below `dir`: members are initialised in declaration order, and this path is built
  // from it.
  QuickActionDefaults defaults{dir / "config/defaults.json"};

  // Each call builds a new chooser on the same defaults, so a test sees a changed remembered name
  // as a restart would.
  ProfileChooser chooser(std::vector<KorviColorProfile> installed = {}) {
    return ProfileChooser(defaults, KorviColorProfileCatalog::builtIn(), std::move(installed));
  }
};

TEST_F(ProfileChooserTest, first_use_selects_srgb_and_a_remembered_name_must_match_exactly) {
  EXPECT_EQ(chooser().selectedProfile()->name, "sRGB IEC61966-2.1");
  defaults.setString(kLastProfileKey, "Adobe RGB (1998)");
  EXPECT_EQ(chooser().selectedProfile()->name, "Adobe RGB (1998)");
  defaults.setString(kLastProfileKey, "adobe rgb (1998)");
  // The name differs only in case, yet it does not match, and the choice falls back to tag 0, the
  // sRGB entry.
  EXPECT_EQ(chooser().selectedTag(), 0);
  defaults.setString(kLastProfileKey, "A Removed Profile");
  EXPECT_EQ(chooser().selectedTag(), 0);
}

TEST_F(ProfileChooserTest, installed_profiles_named_like_a_built_in_are_dropped_with_their_separator) {
  const ColorSpaceRef space = ColorSpace::srgb();
  // Unlike the remembered name, this comparison ignores case. With the only installed profile
  // dropped, the eight built-ins remain and no separator is shown.
  ProfileChooser only_duplicates = chooser({{"DISPLAY P3", space}});
  EXPECT_EQ(only_duplicates.profiles().size(), 8u);
  for (const auto& item : only_duplicates.menu()) EXPECT_FALSE(item.separator);
  ProfileChooser with_one = chooser({{"display p3", space}, {"Studio Display", space}});
  ASSERT_EQ(with_one.menu().size(), 10u);
  EXPECT_TRUE(with_one.menu()[8].separator);
  EXPECT_EQ(with_one.menu()[9].title, "Studio Display");
  // The separator takes a menu row but no tag: rows 0 to 7 are built-ins, row 8 is the separator,
  // and row 9 therefore has tag 8.
  EXPECT_EQ(with_one.menu()[9].tag, 8);
}

TEST_F(ProfileChooserTest, convert_beeps_without_a_selection_and_remembers_before_looking_at_files) {
  ProfileChooser c = chooser();
  FakeUI ui;
  // Tag -1 clears the selection. The convert call then ends nothing, so the user can still choose.
  c.selectTag(-1);
  EXPECT_EQ(c.convert({std::string("convert-color-profile"), std::nullopt, {"a.png"}}, ui, ui),
            ProfileChooser::ConvertResult::beep);
  EXPECT_TRUE(ui.ends.empty());
  c.selectTag(2);
  EXPECT_EQ(c.convert({std::string("convert-color-profile"), std::nullopt, {}}, ui, ui),
            ProfileChooser::ConvertResult::noImages);
  EXPECT_EQ(ui.ends, (std::vector<std::string>{"cancel 3"}));
  EXPECT_EQ(c.state(), ProfileChooser::State::choosing);
  // The name was saved even though the request held no images.
  EXPECT_EQ(defaults.string(kLastProfileKey), "Adobe RGB (1998)");
}

TEST_F(ProfileChooserTest, converting_reports_failures_once_and_never_returns_to_choosing) {
  const testing::Fixture png = testing::fixture_copy(testing::FixtureKind::rgba16_png, dir.path());
  if (!png) GTEST_SKIP() << png.missing;
  ProfileChooser c = chooser();
  c.selectTag(7);  // Generic Gray Gamma 2.2
  int changes = 0;
  c.onStateChanged([&] { ++changes; });
  FakeUI ui;
  ASSERT_EQ(c.convert({std::nullopt, std::nullopt, {png.file.string(), (dir / "gone.png").string()}}, ui, ui),
            ProfileChooser::ConvertResult::started);
  // Checked before the UI loop runs, while the request is still open.
  EXPECT_EQ(c.state(), ProfileChooser::State::converting);
  ui.run_until_ended();
  EXPECT_TRUE(c.finished());
  // The state stays at converting even after the end, so finished() is what tells that the work is
  // over.
  EXPECT_EQ(c.state(), ProfileChooser::State::converting);
  EXPECT_EQ(changes, 2);
  ASSERT_EQ(ui.alerts.size(), 1u);
  EXPECT_EQ(ui.alerts[0].first, "Convert Color Profile could not convert every image");
  EXPECT_EQ(ui.alerts[0].second, "gone.png: no such file or directory.");
  // One bad file out of two is enough to end the whole request as an error, with a single alert.
  EXPECT_EQ(ui.ends, (std::vector<std::string>{"cancel 1"}));
  EXPECT_EQ(defaults.string(kLastProfileKey), "Generic Gray Gamma 2.2");
}

TEST_F(ProfileChooserTest, cancel_is_the_users_cancellation) {
  ProfileChooser c = chooser();
  FakeUI ui;
  c.cancel(ui);
  EXPECT_TRUE(ui.last_error.user_cancelled());
}

}  // namespace
}  // namespace quickaction

/*
 * Walks one settings file through the states it can be in: absent, cut short, holding a value of
 * the wrong type, and finally written by setString. The steps share that file and build on each
 * other, so their order matters. A fresh QuickActionDefaults then reads the value back, which
 * shows it reached the disk.
 */
#include "quick-action/settings/quick_action_defaults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "testing/temp_dir.h"

namespace quickaction {
namespace {

TEST(QuickActionDefaults, settings_survive_damage_and_keep_other_entries) {
  korvi::testing::TempDir dir;
  const std::filesystem::path file = dir / "Korvi-QuickAction/defaults.json";
  QuickActionDefaults defaults(file);
  EXPECT_FALSE(defaults.string(kLastProfileKey));
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream closes at the semicolon, so the text is on disk before the next read.
  std::ofstream(file) << "{\"Other\": 3, \"KorviQuickActionLastProfile\": 7";
  EXPECT_FALSE(defaults.string(kLastProfileKey)) << "a damaged file reads as empty";
  std::ofstream(file) << "{\"Other\": 3, \"KorviQuickActionLastProfile\": 7}";
  EXPECT_FALSE(defaults.string(kLastProfileKey)) << "a number is not a name";
  ASSERT_TRUE(defaults.setString(kLastProfileKey, "Display P3"));
  EXPECT_EQ(QuickActionDefaults(file).string(kLastProfileKey), "Display P3");
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"Other\": 3"), std::string::npos);
  EXPECT_EQ(QuickActionDefaults::standardFile(),
            std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Korvi-QuickAction/defaults.json");
}

}  // namespace
}  // namespace quickaction

// The welcome window's content: the recent images' list rules, the tool
// cards' availability and the header lines.

#include "Brenlow/models/menus/WexoSplashContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Holds a temporary folder for real files and clears the stored recent list around each test. That
// list lives in the shared user defaults, so entries from another test would otherwise appear in
// the counts.
class SplashContent : public ::testing::Test {
 protected:
  void SetUp() override { platform::UserDefaults::shared().remove("WexoRecentImages"); }
  void TearDown() override { platform::UserDefaults::shared().remove("WexoRecentImages"); }
  // The files have to exist on disk because a refresh drops stored paths that have vanished. The
  // content does not matter here.
  std::string touch(const std::string& name) {
    const std::filesystem::path path = dir_.path() / name;
    std::ofstream(path) << "x";
    return path.string();
  }
  korvi::testing::TempDir dir_;
};

TEST_F(SplashContent, recent_images_keep_one_entry_per_path_newest_first_and_at_most_twenty) {
  WexoRecentImages images;
  int changes = 0;
  images.changed = [&] { ++changes; };
  const std::string a = touch("a.png");
  const std::string b = touch("b.png");
  images.noteOpened(a);
  images.noteOpened(b);
  images.noteOpened(a);
  // Opening a again moves it to the front instead of adding a second entry.
  EXPECT_EQ(images.urls(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(WexoRecentImages::storedPaths().size(), 2u) << "opening twice keeps one entry";
  images.noteOpened("relative.png");
  EXPECT_EQ(WexoRecentImages::storedPaths().size(), 2u) << "only absolute paths";

  // With a and b already stored this makes 23 paths for 20 places, so a, b and n0 fall out and n1
  // becomes the last.
  for (int i = 0; i < 21; ++i) images.noteOpened(touch("n" + std::to_string(i) + ".png"));
  const std::vector<std::string> stored = WexoRecentImages::storedPaths();
  ASSERT_EQ(stored.size(), 20u);
  EXPECT_EQ(stored.front(), (dir_.path() / "n20.png").string());
  EXPECT_EQ(stored.back(), (dir_.path() / "n1.png").string()) << "the oldest went";
  // Only the fact that the callback fires is checked, not how often.
  EXPECT_GT(changes, 0);
}

TEST_F(SplashContent, recent_images_merge_open_recent_and_drop_vanished_paths) {
  WexoRecentImages images;
  const std::string kept = touch("kept.jpg");
  const std::string gone = touch("gone.jpg");
  const std::string other = touch("other.tif");
  images.noteOpened(gone);
  images.noteOpened(kept);
  std::filesystem::remove(gone);
  images.refresh({other, kept});
  // The stored list comes first and the passed paths follow. kept is in both and stays at its
  // stored place, and gone is left out because its file was deleted.
  EXPECT_EQ(images.urls(), (std::vector<std::string>{kept, other})) << "listed once, at the image list's place";

  std::vector<std::string> many;
  for (int i = 0; i < 25; ++i) many.push_back("/nowhere/" + std::to_string(i) + ".png");
  images.refresh(many);
  // The passed paths do not exist on disk and still count: kept plus 25 makes 26. The limit of 20
  // applies to the visible list, not to this one.
  EXPECT_EQ(images.urls().size(), 26u);
  EXPECT_EQ(images.visibleURLs().size(), 20u);

  // A plain string, an array of numbers and an array of objects are all valid JSON but not a list
  // of paths. Each must read as an empty list without an exception.
  for (nlohmann::json foreign : {nlohmann::json("text"), nlohmann::json::array({1, 2}),
                                 nlohmann::json::array({{{"bookmark", "x"}}})}) {
    platform::UserDefaults::shared().set("WexoRecentImages", foreign);
    EXPECT_TRUE(WexoRecentImages::storedPaths().empty()) << foreign.dump();
  }
  images.noteOpened(kept);
  EXPECT_EQ(WexoRecentImages::storedPaths(), std::vector<std::string>{kept}) << "foreign data is overwritten";
}

TEST_F(SplashContent, tool_cards_whose_command_is_not_built_say_why) {
  // The predicate stands in for the command table and knows a single selector, so Curves must come
  // out unavailable with a reason, and the image size card available with an empty one.
  const auto sections = splash_tool_sections([](std::string_view selector) { return selector == "x_image_size"; });
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].name, "Adjust");
  ASSERT_EQ(sections[0].tools.size(), 4u);
  EXPECT_EQ(sections[0].tools[1].adjustID, "curves");
  EXPECT_FALSE(sections[0].tools[1].available);
  EXPECT_EQ(sections[0].tools[1].reason, "Curves is not available in this version of Korvi yet.");
  const WexoSplashTool& image_size = sections[1].tools[0];
  EXPECT_TRUE(image_size.available);
  EXPECT_TRUE(image_size.reason.empty());
  EXPECT_EQ(sections[2].tools[1].title, "Export PNG…");
}

TEST_F(SplashContent, header_and_detail_lines) {
  EXPECT_EQ(splash_version_line("1.2", "345"), "Version 1.2 (345)");
  EXPECT_EQ(splash_version_line("1.2", ""), "Version 1.2");
  EXPECT_EQ(splash_version_line("", "345"), "Build 345");
  EXPECT_EQ(splash_version_line("", ""), "");
  EXPECT_EQ(splash_architecture_line("x86_64"), "Intel (x86_64)");
  EXPECT_EQ(splash_architecture_line("riscv64"), "riscv64");
  // The pixel size wins over the byte count, which appears only when no dimensions are known.
  // Empty parts are left out together with their separator, so no dimensions, 0 bytes and no date
  // give an empty line.
  EXPECT_EQ(recent_detail_text(std::string("4032 × 3024 px"), 5000, "19 Dec 2026"), "4032 × 3024 px · 19 Dec 2026");
  EXPECT_EQ(recent_detail_text(std::nullopt, 0, ""), "");
  EXPECT_EQ(recent_detail_text(std::nullopt, 812, "d"), "812 bytes · d");
}

}  // namespace
}  // namespace brenlow

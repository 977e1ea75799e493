#include <gtest/gtest.h>

#include "Brenlow/models/menus/WexoRecentDocuments.h"

namespace brenlow {
namespace {

TEST(RecentDocuments, the_list_keeps_the_latest_ten_absolute_paths_first) {
  WexoRecentDocuments::clear();
  for (int k = 0; k < 12; ++k) WexoRecentDocuments::note("/pictures/p" + std::to_string(k) + ".png");
  WexoRecentDocuments::note("relative.png");
  WexoRecentDocuments::note("/pictures/p5.png");
  std::vector<std::string> paths = WexoRecentDocuments::paths();
  ASSERT_EQ(paths.size(), 10u);
  EXPECT_EQ(paths[0], "/pictures/p5.png");
  EXPECT_EQ(paths[1], "/pictures/p11.png");
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "/pictures/p5.png"), 1);
  WexoRecentDocuments::clear();
  EXPECT_TRUE(WexoRecentDocuments::paths().empty());
}

TEST(RecentDocuments, same_names_are_told_apart_by_their_folder) {
  EXPECT_EQ(recent_item_titles({"/a/cat.png", "/b/cat.png", "/b/dog.png"}),
            (std::vector<std::string>{"cat.png — a", "cat.png — b", "dog.png"}));
}

TEST(RecentDocuments, thumbnails_are_centred_and_never_enlarged) {
  EXPECT_EQ(recent_thumbnail_frame(360, 90), (WexoThumbnailFrame{0, 6.75, 18, 4.5}));
  EXPECT_EQ(recent_thumbnail_frame(10, 8), (WexoThumbnailFrame{4, 5, 10, 8}));
  EXPECT_EQ(recent_thumbnail_frame(0, 8), WexoThumbnailFrame{});
}

}  // namespace
}  // namespace brenlow

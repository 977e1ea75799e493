// Window titles and the Edit menu's Undo and Redo titles.
#include <gtest/gtest.h>

#include "Brenlow/models/window-controller/window_title_detail.h"
#include "platform/atomic_file.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

TEST(WindowTitleDetail, raster_titles_show_zoom_layer_mode_and_profile) {
  struct Case {
    double zoom;
    WexoRasterTitleFacts facts;
    const char* expected;
  } cases[] = {
      {33.333, {"", "RGB/8", false, "sRGB IEC61966-2.1", true}, "a.png @ 33.3% (—, RGB/8, sRGB IEC61966-2.1)"},
      {50, {"Background", "Gray/16", false, "Untagged Gray", false}, "a.png @ 50% (Background, Gray/16, Untagged Gray)"},
      {33.96, {"Layer 1", "RGB/8", true, "Untagged RGB", true}, "a.png @ 34.0% (Layer 1, RGB/8/Quick Mask, Untagged RGB)"},
  };
  // The zoom is rounded to one decimal, and only a whole zoom drops it: 33.96 gives 34.0%, while
  // 50 gives 50%. An empty layer name shows as a dash, and Quick Mask follows the mode after a
  // slash.
  for (const Case& c : cases) {
    EXPECT_EQ(raster_title_detail("a.png", c.zoom, c.facts, c.facts.title_profile_name), c.expected);
  }
}

TEST(WindowTitleDetail, vector_titles_show_colour_view_and_backend) {
  korvi::testing::TempDir dir;
  // Points both look folders into the temporary folder, so titles do not depend on what the
  // machine has installed.
  WexoLookFolders folders{dir.path(), dir / "system"};
  struct Case {
    double zoom;
    WexoVectorTitleFacts facts;
    const char* expected;
  } cases[] = {
      {150, {true, true, true, {}, true}, "Untitled-1 @ 150% (RGB/Outline) — GPU"},
      {99.6, {false, false, true, {}, false}, "Untitled-1 @ 100% (CMYK/Pixel Preview) — CPU"},
      {100, {false, false, false, {WexoLUTPreset::custom, true, "/x/press.icc"}, false},
       "Untitled-1 @ 100% (CMYK/Proof: press.icc) — CPU"},
      {100, {false, false, false, {WexoLUTPreset::custom, true, ""}, false}, "Untitled-1 @ 100% (CMYK/Color Proof) — CPU"},
      {100, {true, false, false, {WexoLUTPreset::lookBW, false, ""}, true}, "Untitled-1 @ 100% (RGB/Preview) — GPU"},
  };
  // Here the zoom is rounded to whole percents, so 99.6 gives 100%. Outline wins when pixel
  // preview is on as well. An active custom proof shows the last part of its path, or "Color
  // Proof" when the path is empty; an inactive one leaves "Preview".
  for (const Case& c : cases) EXPECT_EQ(vector_title_detail("Untitled-1", c.zoom, c.facts, folders), c.expected);
}

TEST(WindowTitleDetail, the_proof_joins_or_replaces_the_profile_name_by_preset_and_mode) {
  korvi::testing::TempDir dir;
  WexoLookFolders folders{dir.path(), dir / "system"};
  // The folders must exist before the files are written into them.
  std::filesystem::create_directories(dir / "resourcex/luts/film");
  std::filesystem::create_directories(dir / "system");
  ASSERT_TRUE(platform::write_file_atomically(dir / "resourcex/luts/film/Fuji C200.cube", "look"));
  // An unreadable profile: the title falls back to the space's name.
  ASSERT_TRUE(platform::write_file_atomically(dir / "system/Display P3.icc", "not a profile"));
  // The two records differ in their mode and last flag, which decides whether a display profile
  // may replace the name: Display P3 does so for the RGB record and leaves the CMYK one as it was.
  WexoRasterTitleFacts rgb{"", "RGB/8", false, "Untagged RGB", true};
  WexoRasterTitleFacts cmyk{"", "CMYK/8", false, "Untagged CMYK", false};
  struct Case {
    WexoRasterTitleFacts facts;
    WexoProofState proof;
    const char* expected;
  } cases[] = {
      {rgb, {WexoLUTPreset::stockFujiC200, false, ""}, "Untagged RGB"},
      {rgb, {WexoLUTPreset::stockFujiC200, true, ""}, "Untagged RGB · Fuji C200"},
      {rgb, {WexoLUTPreset::custom, true, "/looks/press.icc"}, "Untagged RGB · press.icc"},
      {rgb, {WexoLUTPreset::custom, true, ""}, "Untagged RGB"},
      {rgb, {WexoLUTPreset::stockKodakGold200, true, ""}, "Untagged RGB"},  // its look is missing
      {rgb, {WexoLUTPreset::sysDisplayP3, true, ""}, "Display P3"},
      {cmyk, {WexoLUTPreset::sysDisplayP3, true, ""}, "Untagged CMYK"},
  };
  // A film look is appended after the profile name, while a system profile takes its place. A
  // proof that is off, has no path, or whose look file is missing leaves the name alone.
  for (const Case& c : cases) EXPECT_EQ(title_profile_label(c.facts, c.proof, folders), c.expected);
}

// The step label follows after a space, so an empty label must not leave a trailing one.
TEST(WindowTitleDetail, an_empty_step_label_gives_the_plain_title) {
  EXPECT_EQ(undo_menu_title(""), "Undo");
  EXPECT_EQ(redo_menu_title(""), "Redo");
  EXPECT_EQ(undo_menu_title("Brush Stroke"), "Undo Brush Stroke");
  EXPECT_EQ(redo_menu_title("Levels"), "Redo Levels");
}

}  // namespace

}  // namespace brenlow

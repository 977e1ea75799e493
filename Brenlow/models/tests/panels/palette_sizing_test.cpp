// A palette window's first size from its content, and the later refit.
#include "Brenlow/models/placement/palette_sizing.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace brenlow {

namespace {

// Most of the table rests on one sum, content width plus 16, as in 200 + 16 = 216 for Info. What
// the current frame contributes depends on the class: nothing for Info, the height for list
// palettes, both dimensions for wide ones.
TEST(PaletteSizing, first_fit_widths_and_heights_follow_the_palette_class) {
  const WexoRect screen{0, 0, 1600, 960};
  // For column palettes the smaller of content and column width counts: min(300, 250) + 16 = 266.
  // A column of 40 is ignored, as it would give 56. Scopes stops at 1600 - 16 = 1584 unless its
  // content needs 1700 + 16 = 1716. Its height is raised from 100 to 240 and cut from 3000 to
  // 2400.
  struct Case {
    const char* name;
    const char* palette;
    WexoSize fitting, current;
    std::vector<double> columns;
    WexoSize size;
  } cases[] = {
      {"Tools: exactly its content", "Tools", {67, 344}, {64, 320}, {}, {67, 344}},
      {"a standard palette: 16 wider", "Info", {200, 120}, {64, 320}, {}, {216, 120}},
      {"Control Palette: 900 whatever its content", "Control Palette", {400, 40}, {64, 320}, {}, {900, 40}},
      {"a list palette keeps a tall frame within 1400", "History", {200, 120}, {64, 2000}, {}, {216, 1400}},
      {"a list palette restored 100 high becomes 280", "History", {200, 120}, {64, 100}, {}, {216, 280}},
      {"column palettes take the narrowest column content", "Layers", {300, 120}, {64, 500}, {250}, {266, 500}},
      {"the narrower one sets the width too", "Swatches", {250, 120}, {64, 500}, {300}, {266, 500}},
      {"column widths of 44 or less do not count", "Swatches", {250, 120}, {64, 500}, {40}, {266, 500}},
      {"a wide palette never narrows", "Scopes", {300, 200}, {800, 300}, {}, {800, 300}},
      {"a wide palette stops at the screen less 16", "Scopes", {300, 200}, {2000, 100}, {}, {1584, 240}},
      {"unless its own content needs more", "Scopes", {1700, 200}, {800, 3000}, {}, {1716, 2400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<WexoPaletteFirstFit> fit = palette_first_fit(c.palette, c.fitting, c.current, screen, c.columns);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->size, c.size);
  }
}

// Without a screen the limits still follow. A list palette has the same minimum and maximum width,
// 266, so only its height can change. For Scopes 200 + 16 = 216 lies under the floor of 360, so
// the floor applies. A standard palette gets no limits.
TEST(PaletteSizing, limits_fix_list_widths_and_floor_wide_palettes) {
  const std::optional<WexoPaletteFirstFit> list = palette_first_fit("Layers", {250, 100}, {64, 500}, std::nullopt, {});
  ASSERT_TRUE(list);
  EXPECT_EQ(list->minimum, (WexoSize{266, 280}));
  EXPECT_EQ(list->maximum, (WexoSize{266, 4000}));
  EXPECT_EQ(list->content_min_width, 266);

  const std::optional<WexoPaletteFirstFit> wide = palette_first_fit("Scopes", {200, 100}, {64, 500}, std::nullopt, {});
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->minimum, (WexoSize{360, 240}));
  EXPECT_EQ(wide->maximum, (WexoSize{12000, 4000}));
  EXPECT_EQ(wide->content_min_width, 360);

  const std::optional<WexoPaletteFirstFit> plain = palette_first_fit("Info", {200, 100}, {64, 500}, std::nullopt, {});
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->minimum);
}

// A fitting width of 44 or a height of 24 is still too small, and no fit is returned. Sizes differ
// only beyond 2 points: 2 in both directions passes as equal, 2.5 does not.
TEST(PaletteSizing, small_fitting_sizes_and_near_frames_change_nothing) {
  EXPECT_FALSE(palette_first_fit("Info", {44, 300}, {64, 320}, std::nullopt, {}));
  EXPECT_FALSE(palette_first_fit("Info", {300, 24}, {64, 320}, std::nullopt, {}));
  EXPECT_FALSE(palette_size_differs({266, 300}, {268, 298}));
  EXPECT_TRUE(palette_size_differs({266, 300}, {268.5, 300}));
  // An empty result means leave the height alone, either because the change is as small as 1.5 or
  // because the new height of 20 is too small to use.
  EXPECT_EQ(palette_refit_height(400, 300), 400);
  EXPECT_EQ(palette_refit_height(301.5, 300), std::nullopt);
  EXPECT_EQ(palette_refit_height(20, 300), std::nullopt);
}

}  // namespace

}  // namespace brenlow

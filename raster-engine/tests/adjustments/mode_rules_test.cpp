/*
 * Checks the rules that say which colour-mode changes a document may make, what message refuses a
 * change, and what palette sizes and channel names follow. Bare mode pairs go through a table
 * first; the later tests build small documents and alter them step by step, so the order of the
 * expectations inside a test matters.
 */
#include "raster-engine/modes/mode_rules.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_pixels;

TEST(ModeRules, transition_table_and_channel_rows) {
  struct Case {
    Mode from, to;
    std::int32_t channels;
    bool allowed;
  };
  // The channel count decides for a Multichannel source: RGB is reachable with 3 channels and not
  // with 4, while Lab to CMYK passes with 0.
  const Case cases[] = {
      {Mode::RGB, Mode::RGB, 3, false},          {Mode::RGB, Mode::Bitmap, 3, false},
      {Mode::RGB, Mode::Indexed, 3, true},       {Mode::Bitmap, Mode::Grayscale, 1, true},
      {Mode::Indexed, Mode::CMYK, 1, false},     {Mode::Multichannel, Mode::RGB, 3, true},
      {Mode::Multichannel, Mode::RGB, 4, false}, {Mode::Multichannel, Mode::Lab, 3, false},
      {Mode::Lab, Mode::CMYK, 0, true},          {static_cast<Mode>(9), Mode::Bitmap, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mode_ops::transition_allowed(c.from, c.to, c.channels), c.allowed)
        << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to) << " with " << c.channels;
}

TEST(ModeRules, blocker_names_the_reason) {
  History history;
  auto rgb = testing::layered_doc(Mode::RGB, 4, 4);
  EXPECT_EQ(mode_ops::transition_blocker(*rgb, history, Mode::Indexed), "");
  // Staying in the same mode gives no blocker, although the table above has that pair as not
  // allowed, so the two answers are not opposites.
  EXPECT_EQ(mode_ops::transition_blocker(*rgb, history, Mode::RGB), "");
  EXPECT_EQ(mode_ops::transition_blocker(*rgb, history, Mode::Bitmap), "RGB → Bitmap is not a supported conversion");
  add_pixels(*rgb, "L", {0, 0, 2, 2}, {1, 2, 3});
  EXPECT_EQ(mode_ops::transition_blocker(*rgb, history, Mode::Indexed), "flatten required");
  EXPECT_EQ(mode_ops::transition_blocker(*rgb, history, Mode::CMYK), "");

  auto gray = testing::layered_doc(Mode::Grayscale, 4, 4);
  // Still 4 by 4 but moved one row down, so the layer no longer matches the canvas.
  gray->background_layer()->bounds = {1, 0, 5, 4};
  EXPECT_FALSE(mode_ops::is_flat_background(*gray));

  auto multi = testing::layered_doc(Mode::Multichannel, 4, 4);
  EXPECT_EQ(mode_ops::multichannel_count(*multi), static_cast<std::int32_t>(multi->background_layer()->planes.size()));
  const std::string count = std::to_string(mode_ops::multichannel_count(*multi));
  EXPECT_EQ(mode_ops::transition_blocker(*multi, history, Mode::Lab),
            "Multichannel → Lab is not a supported conversion (needs 3 channels, the document has " + count + ")");

  // An open step blocks even the same-mode request that passed above.
  history.begin("open");
  EXPECT_EQ(mode_ops::transition_blocker(*rgb, history, Mode::RGB), "a History step is already open");
  history.drop_open_step();
}

TEST(ModeRules, exact_palette_counts_black_and_white_and_picks_bits) {
  auto doc = testing::layered_doc(Mode::RGB, 16, 16);
  EXPECT_EQ(indexed_exact_colors(*doc), 2);  // white image: black and white
  EXPECT_EQ(indexed_default_exact_depth(*doc), 3);
  PixelLayer& bg = *doc->background_layer();
  // Reds 1 to 254 with green 7 and blue 255 make 254 colours; black and white count although no
  // pixel holds them, giving 256.
  for (std::int32_t i = 0; i < 254; ++i) bg.planes[0].row(i / 16)[i % 16] = static_cast<std::uint8_t>(1 + i);
  bg.planes[1].fill(7);
  for (std::int32_t i = 254; i < 256; ++i) bg.planes[0].row(i / 16)[i % 16] = 1;
  EXPECT_EQ(indexed_exact_colors(*doc), 256);
  EXPECT_EQ(indexed_default_exact_depth(*doc), 8);
  // This pixel repeated the first one's colour; a new blue makes it colour 257, one too many.
  bg.planes[2].row(15)[15] = 99;
  EXPECT_EQ(indexed_exact_colors(*doc), -1);
  add_pixels(*doc, "L", {0, 0, 2, 2}, {1, 2, 3});
  EXPECT_EQ(indexed_exact_colors(*doc), -2);
  EXPECT_EQ(indexed_default_exact_depth(*doc), -1);
}

TEST(ModeRules, multichannel_names_follow_the_shape) {
  EXPECT_EQ(multichannel_channel_names(Mode::Grayscale, 3), (std::vector<std::string>{"Black", "Alpha 2", "Alpha 3"}));
  EXPECT_EQ(multichannel_channel_names(Mode::CMYK, 5),
            (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "Alpha 5"}));
}

}  // namespace
}  // namespace photodoc

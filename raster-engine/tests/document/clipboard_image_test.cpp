// Pictures from outside as clipboard records: premultiplied colours come
// back straight, opaque pictures carry no alpha plane, sizes are checked.
#include <gtest/gtest.h>

#include <vector>

#include "raster-engine/edits/clipboard_image.h"

namespace photodoc {
namespace {

TEST(ClipboardImage, premultiplied_pixels_become_straight_planes_with_alpha) {
  // Half-covered (50, 25, 0, 128), clear, opaque; a padded stride.
  const std::vector<std::uint8_t> rgba = {50, 25, 0, 128, 7, 7, 7, 0, 10, 20, 30, 255, 99, 99};
  // The stride of 14 is three pixels of 4 bytes plus 2 bytes of padding, which must not be read as
  // a pixel.
  std::optional<Clipboard> clip = clipboard_from_premultiplied_rgba(rgba.data(), 3, 1, 14, true);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->mode, Mode::RGB);
  EXPECT_EQ(clip->rect.width(), 3);
  EXPECT_EQ(clip->rect.height(), 1);
  ASSERT_EQ(clip->planes.size(), 3u);
  ASSERT_TRUE(clip->alpha);
  const std::uint8_t* r = clip->planes[0].row(0);
  const std::uint8_t* g = clip->planes[1].row(0);
  const std::uint8_t* b = clip->planes[2].row(0);
  const std::uint8_t* a = clip->alpha->row(0);
  // Dividing by the coverage restores the colour: 50 * 255 / 128 is 99.6, rounded to 100, and 25
  // gives 49.8, rounded to 50.
  EXPECT_EQ((std::vector<int>{r[0], g[0], b[0], a[0]}), (std::vector<int>{100, 50, 0, 128}));
  // With alpha 0 there is nothing to divide by, so the stored colour is expected unchanged.
  EXPECT_EQ((std::vector<int>{r[1], g[1], b[1], a[1]}), (std::vector<int>{7, 7, 7, 0}));
  EXPECT_EQ((std::vector<int>{r[2], g[2], b[2], a[2]}), (std::vector<int>{10, 20, 30, 255}));
}

TEST(ClipboardImage, opaque_pictures_have_no_alpha_and_impossible_sizes_give_none) {
  const std::vector<std::uint8_t> rgba = {1, 2, 3, 255};
  std::optional<Clipboard> clip = clipboard_from_premultiplied_rgba(rgba.data(), 1, 1, 4, false);
  ASSERT_TRUE(clip);
  EXPECT_FALSE(clip->alpha);
  EXPECT_EQ(clip->planes[2].row(0)[0], 3);
  EXPECT_FALSE(clipboard_from_premultiplied_rgba(rgba.data(), 0, 1, 4, false));
  // The stride fits the width, so the width itself is what is refused. The buffer holds one pixel,
  // so the refusal has to come before any pixel is read. The next line does the same for the
  // height.
  EXPECT_FALSE(clipboard_from_premultiplied_rgba(rgba.data(), 30721, 1, 30721 * 4, false));
  EXPECT_FALSE(clipboard_from_premultiplied_rgba(rgba.data(), 1, 32768, 4, false));
  EXPECT_FALSE(clipboard_from_premultiplied_rgba(nullptr, 1, 1, 4, false));
}

}  // namespace
}  // namespace photodoc

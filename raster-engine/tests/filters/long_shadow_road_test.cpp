/*
 * Runs the long shadow filter on two equal layers, once applied to the document and once as a
 * preview of a part of it. The applied layer is first checked at a few points inside, below and
 * above the square, then serves as the reference for the preview. Both must start from the same
 * painted square and the same args for the pixel comparison to mean anything.
 */
#include <gtest/gtest.h>

#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/filters/filter_preview.h"
#include "raster-engine/tests/filter_scenes.h"

namespace photodoc::filters {
namespace {

using testing::FilterScene;

// A transparent layer holding one opaque square of colour 180.
void paint_square(FilterScene& scene) {
  PixelLayer& px = scene.layer();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = y >= 8 && y < 16 && x >= 8 && x < 16;
      px.alpha->row(y)[x] = inside ? 255 : 0;
      for (Plane8& p : px.planes) p.row(y)[x] = inside ? 180 : 0;
    }
}

TEST(LongShadowRoad, layers_cast_the_shadow_of_their_transparency_and_previews_match) {
  FilterScene applied(Mode::RGB, 8, 40, 40, true), previewed(Mode::RGB, 8, 40, 40, true);
  paint_square(applied);
  paint_square(previewed);
  const FilterArgs args = testing::args_of({{"length", 12}, {"color", 1}});  // White
  std::string error;
  ASSERT_TRUE(apply_filter(*applied.doc, applied.history, applied.id, "long_shadow", args, &error)) << error;
  const PixelLayer& px = applied.layer();
  // Document coordinates; the layer may have grown to hold the shadow.
  const auto at = [&](const Plane8& p, int y, int x) { return p.row(y - px.bounds.top)[x - px.bounds.left]; };
  EXPECT_EQ(at(*px.alpha, 12, 12), 255);
  EXPECT_EQ(at(px.planes[0], 12, 12), 180);  // the square keeps its colour
  EXPECT_EQ(at(*px.alpha, 20, 20), 255);     // the shadow, down and right
  for (const Plane8& p : px.planes) EXPECT_EQ(at(p, 20, 20), 255);
  EXPECT_EQ(at(*px.alpha, 4, 4), 0);  // up and left stays clear
  // The square ends at row and column 15, so 30 is 15 steps past it, beyond the length of 12.
  EXPECT_EQ(at(*px.alpha, 30, 30), 0);

  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  // The rect is top, left, bottom, right, so preview pixel (0, 0) is document pixel (14, 14). It
  // takes in the square's last corner, the shadow and clear ground beyond.
  ASSERT_TRUE(preview_into(*previewed.doc, previewed.id, "long_shadow", args, {14, 14, 34, 34}, planes, alpha, &error,
                           nullptr))
      << error;
  ASSERT_EQ(planes.size(), 3u);
  ASSERT_TRUE(alpha.has_value());
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(alpha->row(y)[x], at(*px.alpha, y + 14, x + 14)) << y << "," << x;
      for (std::size_t p = 0; p < 3; ++p) ASSERT_EQ(planes[p].row(y)[x], at(px.planes[p], y + 14, x + 14));
    }
}

}  // namespace
}  // namespace photodoc::filters

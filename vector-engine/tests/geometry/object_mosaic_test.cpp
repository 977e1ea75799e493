/*
 * Checks that an image can be covered by a grid of coloured rects placed in a new group. The
 * caller supplies one colour for each tile, row by row, and an empty colour leaves a hole. The
 * first test follows the tile geometry, and the second covers refused input, count limits, holes
 * and deletion of the image.
 */
#include "vector-engine/objects/object_mosaic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

constexpr const char* kImage = R"~(<g id="layer"><rect id="below"/><image id="img" href="a.png" x="10" y="20" width="100" height="50" transform="rotate(3)"/></g>)~";

std::vector<std::string> solid(std::size_t n) { return std::vector<std::string>(n, "#102030"); }

TEST(ObjectMosaic, lays_tiles_over_the_image_in_its_own_coordinates) {
  // The image is 100 wide with 4 columns. Without spacing a tile is 25 wide and the second starts
  // at 10 + 25 = 35. With spacing 4 the three gaps leave (100 - 12) / 4 = 22, and the second
  // starts at 10 + 22 + 4 = 36. Negative and NaN spacing count as 0.
  struct Case {
    double spacing_x;
    const char* second_x;
    const char* width;
  } cases[] = {{0, "35", "25"}, {4, "36", "22"}, {-3, "35", "25"}, {std::nan(""), "35", "25"}};
  for (const Case& c : cases) {
    SceneFixture f(kImage);
    const std::uint64_t img = f.id("img");
    ASSERT_TRUE(mosaic_size(f.scene, img));
    const MosaicResult r = object_mosaic(f.scene, img, {4, 2, c.spacing_x, 0, false}, solid(8), [] { return "m1"; });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.tiles, 8);
    // Eight tiles and the group that holds them.
    ASSERT_EQ(r.ids.size(), 9u);
    const Node* group = f.scene.find(r.group);
    EXPECT_EQ(group->attr("id"), "m1");
    // The group takes over the image's transform, so the tiles can use the untransformed x and y
    // of the image.
    EXPECT_EQ(group->attr("transform"), "rotate(3)");
    EXPECT_EQ(group->children[0].attr("x"), "10");
    EXPECT_EQ(group->children[1].attr("x"), c.second_x);
    EXPECT_EQ(group->children[1].attr("width"), c.width);
    // Index 4 is the first tile of the second row: 20 + 50 / 2 = 45.
    EXPECT_EQ(group->children[4].attr("y"), "45");
    EXPECT_EQ(group->children[4].attr("height"), "25");
    EXPECT_EQ(group->children[3].attr("stroke"), "none");
    const Node* layer = f.scene.find(f.id("layer"));
    EXPECT_EQ(layer->children[1].id, r.group) << "directly below the image";
    EXPECT_EQ(layer->children[2].id, img);
    EXPECT_EQ(f.scene.selection, std::vector<std::uint64_t>{r.group});
  }
}

TEST(ObjectMosaic, refuses_unusable_targets_and_counts) {
  SceneFixture f(kImage + std::string(R"~(<image id="flat" href="a.png" width="0" height="4"/><image id="nohref" width="4" height="4"/>)~"));
  const std::uint64_t img = f.id("img");
  EXPECT_FALSE(mosaic_size(f.scene, f.id("flat")));
  EXPECT_FALSE(mosaic_size(f.scene, f.id("nohref")));
  EXPECT_FALSE(mosaic_size(f.scene, f.id("below")));
  // Three gaps of 40 take 120, more than the width of 100.
  EXPECT_FALSE(object_mosaic(f.scene, img, {4, 2, 40, 0, false}, solid(8), {}).ok) << "no room for tiles";
  EXPECT_FALSE(object_mosaic(f.scene, img, {4, 2, 0, 0, false}, solid(7), {}).ok);
  EXPECT_FALSE(object_mosaic(f.scene, img, {4, 2, 0, 0, false}, std::vector<std::string>(8), {}).ok) << "all holes";
  // 0 columns and 500 rows are limited to a grid of 100 tiles, so 200 colours don't fit, while the
  // call below succeeds with 100.
  EXPECT_FALSE(object_mosaic(f.scene, img, {0, 500, 0, 0, false}, solid(100 * 2), {}).ok);
  EXPECT_TRUE(f.scene.history.empty());
  std::vector<std::string> holes = solid(100);
  holes[1] = "";
  const MosaicResult r = object_mosaic(f.scene, img, {0, 500, 0, 0, true}, holes, {});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.tiles, 99);
  EXPECT_TRUE(r.raster_deleted);
  // The id source passed in was empty, so the group is made without an id.
  EXPECT_EQ(f.scene.find(r.group)->find_attr("id"), nullptr);
  EXPECT_EQ(f.scene.find(img), nullptr);
  f.scene.undo();
  EXPECT_NE(f.scene.find(img), nullptr);
}

}  // namespace
}  // namespace svgscene

/*
 * Checks how a mesh gradient element is built from a specification and a box: the grid of patches,
 * the paths and colours of their stops, and the colours chosen for the grid's corners. Each stop
 * holds the colour of the corner where its side begins and the path to the next corner, going
 * clockwise from the top left. Corner colours are worked out first as a grid one larger than the
 * patches each way, then handed to the stops.
 */
#include "vector-engine/effects/mesh_building.h"

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/render/mesh_gradients.h"
#include "vector-engine/scene/svg_writer.h"

namespace svgscene {
namespace {

int count_stops(const Node& patch) { return static_cast<int>(patch.children.size()); }

TEST(MeshBuilding, one_patch_over_a_box_is_written_in_full) {
  MeshSpec spec;
  // The type is matched with its case: this spelling comes out as "bilinear", while the lower-case
  // one in the next test is kept.
  spec.type = "Bicubic";
  const Node mesh = make_mesh_gradient(spec, {0, 0, 100, 50});
  EXPECT_EQ(to_xml(mesh),
            "<meshgradient x=\"0\" y=\"0\" gradientUnits=\"userSpaceOnUse\" type=\"bilinear\"><meshrow><meshpatch>"
            "<stop path=\"L 100 0\" stop-color=\"#ff5252\"/><stop path=\"L 100 50\" stop-color=\"#ffd740\"/>"
            "<stop path=\"L 0 50\" stop-color=\"#69f0ae\"/><stop path=\"L 0 0\" stop-color=\"#40c4ff\"/>"
            "</meshpatch></meshrow></meshgradient>");
  // What is built reads back: the top-left pixel has the top-left colour.
  std::vector<std::uint8_t> rgba;
  std::int32_t w = 0, h = 0;
  // The size and the pixels are filled in by this call, so the test stops here if it fails.
  ASSERT_TRUE(rasterize_mesh_gradient(mesh, {0, 0, 100, 50}, rgba, w, h));
  EXPECT_EQ(rgba[0], 0xff);
  EXPECT_EQ(rgba[1], 0x52);
}

TEST(MeshBuilding, counts_are_clamped_and_shared_sides_are_left_out) {
  MeshSpec spec;
  // The counts are brought into range instead of being refused: 0 rows become 1 and 25 columns
  // become 20.
  spec.rows = 0;
  spec.cols = 25;
  spec.type = "bicubic";
  spec.bbox_units = true;
  Node mesh = make_mesh_gradient(spec, {1, 2, 0, 0});  // empty box: every point at its corner
  EXPECT_EQ(mesh.children.size(), 1u);
  EXPECT_EQ(mesh.children[0].children.size(), 20u);
  EXPECT_EQ(mesh.attr("type"), "bicubic");
  EXPECT_EQ(mesh.attr("gradientUnits"), "objectBoundingBox");
  EXPECT_EQ(mesh.children[0].children[7].children[0].attr("path"), "L 1 2");
  spec.rows = 2;
  spec.cols = 2;
  mesh = make_mesh_gradient(spec, {0, 0, 10, 10});
  // A side shared with the patch to the left or above is not written again. The first patch has
  // four stops, its neighbours to the right and below have three, and the last one two.
  EXPECT_EQ(count_stops(mesh.children[0].children[0]), 4);
  EXPECT_EQ(count_stops(mesh.children[0].children[1]), 3);
  EXPECT_EQ(count_stops(mesh.children[1].children[0]), 3);
  EXPECT_EQ(count_stops(mesh.children[1].children[1]), 2);
  // The last patch spans 5 to 10 both ways and writes only its right and bottom sides. The second
  // of these ends at its lower left corner, (5, 10).
  EXPECT_EQ(mesh.children[1].children[1].children[1].attr("path"), "L 5 10");
}

TEST(MeshBuilding, corner_colours_come_from_the_grid_the_base_colour_or_defaults) {
  MeshSpec spec;
  std::vector<std::vector<MeshStopColor>> grid = mesh_corner_colors(spec);
  ASSERT_EQ(grid.size(), 2u);
  EXPECT_EQ(grid[0][0].color, "#ff5252");
  EXPECT_EQ(grid[1][1].color, "#69f0ae");
  spec.rows = 2;
  grid = mesh_corner_colors(spec);
  // Two rows of patches have three rows of corners, and the middle one is interpolated: (0xff +
  // 0x40) / 2 = 159.5 gives a0, (0x52 + 0xc4) / 2 = 139 gives 8b.
  EXPECT_EQ(grid[1][0].color, "#a08ba9");  // halfway between #ff5252 and #40c4ff
  spec.rows = 1;
  spec.base_color = "#336699";
  grid = mesh_corner_colors(spec);
  // The first corner is the base colour moved 35% towards white: 51 + 0.35 * 204 is about 122, or
  // 7a. The opposite corner goes 35% towards black: 51 * 0.65 is about 33, or 21.
  EXPECT_EQ(grid[0][0].color, "#7a9cbd");
  EXPECT_EQ(grid[1][1].color, "#214263");
  // Given colours are normalised to six lower-case hex digits: the short form is doubled, and 300
  // is cut to 255.
  spec.colors = {{{"#ABC", 0.5}, {"", 1}}, {{"rgb(300,0,0)", 1}, {"", 1}}};
  spec.base_color = "";
  grid = mesh_corner_colors(spec);
  EXPECT_EQ(grid[0][0].color, "#aabbcc");
  EXPECT_DOUBLE_EQ(grid[0][0].opacity, 0.5);
  EXPECT_EQ(grid[0][1].color, "#808080");
  EXPECT_EQ(grid[1][0].color, "#ff0000");
  const Node mesh = make_mesh_gradient(spec, {0, 0, 10, 10});
  EXPECT_EQ(mesh.children[0].children[0].children[0].attr("stop-opacity"), "0.5");
  // Full opacity is the default, so it is left unwritten.
  EXPECT_EQ(mesh.children[0].children[0].children[1].find_attr("stop-opacity"), nullptr);
}

}  // namespace
}  // namespace svgscene

// Mesh gradients through the paint job of the vector facade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/paint.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Puts mesh gradients on shapes, reads them back through the same job, and checks that each
// command is a single undo step. The shapes differ in how they state a fill: as an attribute, in a
// style with stray spaces, under the lookalike name "-fill", as a reference to another paint, and
// as a group with none of its own. The seed colour test depends on those differences, while the
// mesh tests work mainly on the first rect.
const std::string kShapes = in_layer(
    "<rect id=\"r\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"40\" height=\"30\" fill=\"#ff0000\"/>"
    "<rect id=\"s\" data-wexo-nid=\"2\" x=\"50\" y=\"0\" width=\"10\" height=\"10\" "
    "style=\"stroke:#000; fill: #00ff00 ;\"/>"
    "<rect id=\"h\" data-wexo-nid=\"3\" x=\"0\" y=\"50\" width=\"10\" height=\"10\" style=\"-fill:red\"/>"
    "<rect id=\"u\" data-wexo-nid=\"4\" x=\"0\" y=\"70\" width=\"10\" height=\"10\" fill=\"url(#g1)\"/>"
    "<g id=\"g\" data-wexo-nid=\"5\"><rect width=\"1\" height=\"1\"/></g>");

std::vector<std::vector<WexoMeshCornerArgs>> grid(std::size_t rows, std::size_t cols) {
  // Blue at half opacity, so a corner taken from the grid can be told from one the job coloured
  // itself.
  return std::vector<std::vector<WexoMeshCornerArgs>>(rows, std::vector<WexoMeshCornerArgs>(cols, {"#0000ff", 0.5}));
}

TEST(VectorPaintMeshes, counts_are_held_and_a_grid_of_the_wrong_shape_is_ignored) {
  // Colours belong to corners, so a mesh of 2 by 3 patches needs a grid of 3 by 4. A grid of 3 by
  // 3 does not fit and is dropped, but the mesh is still made. Counts are held between 1 and 20: 0
  // rows become 1 and 25 become 20.
  struct Case {
    std::int64_t rows, cols;
    std::optional<std::vector<std::vector<WexoMeshCornerArgs>>> colors;
    std::int32_t rows_made, cols_made;
    const char* corner;  // the first corner's colour, null: not the given one
  } cases[] = {
      {0, 1, std::nullopt, 1, 1, nullptr},
      {25, 2, std::nullopt, 20, 2, nullptr},
      {2, 3, grid(3, 4), 2, 3, "#0000ff"},
      {2, 3, grid(3, 3), 2, 3, nullptr},
  };
  for (const Case& c : cases) {
    ModelFixture f(kShapes);
    const std::string before = *f.model.serializeMaster();
    ASSERT_TRUE(f.model.paint().applyMesh({"1"}, "fill", c.rows, c.cols, c.colors)) << c.rows;
    EXPECT_EQ(f.model.undoStackLabels().size(), 1u);
    const auto mesh = f.model.paint().mesh({"1"}, "fill");
    ASSERT_TRUE(mesh.has_value());
    EXPECT_EQ(mesh->rows, c.rows_made);
    EXPECT_EQ(mesh->cols, c.cols_made);
    EXPECT_EQ(mesh->units, "userSpaceOnUse");
    ASSERT_FALSE(mesh->colors.empty());
    if (c.corner) {
      EXPECT_EQ(mesh->colors[0][0].color, c.corner);
    } else {
      EXPECT_NE(mesh->colors[0][0].color, "#0000ff");
    }
    ASSERT_TRUE(f.model.undo());
    // Undo must take back everything the mesh brought into the document, not just the changed
    // fill.
    EXPECT_EQ(*f.model.serializeMaster(), before);
  }
}

TEST(VectorPaintMeshes, a_corner_without_colour_is_grey_and_corners_recolour_in_one_step) {
  ModelFixture f(kShapes);
  std::vector<std::vector<WexoMeshCornerArgs>> colors = grid(2, 2);
  // An empty corner gets the job's own defaults, grey and full opacity, and does not borrow the
  // 0.5 of its neighbours.
  colors[0][0] = {};
  ASSERT_TRUE(f.model.paint().applyMesh({"1"}, "fill", 1, 1, colors));
  auto mesh = f.model.paint().mesh({"1"}, "fill");
  ASSERT_TRUE(mesh.has_value());
  EXPECT_EQ(mesh->colors[0][0].color, "#808080");
  EXPECT_EQ(mesh->colors[0][0].opacity, 1);
  // Corner indices start at 0, so (1, 1) is the last corner of a single patch.
  ASSERT_TRUE(f.model.paint().setMeshCorner({"1"}, "fill", 1, 1, "#123456"));
  EXPECT_EQ(f.model.undoStackLabels().size(), 2u);
  mesh = f.model.paint().mesh({"1"}, "fill");
  EXPECT_EQ(mesh->colors[1][1].color, "#123456");
  // Unlike the row and column counts, a corner index out of range is refused, not clamped.
  EXPECT_FALSE(f.model.paint().setMeshCorner({"1"}, "fill", 7, 7, "#123456"));
  EXPECT_FALSE(f.model.paint().mesh({"2"}, "fill").has_value());
}

TEST(VectorPaintMeshes, seed_fill) {
  ModelFixture f(kShapes);
  // The first nid that names a node decides. The missing "99" is passed over and "1" gives red,
  // but the group "5" is found and gives an empty string even though "1" follows. Without a real
  // fill property the seed is black, and a url paint has no single colour to offer.
  struct Case {
    std::vector<std::string> nids;
    const char* colour;
  } cases[] = {{{"1"}, "#ff0000"}, {{"2"}, "#00ff00"}, {{"3"}, "#000000"},
               {{"4"}, ""},        {{"5", "1"}, ""},   {{"99", "1"}, "#ff0000"}};
  for (const Case& c : cases) EXPECT_EQ(f.model.paint().meshSeedFill(c.nids), c.colour) << c.nids.front();
}

}  // namespace

}  // namespace skiabridge

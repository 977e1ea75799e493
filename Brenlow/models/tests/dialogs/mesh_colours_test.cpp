// The mesh seed reads any fill colour text as "#RRGGBB", and the colour grid
// lightens the points towards white by the appearance and highlight.

#include <gtest/gtest.h>

#include <string>

#include "Brenlow/models/dialogs/mesh_colours.h"

namespace brenlow {
namespace {

using A = WexoCreateGradientMeshDialog::Appearance;

TEST(MeshSeedHex, reads_hex_rgb_and_names_after_trimming) {
  const std::pair<const char*, const char*> cases[] = {
      {"  Red\t", "#FF0000"},          {"#f80", "#FF8800"},           {"rgb(255, 128, 0)", "#FF8000"},
      {"RGBA(0,0,255,0.5)", "#0000FF"}, {" #336699 ", "#336699"},     {"rebeccapurple", "#663399"},
      {"Grey", "#808080"},             {"lightgoldenrodyellow", "#FAFAD2"},
      {"notacolour", "#000000"},       {" \t ", "#000000"},           {"", "#000000"},
      {"transparent", "#000000"},      {"red\n", "#000000"},          {"url(#g)", "#000000"},
  };
  for (const auto& [text, hex] : cases) EXPECT_EQ(meshSeedHex(text), hex) << "'" << text << "'";
}

// The colour of point (row, column) of a grid.
std::string at(const nlohmann::json& grid, std::size_t row, std::size_t column) {
  return grid.at(row).at(column).at("color").get<std::string>();
}

TEST(MeshColorGrid, lightens_towards_the_centre_or_the_edge) {
  const nlohmann::json centre = meshColorGrid("#336699", 4, 4, A::toCenter, 1.0);
  ASSERT_EQ(centre.size(), 5u);
  for (const auto& row : centre) {
    ASSERT_EQ(row.size(), 5u);
    for (const auto& point : row) {
      EXPECT_EQ(point.size(), 2u);
      EXPECT_EQ(point.at("opacity"), 1.0);
    }
  }
  EXPECT_EQ(at(centre, 2, 2), "#FFFFFF");
  for (auto [r, c] : {std::pair{0, 0}, {0, 4}, {4, 0}, {4, 4}, {0, 2}, {2, 0}}) EXPECT_EQ(at(centre, r, c), "#336699");
  // Half way to the centre on both axes: a quarter of the way to white,
  // 0x33 + (255 − 51) / 4 = 102 = 0x66, rounding halves away from zero.
  EXPECT_EQ(at(centre, 1, 1), "#668CB3");

  const nlohmann::json edge = meshColorGrid("#336699", 4, 4, A::toEdge, 0.5);
  EXPECT_EQ(at(edge, 2, 2), "#336699");
  EXPECT_EQ(at(edge, 0, 0), "#99B3CC");

  // 1 × 1: every weight is 0.
  const nlohmann::json small_centre = meshColorGrid("#000000", 1, 1, A::toCenter, 1.0);
  const nlohmann::json small_edge = meshColorGrid("#000000", 1, 1, A::toEdge, 0.4);
  ASSERT_EQ(small_centre.size(), 2u);
  for (std::size_t r = 0; r < 2; ++r)
    for (std::size_t c = 0; c < 2; ++c) {
      EXPECT_EQ(at(small_centre, r, c), "#000000");
      EXPECT_EQ(at(small_edge, r, c), "#666666");
    }
}

TEST(MeshColorGrid, flat_zero_highlight_and_low_counts_keep_the_seed) {
  struct Case {
    std::int64_t rows, cols;
    A appearance;
    double highlight;
    std::size_t grid_rows, grid_cols;
  };
  const Case cases[] = {
      {3, 5, A::flat, 1.0, 4, 6}, {4, 4, A::toCenter, 0, 5, 5}, {0, -2, A::toEdge, 0, 2, 2}, {-7, 2, A::flat, 0.7, 2, 3},
  };
  for (const Case& c : cases) {
    const nlohmann::json grid = meshColorGrid("#12AB34", c.rows, c.cols, c.appearance, c.highlight);
    ASSERT_EQ(grid.size(), c.grid_rows);
    for (const auto& row : grid) {
      ASSERT_EQ(row.size(), c.grid_cols);
      for (const auto& point : row) EXPECT_EQ(point.at("color"), "#12AB34");
    }
  }
  // A highlight that is no number shades nothing.
  EXPECT_EQ(at(meshColorGrid("#12AB34", 2, 2, A::toCenter, std::nan("")), 1, 1), "#12AB34");
}

}  // namespace
}  // namespace brenlow

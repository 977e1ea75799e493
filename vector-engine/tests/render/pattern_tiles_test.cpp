/*
 * Checks how a tile specification becomes pattern items with a tile size, and how set_pattern then
 * puts such a tile into a scene. The generator is compared with literal markup, so number
 * formatting and attribute order matter as well as geometry. Later tests cover image tiles, which
 * carry a reference and their own size, and the sharing and undo of tiles applied to elements.
 */
#include "vector-engine/effects/pattern_tiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// Serializes tag and attributes alone; an item's text would not show up here.
std::string items_markup(const TileMarkup& tile) {
  std::string out;
  for (const PatternItem& item : tile.items) out += to_xml(make_element(item.tag, item.attributes));
  return out;
}

TEST(PatternTileMarkup, draws_each_built_in_tile) {
  struct Case {
    TileSpec spec;
    const char* markup;
    // Expected width and height of the tile, which is square for these kinds.
    double edge;
  };
  // Sizes below 1 and NaN become 1, an empty colour becomes black, and kind 99 draws the dots of
  // kind 0. Line widths are a sixth of the size but at least 1: 12 gives 2, 7 gives 1.1667 and 3
  // gives 1 instead of 0.5. The diagonals also cross the remaining corners, so the stroke cut off
  // at a tile's edge is continued by its neighbours.
  const Case cases[] = {
      {{0, 12, "", "none"}, R"~(<circle cx="6" cy="6" r="3" fill="#000000"/>)~", 12},
      {{0, 0.5, "#f00"}, R"~(<circle cx="0.5" cy="0.5" r="0.25" fill="#f00"/>)~", 1},
      {{99, std::numeric_limits<double>::quiet_NaN(), ""}, R"~(<circle cx="0.5" cy="0.5" r="0.25" fill="#000000"/>)~", 1},
      {{1, 7, "#00f"}, R"~(<rect x="0" y="0" width="3.5" height="7" fill="#00f"/>)~", 7},
      {{2, 12, "#00f", "#fff"},
       R"~(<rect x="0" y="0" width="12" height="12" fill="#fff"/><rect x="0" y="0" width="12" height="6" fill="#00f"/>)~", 12},
      {{3, 7, ""}, R"~(<path d="M0 7 L7 0 M-1.75 1.75 L1.75 -1.75 M5.25 8.75 L8.75 5.25" fill="none" stroke="#000000" stroke-width="1.1667"/>)~", 7},
      {{4, 12, ""}, R"~(<path d="M0 1 H12 M1 0 V12" fill="none" stroke="#000000" stroke-width="2"/>)~", 12},
      {{4, 3, ""}, R"~(<path d="M0 0.5 H3 M0.5 0 V3" fill="none" stroke="#000000" stroke-width="1"/>)~", 3},
      {{5, 12, ""},
       R"~(<path d="M0 12 L12 0 M-3 3 L3 -3 M9 15 L15 9 M0 0 L12 12 M9 -3 L15 3 M-3 9 L3 15" fill="none" stroke="#000000" stroke-width="2"/>)~", 12},
      {{6, 10, "red", "white"},
       R"~(<rect x="0" y="0" width="10" height="10" fill="white"/><rect x="0" y="0" width="5" height="5" fill="red"/>)~"
       R"~(<rect x="5" y="5" width="5" height="5" fill="red"/>)~", 10},
  };
  for (const Case& c : cases) {
    const TileMarkup tile = pattern_tile_markup(c.spec);
    ASSERT_TRUE(tile.ok);
    EXPECT_EQ(items_markup(tile), c.markup) << c.spec.kind;
    EXPECT_EQ(tile.tile_width, c.edge);
    EXPECT_EQ(tile.tile_height, c.edge);
  }
}

TEST(PatternTileMarkup, an_image_tile_needs_its_reference_and_size) {
  // The general size of 12 has no effect here: the tile takes the image's 20.5 by 10.
  TileSpec image{7, 12, "", "", "data:image/png;base64,AAAA", 20.5, 10};
  TileMarkup tile = pattern_tile_markup(image);
  ASSERT_TRUE(tile.ok);
  // The reference is written under both the xlink and the plain name.
  EXPECT_EQ(items_markup(tile), R"~(<image x="0" y="0" width="20.5" height="10" xlink:href="data:image/png;base64,AAAA" href="data:image/png;base64,AAAA"/>)~");
  image.image_height = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(pattern_tile_markup(image).error, "image tile needs width/height > 0");
  // The height is still NaN at this point, so the answer shows that the missing reference is
  // reported first.
  image.href.clear();
  EXPECT_EQ(pattern_tile_markup(image).error, "image tile needs href");
  Fixture f(R"~(<rect id="a"/>)~");
  // set_pattern replaces the generator's specific message with a general one and records no step.
  EXPECT_EQ(set_pattern(f.scene, {f.id("a")}, PaintTarget::fill, image, "", "p1", {}, 0, 0).error, "malformed tile spec");
  EXPECT_TRUE(f.scene.history.empty());
}

TEST(SetPattern, shares_one_tile_between_elements_and_declares_xlink_for_images) {
  Fixture f(R"~(<rect id="a"/><rect id="b"/>)~");
  const TileSpec stripes{1, 8, "#123456"};
  const PatternFillResult first = set_pattern(f.scene, {f.id("a")}, PaintTarget::fill, stripes, "", "p1", {}, 0, 0);
  const PatternFillResult second = set_pattern(f.scene, {f.id("b")}, PaintTarget::fill, stripes, "", "p2", {}, 0, 0);
  ASSERT_TRUE(first.ok && second.ok);
  EXPECT_TRUE(second.reused);
  EXPECT_EQ(f.attr("b", "fill"), "url(#p1)");
  // The id comes last because it is added to a pattern element that was already built, and half of
  // the 8 unit tile is striped.
  EXPECT_EQ(to_xml(*f.scene.find(first.pattern)),
            R"~(<pattern patternUnits="userSpaceOnUse" width="8" height="8" id="p1"><rect x="0" y="0" width="4" height="8" fill="#123456"/></pattern>)~");

  const std::string before = f.scene.to_xml();
  const TileSpec image{7, 12, "", "", "data:image/png;base64,AAAA", 4, 4};
  ASSERT_TRUE(set_pattern(f.scene, {f.id("a")}, PaintTarget::stroke, image, "", "p3", {}, 0, 0).ok);
  // rfind with position 0 tests for a prefix: the root element itself must carry the declaration.
  EXPECT_EQ(f.scene.to_xml().rfind(R"~(<svg xmlns:xlink="http://www.w3.org/1999/xlink">)~", 0), 0u);
  f.scene.undo();
  // The namespace declaration was added within the same step, so undo has to remove it together
  // with the pattern.
  EXPECT_EQ(f.scene.to_xml(), before);
}

}  // namespace
}  // namespace svgscene

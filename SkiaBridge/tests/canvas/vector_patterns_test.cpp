// The patterns job of the vector facade: built-in, image and cell pattern
// fills, the markup of built-in tiles, and pattern definitions worked out on
// a copy of the document.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/patterns.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/svg_writer.h"

namespace skiabridge {

namespace {

using json = nlohmann::json;
using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Puts pattern paints on simple rects and reads the tile back by following the element's paint url
// to its pattern definition. Built-in, image and cell tiles go through the model, where a refused
// call leaves no undo step. The markup of a built-in tile is also asked for without a model, and a
// pattern definition is returned as JSON while the document stays as it was. The first rect
// carries both a fill and a stroke swatch link, so that a change to one can be told from a change
// to the other.
const std::string kShapes = in_layer(
    "<rect id=\"a\" data-wexo-nid=\"1\" width=\"10\" height=\"10\" se:fill-swatch=\"s1\" se:stroke-swatch=\"s2\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" width=\"10\" height=\"10\"/>");

// The tile's items as markup, from the pattern the element's paint names.
std::string tile_of(ModelFixture& f, const char* element, const char* property) {
  const std::string paint = f.attr(element, property);
  const svgscene::Node* pattern = svgscene::find_pattern_by_id(f.scene().root, svgscene::paint_url_id(paint));
  // A paint that names no pattern gives a text no tile can equal, so the comparison fails with a
  // readable message instead of a null access.
  if (pattern == nullptr) return "<none>";
  std::string out;
  for (const svgscene::Node& child : pattern->children) out += svgscene::to_xml(child);
  return out + " " + pattern->attr("width");
}

TEST(VectorPatterns, tile_names_sizes_and_targets_make_their_tiles) {
  struct Case {
    std::optional<std::string_view> target, tile;
    double size;
    const char* property;
    const char* tile_markup;
  };
  // A missing color becomes #000000, a missing tile name gives dots, and size 0 becomes 12. Dots
  // have their center at half the size and a radius of a quarter, so size 6 gives 3 and 1.5.
  // Stripes fill the upper half of the tile, and the checker draws two squares of half its size.
  // "Stroke" with a capital paints the fill.
  const Case cases[] = {
      {"fill", std::nullopt, 6, "fill", R"~(<circle cx="3" cy="3" r="1.5" fill="#000000"/> 6)~"},
      {"fill", "Dots", 6, "fill", R"~(<circle cx="3" cy="3" r="1.5" fill="#000000"/> 6)~"},
      {"fill", "stripes-h", 0, "fill", R"~(<rect x="0" y="0" width="12" height="6" fill="#000000"/> 12)~"},
      {"stroke", "checker", 4, "stroke",
       R"~(<rect x="0" y="0" width="2" height="2" fill="#000000"/><rect x="2" y="2" width="2" height="2" fill="#000000"/> 4)~"},
      {"Stroke", "grid", 12, "fill", R"~(<path d="M0 1 H12 M1 0 V12" fill="none" stroke="#000000" stroke-width="2"/> 12)~"},
  };
  for (const Case& c : cases) {
    ModelFixture f(kShapes);
    const std::string before = *f.model.serializeMaster();
    ASSERT_TRUE(f.model.patterns().setPattern({"1"}, c.target, c.tile, std::nullopt, std::nullopt, c.size,
                                              std::nullopt, 0, 0));
    EXPECT_EQ(tile_of(f, "a", c.property), c.tile_markup);
    EXPECT_EQ(f.model.undoStackLabels().size(), 1u);
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(*f.model.serializeMaster(), before);
  }
  ModelFixture f(kShapes);
  // A missing target is refused, although a misspelled one falls back to the fill. An image tile
  // without an href is refused too.
  EXPECT_FALSE(f.model.patterns().setPattern({"1"}, std::nullopt, "dots", "#f00", "", 6, "", 0, 0));
  EXPECT_FALSE(f.model.patterns().setPattern({"99"}, "fill", "dots", "#f00", "", 6, "", 0, 0));
  EXPECT_FALSE(f.model.patterns().setPattern({"1"}, "fill", "image", "", "", 6, "", 10, 10));
  EXPECT_TRUE(f.model.undoStackLabels().empty());
}

// A swatch link ties a paint to its swatch, so the link has to go once the fill is a pattern. The
// stroke was not touched and keeps its own.
TEST(VectorPatterns, a_fill_unlinks_only_the_fill_swatch) {
  ModelFixture f(kShapes);
  ASSERT_TRUE(f.model.patterns().setPattern({"1"}, "fill", "dots", "#f00", "#fff", 6, std::nullopt, 0, 0));
  EXPECT_FALSE(f.has("a", "fill-swatch"));
  EXPECT_EQ(f.attr("a", "stroke-swatch"), "s2");
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Fill Color"});
}

TEST(VectorPatterns, image_tiles_name_only_data_or_a_file_the_user_chose) {
  const std::string data = "data:image/png;base64,iVBORw0KGgo=";
  struct Case {
    std::string href;
    bool chosen;
    bool applied;
  };
  const Case cases[] = {
      {data, false, true},
      {"/home/someone/.ssh/id_rsa", false, false},
      {"../secret.png", false, false},
      {"/pictures/tile.png", true, true},
      {"file:///pictures/tile.png", true, true},
  };
  for (const Case& c : cases) {
    ModelFixture f(kShapes);
    // The choice has to be made before the fill is set. It admits that one file, named either by
    // plain path or as a file URL; a data URL needs no choice.
    if (c.chosen) f.model.patterns().chooseImageFile("/pictures/tile.png");
    EXPECT_EQ(f.model.patterns().setPattern({"1"}, "fill", "image", "", "", 0, c.href, 20, 10), c.applied) << c.href;
    if (c.applied) {
      // The image's own 20 by 10 sets the tile, as the size passed is 0. The address is written as
      // given under both xlink:href and href.
      EXPECT_EQ(tile_of(f, "a", "fill"), "<image x=\"0\" y=\"0\" width=\"20\" height=\"10\" xlink:href=\"" + c.href +
                                             "\" href=\"" + c.href + "\"/> 20");
    }
  }
}

TEST(VectorPatterns, cell_children_are_checked_as_a_whole) {
  // A child is a tag followed by pairs of attribute name and value, with the values as strings. In
  // the rows below a good child stands beside a bad one, to show that a single bad child refuses
  // the whole list: no attributes, a name without a value, an id, a link, a text tag or a numeric
  // value.
  const json good = json::array({"rect", "width", "10", "height", "10"});
  struct Case {
    json children;
    double w, h;
    bool applied;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {json::array({good}), 10, 10, true},
      {json::array({good, json::array({"rect"})}), 10, 10, false},
      {json::array({good, json::array({"rect", "width"})}), 10, 10, false},
      {json::array({good, json::array({"rect", "id", "a"})}), 10, 10, false},
      {json::array({good, json::array({"rect", "xlink:href", "x"})}), 10, 10, false},
      {json::array({good, json::array({"text", "x", "1"})}), 10, 10, false},
      {json::array({good, json::array({"rect", "width", 10})}), 10, 10, false},
      {json::array(), 10, 10, false},
      {json::array({good}), 0, 10, false},
      {json::array({good}), 10, -1, false},
      {json::array({good}), inf, 10, false},
  };
  for (const Case& c : cases) {
    ModelFixture f(kShapes);
    EXPECT_EQ(f.model.patterns().setPatternChildren(c.children, {"1"}, "fill", c.w, c.h, "rotate(45)"), c.applied)
        << c.children.dump();
    EXPECT_EQ(f.model.undoStackLabels().size(), c.applied ? 1u : 0u);
    if (c.applied) EXPECT_EQ(tile_of(f, "a", "fill"), R"~(<rect width="10" height="10"/> 10)~");
  }
}

// Markup is built from the arguments alone. The background rect comes first so that the tile's
// shapes paint over it, and a quote in the color is escaped, as it would otherwise end the fill
// attribute.
TEST(VectorPatterns, tile_markup_serves_the_built_in_tiles_only) {
  EXPECT_EQ(VectorPatterns::patternTileMarkup("checker", "red", "white", 10),
            R"~(<rect x="0" y="0" width="10" height="10" fill="white"/><rect x="0" y="0" width="5" height="5" fill="red"/>)~"
            R"~(<rect x="5" y="5" width="5" height="5" fill="red"/>)~");
  EXPECT_EQ(VectorPatterns::patternTileMarkup(std::nullopt, "", std::nullopt, 4),
            R"~(<circle cx="2" cy="2" r="1" fill="#000000"/>)~");
  EXPECT_EQ(VectorPatterns::patternTileMarkup("", "a\"b", std::nullopt, 4),
            R"~(<circle cx="2" cy="2" r="1" fill="a&quot;b"/>)~");
  // This call is stricter than setPattern, which draws dots for "Dots" and takes size 0 as 12.
  for (const auto& [tile, size] : std::vector<std::pair<std::string, double>>{
           {"Dots", 4}, {"image", 4}, {"dots", 0}, {"dots", std::numeric_limits<double>::quiet_NaN()}}) {
    EXPECT_EQ(VectorPatterns::patternTileMarkup(tile, "#000", "", size), std::nullopt) << tile << " " << size;
  }
}

TEST(VectorPatterns, a_definition_expands_instances_on_a_copy) {
  // Five levels of instances: four rounds leave the innermost a "use".
  std::string defs = "<defs><symbol id=\"s0\"><rect width=\"4\" height=\"4\" fill=\"url(#g)\"/></symbol>";
  // Each symbol holds only an instance of the one below. From u4, the four rounds replace the
  // instances of s4, s3, s2 and s1, which leaves a use of s0. From u1, two rounds reach the rect.
  for (int level = 1; level < 5; ++level) {
    defs += "<symbol id=\"s" + std::to_string(level) + "\"><use href=\"#s" + std::to_string(level - 1) + "\"/></symbol>";
  }
  defs += "<linearGradient id=\"g\"><stop offset=\"0\"/></linearGradient></defs>";
  ModelFixture f(defs + in_layer("<use id=\"u1\" data-wexo-nid=\"1\" href=\"#s1\"/>"
                                 "<use id=\"u4\" data-wexo-nid=\"2\" href=\"#s4\"/>"));
  const std::string before = *f.model.serializeMaster();
  const std::optional<std::string> shallow = f.model.patterns().definePatternJSON({"1"});
  ASSERT_TRUE(shallow);
  const json one = json::parse(*shallow);
  EXPECT_EQ(one["markup"].get<std::string>().find("<use"), std::string::npos) << one["markup"];
  EXPECT_NE(one["markup"].get<std::string>().find("<rect"), std::string::npos);
  // The rect inside s0 is filled from the gradient, so the definition must carry the gradient
  // along for its markup to paint the same elsewhere.
  EXPECT_NE(one["defs"].get<std::string>().find("linearGradient"), std::string::npos);
  const json deep = json::parse(*f.model.patterns().definePatternJSON({"2"}));
  EXPECT_NE(deep["markup"].get<std::string>().find("href=\"#s0\""), std::string::npos) << deep["markup"];
  EXPECT_EQ(*f.model.serializeMaster(), before);
  EXPECT_TRUE(f.model.undoStackLabels().empty());
  EXPECT_EQ(f.model.patterns().definePatternJSON({"99"}), std::nullopt) << "nothing selected either";
}

}  // namespace

}  // namespace skiabridge

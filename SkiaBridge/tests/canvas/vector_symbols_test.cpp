// The symbols job of the vector facade: document symbols deleted,
// duplicated, renamed and unlinked, and library shapes placed as paths or as
// new symbols, scaled into the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/symbols.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// The document holds one real symbol, a plain group that sits in the same defs without being a
// symbol, and one use of the symbol with nid 1. These cover the accepted target, the refused
// target and the reference that has to follow.
const std::string kSymbolDoc =
    "<defs><symbol id=\"star\" viewBox=\"0 0 10 10\"><title>Star</title><path d=\"M0 0L10 0L5 10Z\"/></symbol>"
    "<g id=\"notsym\"/></defs>" +
    in_layer("<use id=\"u\" data-wexo-nid=\"1\" href=\"#star\" x=\"5\" y=\"5\"/>");

// Each block builds its own fixture, so its history starts empty and the step labels can be
// compared exactly.
TEST(VectorSymbols, document_symbols_are_deleted_duplicated_renamed_and_unlinked_in_one_step_each) {
  {
    ModelFixture f(kSymbolDoc);
    const std::string before = *f.model.serializeMaster();
    // An id that exists but belongs to a plain group is refused just like an empty id. Neither
    // attempt adds a step, because the history checked below holds the single deletion.
    EXPECT_FALSE(f.model.symbols().symbolDelete("notsym"));
    EXPECT_FALSE(f.model.symbols().symbolDelete(""));
    ASSERT_TRUE(f.model.symbols().symbolDelete("star"));
    EXPECT_EQ(f.node("star"), nullptr);
    // Deleting the symbol takes its use with it, so no dangling reference is left, and a single
    // undo has to bring both back.
    EXPECT_EQ(f.node("u"), nullptr);
    EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Delete Symbol"});
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(*f.model.serializeMaster(), before);
  }
  {
    ModelFixture f(kSymbolDoc);
    // An empty second argument is accepted here, so the id of the copy is read from the result and
    // not assumed.
    const std::optional<std::string> copy = f.model.symbols().symbolDuplicate("star", "");
    ASSERT_TRUE(copy);
    ASSERT_NE(f.node(copy->c_str()), nullptr);
    EXPECT_EQ(f.model.undoLabel(), "Duplicate Symbol");
    EXPECT_FALSE(f.model.symbols().symbolDuplicate("nothing", "x"));
  }
  {
    ModelFixture f(kSymbolDoc);
    // The title in the document is already "Star", so this rename would change nothing and must
    // not leave an empty step behind.
    EXPECT_FALSE(f.model.symbols().symbolRename("star", "Star")) << "unchanged";
    EXPECT_FALSE(f.model.symbols().symbolRename("star", ""));
    EXPECT_TRUE(f.model.undoStackLabels().empty());
    ASSERT_TRUE(f.model.symbols().symbolRename("star", "Sun"));
    EXPECT_EQ(f.model.undoLabel(), "Symbol Options");
  }
  {
    ModelFixture f(kSymbolDoc);
    // The call takes the nids of uses and answers with the nids of the groups put in their place:
    // one use in, one group out.
    const std::vector<std::string> groups = f.model.symbols().breakLinkToSymbol({"1"});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(svgscene::local_name(f.by_nid(groups[0])->tag), "g");
    EXPECT_EQ(f.model.undoLabel(), "Break Link to Symbol");
    EXPECT_TRUE(f.model.symbols().breakLinkToSymbol({"99"}).empty());
  }
}

// The first row gives the rule. The box is 10 by 20, so size 100 scales by 100 / 20 = 5 to 50 by
// 100, and centring on 600 by 400 gives x from 275 to 325 and y from 150 to 250. Size 0 falls back
// to a larger side of 150, and page width 0 centres at x 200, as a page 400 wide would.
TEST(VectorSymbols, placement_scales_the_larger_side_and_centres_on_the_page) {
  struct Case {
    svgscene::Rect box;
    double size, page_w, page_h;
    svgscene::Rect placed;
  } cases[] = {
      {{0, 0, 10, 20}, 100, 600, 400, {275, 150, 325, 250}},
      {{0, 0, 10, 20}, 0, 600, 400, {262.5, 125, 337.5, 275}},
      {{0, 0, 10, 20}, 100, 0, 400, {175, 150, 225, 250}},
      {{0, 5, 30, 5}, 30, 100, 100, {35, 50, 65, 50}},  // a flat line counts as height 1
  };
  for (const Case& c : cases) {
    const svgscene::Mat3 m = wexo_place_transform(c.box, c.size, c.page_w, c.page_h);
    // Two opposite corners are enough to pin down both the scale and the offset of a transform
    // that does not rotate or skew.
    const svgscene::Point p0 = m.apply({c.box.x0, c.box.y0});
    const svgscene::Point p1 = m.apply({c.box.x1, c.box.y1});
    EXPECT_NEAR(p0.x, c.placed.x0, 1e-9);
    EXPECT_NEAR(p0.y, c.placed.y0, 1e-9);
    EXPECT_NEAR(p1.x, c.placed.x1, 1e-9);
    EXPECT_NEAR(p1.y, c.placed.y1, 1e-9);
  }
}

TEST(VectorSymbols, a_library_shape_is_placed_as_a_path_on_top_of_the_layer) {
  ModelFixture f(in_layer("<rect id=\"r\" width=\"5\" height=\"5\"/>"));
  // Empty data and data that does not parse are refused without a step, which the single label at
  // the end of the test confirms.
  EXPECT_FALSE(f.model.symbols().placeShapePath("", 100, 600, 400, std::nullopt));
  EXPECT_FALSE(f.model.symbols().placeShapePath("not path data", 100, 600, 400, std::nullopt));
  const std::optional<std::string> nid = f.model.symbols().placeShapePath("M0 0L10 0L10 20Z", 100, 600, 400, std::nullopt);
  ASSERT_TRUE(nid);
  const svgscene::Node* path = f.by_nid(*nid);
  ASSERT_NE(path, nullptr);
  // Later siblings paint over earlier ones in SVG, so the last child of the layer is the topmost.
  EXPECT_EQ(&f.node("L1")->children.back(), path);
  // The bounds come from the path data alone, so the scaling has to be written into the
  // coordinates and not left in a transform. The figures are those of the first placement row: 300
  // - 25 = 275 and 200 + 50 = 250.
  const svgscene::Rect box = svgscene::path_bounds(svgscene::parse_path_data(path->attr("d")));
  EXPECT_NEAR(box.x0, 275, 1e-9);
  EXPECT_NEAR(box.y1, 250, 1e-9);
  EXPECT_EQ(path->attr("stroke-linejoin"), "round");
  EXPECT_EQ(path->attr("style"), "pointer-events:inherit");
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Place Symbol"});
}

TEST(VectorSymbols, a_library_symbol_gets_a_fresh_escaped_id_and_a_defs_when_missing) {
  // The rectangle already owns the id that the symbol will ask for, and the layer markup brings no
  // defs of its own.
  ModelFixture f(in_layer("<rect id=\"taken\" width=\"5\" height=\"5\"/>"));
  const std::string before = *f.model.serializeMaster();
  const std::vector<std::string> first =
      f.model.symbols().placeLibrarySymbol("M0 0L10 0L10 20Z", "taken", "A & <B> \"C\"", 100, 600, 400, std::nullopt);
  ASSERT_EQ(first.size(), 1u);
  const svgscene::Node* use = f.by_nid(first[0]);
  ASSERT_NE(use, nullptr);
  // The new id is not known beforehand, so the test follows the href of the use, drops its leading
  // "#" and looks the symbol up by what remains.
  const std::string ref = use->attr("href");
  ASSERT_EQ(ref.substr(0, 1), "#");
  EXPECT_NE(ref, "#taken");
  const svgscene::Node* symbol = f.node(ref.substr(1).c_str());
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(svgscene::local_name(symbol->tag), "symbol");
  EXPECT_EQ(svgscene::local_name(f.scene().svg_root()->children.front().tag), "defs");
  EXPECT_EQ(f.model.undoLabel(), "Place Symbol");

  // A free id is kept as asked, even with an ampersand in it, and the scene shows the plain
  // character and not an escaped form.
  const std::vector<std::string> second =
      f.model.symbols().placeLibrarySymbol("M0 0L5 5", "mine&yours", "", 50, 600, 400, std::nullopt);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(f.by_nid(second[0])->attr("href"), "#mine&yours");
  const svgscene::Node& defs = f.scene().svg_root()->children.front();
  EXPECT_EQ(defs.children.size(), 2u) << "the second symbol joins the first defs";
  // Two placements are two steps. After both undos the defs made for the first symbol must be gone
  // as well, or the text would differ.
  ASSERT_TRUE(f.model.undo());
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
}

}  // namespace

}  // namespace skiabridge

// Transform previews and commits, Move and Transform Each through the vector facade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/master/master_measures.h"
#include "SkiaBridge/tests/skia_model_support.h"
#include "vector-engine/render/style_values.h"
#include "vector-engine/scene/number_text.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Checks the matrices and geometry that transforms leave behind. A commit takes its pivot from the
// selection box or from the caller, builds one matrix, and either rewrites an element's geometry
// or puts the matrix in its transform; Transform Each uses each element's own centre instead.
// Expected matrices are compared as text, so rounding remainders of sine and cosine are part of
// them. The shapes here range from plain rects, which can be resized through their attributes, to
// turned, translated, grouped and clipped ones.
const char* kShapes =
    "<rect id=\"tall\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"10\" height=\"20\"/>"
    "<rect id=\"sq\" data-wexo-nid=\"2\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
    "<rect id=\"turned\" data-wexo-nid=\"3\" transform=\"rotate(30)\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
    "<rect id=\"moved\" data-wexo-nid=\"4\" transform=\"translate(5,5)\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
    "<g id=\"grp\" data-wexo-nid=\"5\"><rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
    "<rect transform=\"rotate(10)\" x=\"20\" y=\"0\" width=\"10\" height=\"10\"/></g>"
    "<defs><clipPath id=\"c\"><rect width=\"5\" height=\"5\"/></clipPath></defs>"
    "<rect id=\"clipped\" data-wexo-nid=\"6\" clip-path=\"url(#c)\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>";

// The nids start at 11, so this body can be joined to the shapes above without a clash.
const char* kAreaPair =
    "<rect id=\"f\" data-wexo-nid=\"11\" data-wexo-area-text=\"#t\" x=\"10\" y=\"10\" width=\"100\" height=\"50\"/>"
    "<text id=\"t\" data-wexo-nid=\"12\" data-wexo-area-shape=\"#f\" data-wexo-area=\"100,50\" x=\"10\" "
    "y=\"10\">words</text>";

// A horizontal reflection about a height p maps y to 2p - y, so the last matrix entry is twice the
// pivot's height. On a box 20 high the top gives 0, the centre 20 and the bottom 40.
TEST(SkiaModelTransform, the_anchor_picks_the_pivot_on_the_selection_box) {
  struct Case {
    // From 0 to 8 this picks a point of the box, with 4 as the centre. Other values fall back to
    // the centre, except that -1 uses the caller's pivot if there is one.
    std::int64_t anchor;
    bool has_pivot;
    const char* matrix;
  } cases[] = {
      {4, false, "matrix(1,0,0,-1,0,20)"},  {9, false, "matrix(1,0,0,-1,0,20)"},  {100, false, "matrix(1,0,0,-1,0,20)"},
      {-1, false, "matrix(1,0,0,-1,0,20)"}, {-1, true, "matrix(1,0,0,-1,0,100)"}, {0, true, "matrix(1,0,0,-1,0,0)"},
      {8, false, "matrix(1,0,0,-1,0,40)"},
  };
  for (const Case& c : cases) {
    ModelFixture f(in_layer(kShapes));
    // The caller's pivot is at height 50, which gives 100 for anchor -1. With anchor 0 the pivot
    // is also passed, but the anchor wins and the result is 0.
    const std::vector<std::string> out = f.model.masterTransformCommit(
        {"1"}, "reflect", 100, 100, 0, "horizontal", c.anchor, 0, 50, c.has_pivot, false, std::nullopt);
    EXPECT_EQ(out, std::vector<std::string>{"1"}) << c.anchor;
    EXPECT_EQ(f.attr("tall", "transform"), c.matrix) << c.anchor << " " << c.has_pivot;
    EXPECT_EQ(f.model.undoLabel(), "Transform");
  }
}

// The rect is 10 by 20, so the pivot is (5,10). A turn by 90 maps x to y - 5 and y to 15 - x,
// which is counterclockwise on screen, where y points down.
TEST(SkiaModelTransform, kinds_and_axes_build_their_matrices) {
  struct Case {
    const char* kind;
    // An absent or empty axis acts as vertical for a reflection, but not for a shear, which then
    // slants along x.
    std::optional<std::string_view> axis;
    double angle;
    const char* matrix;
  } cases[] = {
      {"reflect", "vertical", 0, "matrix(-1,0,0,1,10,0)"},
      {"reflect", "", 0, "matrix(-1,0,0,1,10,0)"},
      {"reflect", std::nullopt, 0, "matrix(-1,0,0,1,10,0)"},
      {"rotate", "", 90, "matrix(0.00000000000000006123233995736766,-1,1,0.00000000000000006123233995736766,-5,15)"},
      {"shear", "vertical", 45, "matrix(1,0.9999999999999999,0,1,0,-5)"},
      {"shear", "", 45, "matrix(1,0,0.9999999999999999,1,-9.999999999999998,0)"},
  };
  for (const Case& c : cases) {
    ModelFixture f(in_layer(kShapes));
    ASSERT_FALSE(f.model.masterTransformCommit({"1"}, c.kind, 100, 100, c.angle, c.axis, 4, false, "Rotate").empty())
        << c.kind;
    EXPECT_EQ(f.attr("tall", "transform"), c.matrix) << c.kind << " " << c.axis.value_or("nil");
    // The label passed in is used as it is, even for the reflections and shears.
    EXPECT_EQ(f.model.undoLabel(), "Rotate");
  }
}

TEST(SkiaModelTransform, an_identity_commits_nothing_unless_it_copies_in_place) {
  ModelFixture f(in_layer(kShapes));
  EXPECT_TRUE(f.model.masterTransformCommit({"2"}, "scale", 100, 100, 0, "", 4, false, std::nullopt).empty());
  // An unknown kind amounts to no transform, whatever percentages come with it, and is refused
  // like the scale to 100 percent.
  EXPECT_TRUE(f.model.masterTransformCommit({"2"}, "spin", 50, 50, 0, "", 4, false, std::nullopt).empty());
  EXPECT_FALSE(f.model.canUndo());
  const std::vector<std::string> copies =
      f.model.masterTransformCommit({"2"}, "scale", 100, 100, 0, "", 4, true, std::nullopt);
  // With the copy flag an identity still has a result, namely a duplicate in the same place, so
  // this time a step is recorded.
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NE(copies[0], "2");
  EXPECT_EQ(f.model.undoStackLabels().size(), 1u);
  EXPECT_EQ(f.node("L1")->children.back().attr("data-wexo-nid"), copies[0]);
  // The selection passes to the copies, so a following command acts on them and not on the source.
  EXPECT_EQ(f.model.masterSelectionNids(), copies);
}

// Resizing through width and height is possible only for elements without a transform of their
// own. The others get the matrix in front of their transform, so that it applies after it, in the
// parent's coordinates.
TEST(SkiaModelTransform, scaling_rewrites_geometry_where_it_can_and_prepends_a_matrix_elsewhere) {
  ModelFixture f(in_layer(kShapes));
  ASSERT_FALSE(
      f.model.masterTransformCommit({"2", "3", "4", "5"}, "scale", 200, 50, 0, "", 0, false, "Resize").empty());
  // 200 and 50 percent turn the 10 by 10 square into 20 by 5.
  EXPECT_EQ(f.attr("sq", "width"), "20");
  EXPECT_EQ(f.attr("sq", "height"), "5");
  EXPECT_FALSE(f.has("sq", "transform"));
  // A search limited to position 0 tests how the text begins. The offsets are left out, since they
  // depend on the box of the whole selection.
  EXPECT_EQ(f.attr("turned", "transform").rfind("matrix(2,0,0,0.5,", 0), 0u) << f.attr("turned", "transform");
  EXPECT_NE(f.attr("turned", "transform").find(" rotate(30)"), std::string::npos);
  EXPECT_NE(f.attr("moved", "transform").find(" translate(5,5)"), std::string::npos);
  // In the group only the unrotated child is rewritten.
  const svgscene::Node* group = f.node("grp");
  EXPECT_EQ(group->children[0].attr("width"), "20");
  EXPECT_EQ(group->children[1].attr("width"), "10");
  // The scale is passed down to the children, so a matrix on the group as well would apply it
  // twice.
  EXPECT_FALSE(group->find_attr("transform"));
}

TEST(SkiaModelTransform, a_group_rotates_about_the_centre_of_its_contents) {
  // The two rects span 0 to 40 by 0 to 10, with the centre at (20,5). Half a turn maps x to 40 - x
  // and y to 10 - y, up to rounding.
  ModelFixture f(
      in_layer("<g id=\"grp\" data-wexo-nid=\"5\"><rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
               "<rect x=\"30\" y=\"0\" width=\"10\" height=\"10\"/></g>"));
  ASSERT_TRUE(f.model.masterTransformPreview({"5"}, "rotate", 100, 100, 180, std::nullopt, 4));
  EXPECT_EQ(f.attr("grp", "transform"),
            "matrix(-1,-0.00000000000000012246467991473532,0.00000000000000012246467991473532,-1,40,10.000000000000004)");
  // The preview is still open. The commit must give the same matrix as the preview, since half a
  // turn on top of the other would cancel out.
  ASSERT_FALSE(
      f.model.masterTransformCommit({"5"}, "rotate", 100, 100, 180, std::nullopt, 4, false, std::nullopt).empty());
  EXPECT_FALSE(f.model.hasPreview());
  EXPECT_EQ(f.model.undoStackLabels().size(), 1u);
  EXPECT_EQ(f.attr("grp", "transform"),
            "matrix(-1,-0.00000000000000012246467991473532,0.00000000000000012246467991473532,-1,40,10.000000000000004)");
}

TEST(SkiaModelTransform, copying_an_area_text_copies_its_frame_and_relinks_both) {
  ModelFixture f(in_layer(kAreaPair));
  // Anchor -1 with the pivot flag turns the copy about (50,30). Only the text is named, and only
  // its copy's nid is returned, although the frame is copied too.
  const std::vector<std::string> out =
      f.model.masterTransformCommit({"12"}, "rotate", 100, 100, 90, std::nullopt, -1, 50, 30, true, true, std::nullopt);
  ASSERT_EQ(out.size(), 1u);
  const svgscene::Node* layer = f.node("L1");
  const std::size_t n = layer->children.size();
  // The frame's copy comes before the text's, as in the source, and the pair links by the new ids.
  const svgscene::Node& frame = layer->children[n - 2];
  const svgscene::Node& text = layer->children[n - 1];
  EXPECT_EQ(text.attr("data-wexo-nid"), out[0]);
  EXPECT_EQ(frame.attr("data-wexo-area-text"), "#" + text.attr("id"));
  EXPECT_EQ(text.attr("data-wexo-area-shape"), "#" + frame.attr("id"));
  EXPECT_FALSE(text.attr("transform").empty());
  EXPECT_FALSE(f.has("t", "transform"));
}

TEST(SkiaModelMove, moves_rewrite_geometry_translate_the_rest_and_take_labels) {
  ModelFixture f(in_layer(std::string(kShapes) + kAreaPair));
  // The plain rect moves by its x, while the clipped one needs a translation, so that its clip
  // moves with it.
  EXPECT_EQ(f.model.masterMoveSelection({"2", "6"}, 10, 0, false, std::nullopt), (std::vector<std::string>{"2", "6"}));
  EXPECT_EQ(f.attr("sq", "x"), "10");
  EXPECT_FALSE(f.has("sq", "transform"));
  EXPECT_EQ(f.attr("clipped", "transform"), "translate(10,0)");
  EXPECT_EQ(f.model.undoLabel(), "Move");
  // An empty label is still a label and is stored as empty; only an absent one is replaced by
  // "Move".
  ASSERT_FALSE(f.model.masterMoveSelection({"12"}, 0, 5, false, "").empty());
  EXPECT_EQ(f.model.undoLabel(), "");
  EXPECT_EQ(f.attr("t", "y"), "15");
  EXPECT_TRUE(f.model.masterMoveSelection({"2"}, 0, 0, false, std::nullopt).empty());
  // A move by zero is refused above, but with the copy flag it leaves a duplicate in place.
  const std::vector<std::string> copies = f.model.masterMoveSelection({"2"}, 0, 0, true, "Copy");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NE(copies[0], "2");
  EXPECT_EQ(f.model.undoLabel(), "Copy");
}

TEST(SkiaModelTransformEach, each_element_turns_and_scales_about_its_own_centre) {
  ModelFixture f(in_layer(kShapes));
  // Doubling the width about the centre at 5 gives an offset of 5 - 2 * 5 = -5. The result is a
  // matrix even for a plain rect, unlike a scaling commit, which rewrites its width.
  EXPECT_EQ(f.model.masterTransformEach({"2"}, 200, 100, 0, 0, 0, false, false), std::vector<std::string>{"2"});
  EXPECT_EQ(f.attr("sq", "transform"), "matrix(2,0,0,1,-5,0)");
  EXPECT_EQ(f.model.undoLabel(), "Transform Each");
  ModelFixture g(in_layer(kShapes));
  ASSERT_FALSE(g.model.masterTransformEach({"2"}, 100, 100, 0, 0, 90, false, false).empty());
  EXPECT_EQ(g.attr("sq", "transform"), "matrix(0.00000000000000006123233995736766,-1,1,0.00000000000000006123233995736766,0,10)");
  // With nothing to scale, move or turn, neither flag produces a change, so the one step below
  // comes from the turn above.
  EXPECT_TRUE(g.model.masterTransformEach({"2"}, 100, 100, 0, 0, 0, false, true).empty());
  EXPECT_TRUE(g.model.masterTransformEach({"2"}, 100, 100, 0, 0, 0, true, false).empty());
  EXPECT_EQ(g.model.undoStackLabels().size(), 1u);
}

// The values vary from run to run, so the test checks their limits and uses forty elements to draw
// more than a few.
TEST(SkiaModelTransformEach, random_values_stay_within_their_spread) {
  std::string body;
  std::vector<std::string> nids;
  for (int i = 0; i < 40; ++i) {
    body += "<rect id=\"r" + std::to_string(i) + "\" data-wexo-nid=\"" + std::to_string(100 + i) +
            "\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>";
    nids.push_back(std::to_string(100 + i));
  }
  ModelFixture f(in_layer(body));
  ASSERT_EQ(f.model.masterTransformEach(nids, 50, 100, 10, 0, 0, true, false).size(), 40u);
  for (int i = 0; i < 40; ++i) {
    const std::string t = f.attr(("r" + std::to_string(i)).c_str(), "transform");
    const std::vector<double> m = svgscene::renderer::parseNumberList(t);
    // Stops before the entries are read if the transform is not a full matrix of six numbers.
    ASSERT_EQ(m.size(), 6u) << t;
    // The factor is drawn between the given 50 percent and no change at all.
    EXPECT_GE(m[0], 0.5);
    EXPECT_LE(m[0], 1.0);
    // Scaling about the centre adds its own offset, which is removed first. With a factor of 0.8
    // and an entry of 4, the move is 4 - 5 * 0.2 = 3.
    const double move = m[4] - 5 * (1 - m[0]);  // e = mx + cx·(1 − fx)
    EXPECT_GE(move, -10 - 1e-9) << t;
    EXPECT_LE(move, 10 + 1e-9) << t;
  }
}

TEST(SkiaModelTransformEach, an_area_text_pair_named_twice_is_transformed_once) {
  ModelFixture f(in_layer(kAreaPair));
  // Both halves are named, and each would also bring in the other. An offset of 14 instead of 7
  // would show a second pass.
  ASSERT_FALSE(f.model.masterTransformEach({"11", "12"}, 100, 100, 7, 0, 0, false, false).empty());
  EXPECT_EQ(f.attr("t", "transform"), "matrix(1,0,0,1,7,0)");
  EXPECT_EQ(f.attr("f", "transform"), "matrix(1,0,0,1,7,0)");
}

TEST(SkiaModelVisualBounds, strokes_widen_the_box_by_their_outward_reach) {
  // A centred stroke of width 4 reaches out by 2, so the box runs from -2 to 12. An inside stroke
  // adds nothing, and its keyword is read despite the blanks and the capital letter.
  ModelFixture f(
      in_layer("<rect id=\"c\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" stroke=\"#000\" stroke-width=\"4\"/>"
               "<rect id=\"i\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" stroke=\"#000\" stroke-width=\"4\" "
               "data-wexo-stroke-align=\" Inside \"/>"
               "<g transform=\"scale(3)\"><rect id=\"s\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" stroke=\"#000\" "
               "stroke-width=\"4\"/></g><g id=\"empty\"/>"));
  auto box = [&](const char* id) { return wexo_visual_bounds(f.scene(), *f.node(id)); };
  EXPECT_EQ(box("c").x0, -2);
  EXPECT_EQ(box("c").y1, 12);
  EXPECT_EQ(box("i").x0, 0);
  // The stroke reach is scaled with its parent: -2 and 12 become -6 and 36.
  EXPECT_EQ(box("s").x0, -6);
  EXPECT_EQ(box("s").x1, 36);
  // A group without contents gives an empty box rather than a point at the origin.
  EXPECT_TRUE(box("empty").empty());
}

}  // namespace

}  // namespace skiabridge

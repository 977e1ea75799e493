// Rasterize in the vector facade: the plan's standalone document draws only
// the selection, with its ancestors' transforms, on a page that is its
// painted box (filters' regions and blurs included) plus a unit of margin;
// the image that replaces it lands in document units also
// under a transformed layer, as one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_engine.h"

namespace skiabridge {
namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Worked example for the expected box: the rectangle spans x 10..40 and y 20..30, its 2-unit
// stroke adds one unit on each side (9..41 by 19..31), and the layer's translate(100 0) moves that
// to 109..141. The margin then gives x 108, y 18, width 34, height 14.
TEST(VectorRasterize, the_plan_draws_only_the_selection_on_its_painted_box) {
  ModelFixture f("<g id=\"L1\" transform=\"translate(100 0)\"><title>Layer 1</title>"
                 "<rect id=\"a\" x=\"10\" y=\"20\" width=\"30\" height=\"10\" stroke=\"#000\" stroke-width=\"2\"/>"
                 "<rect id=\"b\" x=\"50\" y=\"50\" width=\"5\" height=\"5\"/></g>");
  // The markup carries no data-wexo-nid, and the facade addresses elements by nid, so the marks
  // have to be seeded before f.nid can name one.
  f.model.masterSeedUnmarkedNids();
  const std::optional<VectorStructure::RasterizePlan> plan = f.model.structure().rasterizePlan({f.nid("a")});
  // A fatal check, because the lines below dereference the optional.
  ASSERT_TRUE(plan);
  // The painted box 109..141 by 19..31 with a unit of margin all round.
  EXPECT_DOUBLE_EQ(plan->x, 108);
  EXPECT_DOUBLE_EQ(plan->y, 18);
  EXPECT_DOUBLE_EQ(plan->width, 34);
  EXPECT_DOUBLE_EQ(plan->height, 14);
  // The viewBox repeats the plan's box, so the artwork keeps its document coordinates and needs no
  // extra shift to fit the smaller page.
  EXPECT_NE(plan->svg.find("viewBox=\"108 18 34 14\""), std::string::npos) << plan->svg;
  EXPECT_NE(plan->svg.find("width=\"34pt\""), std::string::npos) << plan->svg;
  EXPECT_NE(plan->svg.find("translate(100 0)"), std::string::npos) << "the layer's transform comes along";
  // The unselected sibling lies at 150..155 by 50..55, outside the box, but it has to be absent
  // from the markup as well, not just out of view.
  EXPECT_EQ(plan->svg.find("id=\"b\""), std::string::npos) << plan->svg;
  // The nids are marks of the live model and stay out of the standalone document.
  EXPECT_EQ(plan->svg.find("data-wexo-nid"), std::string::npos) << plan->svg;

  // An empty selection or an unknown nid gives no plan at all. That differs from an existing
  // element that paints nothing, which does get a plan, for the whole page.
  EXPECT_FALSE(f.model.structure().rasterizePlan({}));
  EXPECT_FALSE(f.model.structure().rasterizePlan({"no such nid"}));
}

// The layer holds title, a, b, c in drawing order. Replacing a and b has to put the image in b's
// slot, still below c, so what was drawn over the selection stays over it.
TEST(VectorRasterize, the_image_takes_the_place_of_the_top_most_element_in_one_step) {
  ModelFixture f("<g id=\"L1\" transform=\"translate(100 0)\"><title>Layer 1</title>"
                 "<rect id=\"a\" x=\"10\" y=\"20\" width=\"30\" height=\"10\"/>"
                 "<rect id=\"b\" x=\"50\" y=\"50\" width=\"5\" height=\"5\"/>"
                 "<rect id=\"c\" x=\"60\" y=\"60\" width=\"5\" height=\"5\"/></g>");
  f.model.masterSeedUnmarkedNids();
  // Taken after seeding, so the comparison after the undo measures the replacement alone and not
  // the nids the seeding wrote.
  const std::string before = *f.model.serializeMaster();
  // The box handed over is the union of the two shapes in document units: a covers 110..140 by
  // 20..30 and b covers 150..155 by 50..55, which makes x 110, y 20, width 45, height 35. The nids
  // are passed in reverse drawing order.
  const std::vector<std::string> image =
      f.model.structure().replaceWithImage({f.nid("b"), f.nid("a")}, "data:image/png;base64,AAAA", 110, 20, 45, 35);
  ASSERT_EQ(image.size(), 1u);
  EXPECT_EQ(f.model.undoLabel(), "Rasterize");
  EXPECT_FALSE(f.node("a"));
  EXPECT_FALSE(f.node("b"));
  const svgscene::Node* layer = f.node("L1");
  ASSERT_TRUE(layer);
  std::vector<std::string> order;
  const svgscene::Node* placed = nullptr;
  // One walk collects the order of the layer's elements and finds the new image by its nid. The
  // pointer it keeps refers into the scene's own tree, so the checks that read it come before the
  // undo.
  for (const svgscene::Node& child : layer->children) {
    // Children that are not elements, such as text between tags, have no place in the order being
    // compared.
    if (child.type != svgscene::NodeType::element) continue;
    order.push_back(std::string(svgscene::local_name(child.tag)));
    if (child.attr("data-wexo-nid") == image[0]) placed = &child;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"title", "image", "rect"}));
  ASSERT_TRUE(placed);
  // The box is in document units: the layer's shift is undone on the image.
  const svgscene::Mat3 world = svgscene::world_transform(f.scene(), placed->id);
  const svgscene::Point corner = world.apply({placed->num_attr("x", 0), placed->num_attr("y", 0)});
  EXPECT_NEAR(corner.x, 110, 1e-9);
  EXPECT_NEAR(corner.y, 20, 1e-9);
  // With "none" the picture is stretched to the box exactly. The SVG default would keep the
  // picture's proportions and could leave part of the box empty.
  EXPECT_EQ(placed->attr("preserveAspectRatio"), "none");
  // Written in this order: the box, the picture, then the shift undone.
  std::vector<std::string> names;
  // The nid is skipped because it is the model's mark; the order of the remaining attributes is
  // pinned exactly, since it shows in the serialized document.
  for (const svgscene::Attr& attr : placed->attrs) {
    if (attr.qname != "data-wexo-nid") names.push_back(attr.qname);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "width", "height", "id", "style", "preserveAspectRatio",
                                             "xlink:href", "transform"}));
  EXPECT_EQ(placed->href(), "data:image/png;base64,AAAA");
  // The selection moves to the image, as the elements that were selected no longer exist.
  EXPECT_EQ(f.model.masterSelectionNids(), image);
  ASSERT_TRUE(f.model.undo());
  // A single undo brings back both removed elements and takes the image out, down to the same
  // bytes.
  EXPECT_EQ(*f.model.serializeMaster(), before);

  // The undo has restored a, so its nid resolves again and the refusals come from the other
  // arguments: first an empty picture reference, then a width of zero. The cursor still at 0 shows
  // that neither left a step.
  EXPECT_TRUE(f.model.structure().replaceWithImage({f.nid("a")}, "", 0, 0, 1, 1).empty());
  EXPECT_TRUE(f.model.structure().replaceWithImage({f.nid("a")}, "data:x", 0, 0, 0, 1).empty());
  EXPECT_EQ(f.model.undoCursor(), 0);
}

// The image refers to its picture through xlink:href. In a document that does not bind that prefix
// the attribute would make the XML invalid for namespace-aware readers, so the replacement has to
// add the declaration to the root.
TEST(VectorRasterize, a_document_without_the_xlink_prefix_gets_it_declared) {
  ModelFixture f(in_layer("<rect id=\"a\" width=\"5\" height=\"5\"/>"));
  f.model.masterSeedUnmarkedNids();
  svgscene::Node* svg = f.scene().svg_root();
  // Removed straight from the scene, outside the undo history, to set up a root that lacks the
  // declaration.
  std::erase_if(svg->attrs, [](const svgscene::Attr& a) { return a.qname == "xmlns:xlink"; });
  ASSERT_EQ(f.model.structure().replaceWithImage({f.nid("a")}, "data:x", 0, 0, 5, 5).size(), 1u);
  EXPECT_EQ(f.scene().svg_root()->attr("xlink"), "http://www.w3.org/1999/xlink");
}

// The expected boxes come from two reaches, of which the wider wins on each side: the filter
// region, by default the element's box plus 10% all round, and the blur, which reaches three
// deviations. For the 10..30 by 10..20 shape a deviation of 2 reaches 6 units, giving 4..36 by
// 4..26, and the margin makes that 3, 3, 34, 24. A deviation of 0.1 reaches only 0.3, so the
// region 8..32 by 9..21 decides.
TEST(VectorRasterize, the_plan_covers_what_filters_draw_outside_the_shape) {
  // Each row is a layer body with an element "a" to select and the box expected for it. The
  // percentage row works out as x = 10 - 50% of 20 = 0 and width = 200% of 20 = 40, while y and
  // height keep the default region, 9..21.
  struct Case {
    const char* what;
    // In the scaled row the deviation of 1 is in the element's own units, so its reach of 3
    // doubles to 6 in the document and the box equals that of the unscaled blur of 2. In the
    // offset row dx 8 widens both sides, 2..38, while y stays at the default region.
    const char* body;
    // These are in document units with the margin included. The row that paints nothing falls back
    // to the 200 by 200 page, which the margin turns into -1, -1, 202, 202.
    double x, y, width, height;
  } cases[] = {
      {"plain", "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"10\"/>", 9, 9, 22, 12},
      {"blur wider than the default region",
       "<filter id=\"f\"><feGaussianBlur stdDeviation=\"2\"/></filter>"
       "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"10\" filter=\"url(#f)\"/>",
       3, 3, 34, 24},
      {"default region wider than a faint blur",
       "<filter id=\"f\"><feGaussianBlur stdDeviation=\"0.1\"/></filter>"
       "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"10\" filter=\"url(#f)\"/>",
       7, 8, 26, 14},
      {"region in user space",
       "<filter id=\"f\" filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"100\" height=\"50\"/>"
       "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"10\" filter=\"url(#f)\"/>",
       -1, -1, 102, 52},
      {"region in percent of the box",
       "<filter id=\"f\" x=\"-50%\" width=\"200%\"/>"
       "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"10\" filter=\"url(#f)\"/>",
       -1, 8, 42, 14},
      {"quoted reference in the style",
       "<filter id=\"f\"><feGaussianBlur stdDeviation=\"2\"/></filter>"
       "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"10\" style=\"filter:url( '#f' )\"/>",
       3, 3, 34, 24},
      {"blur reach scaled with the element",
       "<filter id=\"f\"><feGaussianBlur stdDeviation=\"1\"/></filter>"
       "<g transform=\"scale(2)\"><rect id=\"a\" x=\"5\" y=\"5\" width=\"10\" height=\"5\" "
       "filter=\"url(#f)\"/></g>",
       3, 3, 34, 24},
      {"reference to what is no filter",
       "<linearGradient id=\"f\"/>"
       "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"10\" filter=\"url(#f)\"/>",
       9, 9, 22, 12},
      {"filtered child of a selected group",
       "<filter id=\"f\"><feOffset dx=\"8\"/></filter>"
       "<g id=\"a\"><rect x=\"10\" y=\"10\" width=\"20\" height=\"10\" filter=\"url(#f)\"/></g>",
       1, 8, 38, 14},
      {"nothing painted: the page", "<g id=\"a\"/>", -1, -1, 202, 202},
  };
  for (const Case& c : cases) {
    // A fresh document for each row, so the ids "a" and "f" can be reused without clashing.
    ModelFixture f(in_layer(c.body));
    f.model.masterSeedUnmarkedNids();
    const std::optional<VectorStructure::RasterizePlan> plan = f.model.structure().rasterizePlan({f.nid("a")});
    // The row's name goes with each check, since the loop would otherwise not tell which case
    // failed.
    ASSERT_TRUE(plan) << c.what;
    EXPECT_DOUBLE_EQ(plan->x, c.x) << c.what;
    EXPECT_DOUBLE_EQ(plan->y, c.y) << c.what;
    EXPECT_DOUBLE_EQ(plan->width, c.width) << c.what;
    EXPECT_DOUBLE_EQ(plan->height, c.height) << c.what;
  }
}

// Font metrics vary between machines, so the inked text is compared with the engine's own
// measurement and the blank text only with bounds derived from its 24-unit size.
TEST(VectorRasterize, a_point_text_covers_its_ink_or_else_the_line_it_is_laid_out_on) {
  // Without fonts no glyph can be measured and the expectations would fail for reasons unrelated
  // to the plan, so the test is skipped.
  if (!svgscene::TextEngine().ready()) GTEST_SKIP() << "no fonts to shape with";
  ModelFixture f(in_layer("<text id=\"ink\" x=\"20\" y=\"50\" font-size=\"24\">Hi</text>"
                          "<g transform=\"translate(100 10)\"><text id=\"spaces\" x=\"20\" y=\"50\" "
                          "font-size=\"24\">   </text></g>"
                          "<text id=\"empty\" x=\"20\" y=\"50\" font-size=\"24\"></text>"));
  f.model.masterSeedUnmarkedNids();
  const auto plan_of = [&f](const char* id) { return f.model.structure().rasterizePlan({f.nid(id)}); };

  // Glyphs: their ink box, a unit of margin round it.
  svgscene::Rect ink;
  // Measured through the same scene the plan reads, which keeps the expected values right for
  // whichever font is picked.
  ASSERT_TRUE(svgscene::text_ink_bounds(f.scene().root, *f.node("ink"), &ink));
  const std::optional<VectorStructure::RasterizePlan> inked = plan_of("ink");
  ASSERT_TRUE(inked);
  EXPECT_DOUBLE_EQ(inked->x, ink.x0 - 1);
  EXPECT_DOUBLE_EQ(inked->y, ink.y0 - 1);
  // The origin keeps its fraction, but width and height are rounded up to whole units after the
  // margin is added. Ink 22.4 wide would give ceil(24.4) = 25.
  EXPECT_DOUBLE_EQ(inked->width, std::ceil(ink.x1 - ink.x0 + 2));
  EXPECT_DOUBLE_EQ(inked->height, std::ceil(ink.y1 - ink.y0 + 2));

  // Spaces draw nothing yet take their line: from x along three advances,
  // from above the baseline to below it, where the group puts them.
  const std::optional<VectorStructure::RasterizePlan> spaced = plan_of("spaces");
  ASSERT_TRUE(spaced);
  // The group's shift of 100 plus the text's x of 20 puts the line's start at 120, and the margin
  // takes one unit off.
  EXPECT_DOUBLE_EQ(spaced->x, 119);
  EXPECT_GT(spaced->width, 2 + 3 * 3.0) << "three spaces of a 24-unit font";
  // At most one em for each space: 2 of margin, 72 for three advances, and 1 for rounding up.
  EXPECT_LT(spaced->width, 2 + 3 * 24.0 + 1);
  // The baseline lies at 50 + 10 = 60, so the top has to be more than half the font size above it.
  EXPECT_LT(spaced->y, 60 - 12) << "the line's ascent is above the baseline";
  EXPECT_GT(spaced->y + spaced->height, 60) << "and its descent below";
  EXPECT_LT(spaced->height, 2 * 24.0 + 2);

  // Nothing laid out covers nothing: the page, as for any artwork that paints nothing.
  const std::optional<VectorStructure::RasterizePlan> empty = plan_of("empty");
  ASSERT_TRUE(empty);
  EXPECT_DOUBLE_EQ(empty->x, -1);
  EXPECT_DOUBLE_EQ(empty->y, -1);
  EXPECT_DOUBLE_EQ(empty->width, 202);
  EXPECT_DOUBLE_EQ(empty->height, 202);
}

// The copy has to keep whatever still affects the selection's look: definitions, style sheets and
// the chain of ancestors L1, grp, a. Siblings at each level of that chain are dropped, as are
// layers that hold none of the selection.
TEST(VectorRasterize, the_plan_document_keeps_the_path_to_the_selection_and_its_definitions) {
  ModelFixture f("<defs><linearGradient id=\"grad\"/></defs><style>.k{fill:red}</style>"
                 "<g id=\"L1\"><title>Layer 1</title><g id=\"grp\"><rect id=\"a\" class=\"k\" width=\"5\" "
                 "height=\"5\"/><rect id=\"sib\" width=\"9\" height=\"9\"/></g><rect id=\"out\" width=\"3\" "
                 "height=\"3\"/></g><g id=\"L2\"><rect id=\"other\" width=\"4\" height=\"4\"/></g>");
  f.model.masterSeedUnmarkedNids();
  svgscene::Node* svg = f.scene().svg_root();
  // Both namespace declarations are taken off the live root, so finding them in the plan proves
  // that the plan adds them itself.
  std::erase_if(svg->attrs, [](const svgscene::Attr& a) { return a.qname == "xmlns:xlink" || a.qname == "xmlns"; });
  // These attributes describe the original page. The plan's root has a box of its own, and a
  // background kept in its style could be painted behind the selection, so the checks below expect
  // them gone.
  svg->attrs.push_back(svgscene::make_attr("x", "40"));
  svg->attrs.push_back(svgscene::make_attr("y", "50"));
  svg->attrs.push_back(svgscene::make_attr("style", "background:blue"));
  // Serialized after the edits to the root, so a difference at the end could only come from making
  // the plan.
  const std::string before = *f.model.serializeMaster();
  const std::optional<VectorStructure::RasterizePlan> plan = f.model.structure().rasterizePlan({f.nid("a")});
  ASSERT_TRUE(plan);
  // Parsed back into a scene, which lets the ids be looked up as elements and shows that the
  // plan's markup can be read on its own.
  const svgscene::Scene copy(svgscene::parse_svg(plan->svg));
  const svgscene::Node* root = copy.svg_root();
  ASSERT_TRUE(root) << plan->svg;
  for (const char* kept : {"grad", "L1", "grp", "a"}) {
    EXPECT_TRUE(svgscene::find_element_by_id(copy.root, kept)) << kept << " in " << plan->svg;
  }
  for (const char* dropped : {"sib", "out", "L2", "other"}) {
    EXPECT_FALSE(svgscene::find_element_by_id(copy.root, dropped)) << dropped << " in " << plan->svg;
  }
  // The rectangle gets its red only from class "k", so losing the style sheet would change its
  // colour.
  EXPECT_NE(plan->svg.find(".k{fill:red}"), std::string::npos) << plan->svg;
  EXPECT_FALSE(root->find_attr("x"));
  EXPECT_FALSE(root->find_attr("y"));
  EXPECT_FALSE(root->find_attr("style"));
  EXPECT_EQ(root->attr("xlink"), "http://www.w3.org/1999/xlink");
  // Looked for in the text, because a standalone SVG needs the default namespace to be recognised
  // as SVG.
  EXPECT_NE(plan->svg.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos) << plan->svg;
  EXPECT_EQ(*f.model.serializeMaster(), before) << "the plan works on a copy";
  EXPECT_EQ(f.model.undoCursor(), 0);
}

// The selection spans two layers. The image belongs in the layer of the element drawn last, b in
// L2, and the element from L1 is simply removed.
TEST(VectorRasterize, the_image_stands_where_the_last_drawn_element_stood_across_layers) {
  ModelFixture f("<g id=\"L1\"><title>Layer 1</title><rect id=\"a\" width=\"5\" height=\"5\"/></g>"
                 "<g id=\"L2\"><title>Layer 2</title><rect id=\"b\" width=\"5\" height=\"5\"/>"
                 "<rect id=\"c\" width=\"5\" height=\"5\"/></g>");
  f.model.masterSeedUnmarkedNids();
  // Named last-drawn first: the anchor is found by document order.
  const std::vector<std::string> image =
      f.model.structure().replaceWithImage({f.nid("b"), f.nid("a")}, "data:image/png;base64,AAAA", 1, 2, 3, 4);
  ASSERT_EQ(image.size(), 1u);
  EXPECT_FALSE(f.node("a"));
  EXPECT_FALSE(f.node("b"));
  const svgscene::Node* placed = f.by_nid(image[0]);
  ASSERT_TRUE(placed);
  std::uint64_t parent = 0;
  std::size_t index = 0;
  // The parent is asked of the scene by node id, so the check does not presume which layer the
  // image went into.
  ASSERT_TRUE(f.scene().find_parent_index(placed->id, &parent, &index));
  EXPECT_EQ(parent, f.node("L2")->id);
  const svgscene::Node* layer = f.node("L2");
  std::vector<std::string> order;
  for (const svgscene::Node& child : layer->children) {
    if (child.type == svgscene::NodeType::element) order.push_back(std::string(svgscene::local_name(child.tag)));
  }
  // The image has taken b's slot between the title and c.
  EXPECT_EQ(order, (std::vector<std::string>{"title", "image", "rect"}));
  std::vector<std::string> names;
  for (const svgscene::Attr& attr : placed->attrs) names.push_back(attr.qname);
  // The size is checked first because resize would pad a shorter list with empty names. Cutting to
  // eight leaves out what may follow the picture reference, such as the nid.
  ASSERT_GE(names.size(), 8u);
  names.resize(8);
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "width", "height", "id", "style", "preserveAspectRatio",
                                             "xlink:href"}));
  EXPECT_FALSE(placed->attr("id").empty());
  EXPECT_EQ(placed->attr("style"), "pointer-events:inherit");
  // No transform applies in L2, so the box is written with the numbers given.
  EXPECT_EQ(placed->attr("x"), "1");
  EXPECT_EQ(placed->attr("height"), "4");
  EXPECT_EQ(f.model.masterSelectionNids(), image);
  EXPECT_EQ(f.model.undoLabel(), "Rasterize");
  // Two removals in different layers and one insertion still count as a single entry in the
  // history.
  EXPECT_EQ(f.model.undoCursor(), 1) << "one step";
}

}  // namespace
}  // namespace skiabridge

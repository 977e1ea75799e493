// Type layers of a raster document: the stored SVG and layer fields, text
// started in the paths scene and frozen, the hit test, reopening at the same
// pixels after scaling or rotation, the reflow of area type when its layer is
// scaled, and the one-call create and edit with their sentences.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/raster-facade/type_layer_form.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "platform/main_queue.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/tests/document_state.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/render/text_layout.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"

namespace skiabridge {

namespace {

using svgscene::Node;

// The canvas's measure: the union of the glyph outlines.
void install_measure() { svgscene::set_text_measure_hook(wexo_glyph_ink_measure()); }

// Answers an empty string for null or for another kind of layer, so a search in the result fails
// the check instead of crashing the test.
std::string source_of(const photodoc::Layer* layer) {
  if (layer == nullptr || layer->kind() != photodoc::kSmartObjectLayer) return {};
  const auto& bytes = static_cast<const photodoc::SmartObjectLayer*>(layer)->source_bytes;
  return std::string(bytes.begin(), bytes.end());
}

// Fixture for the type commands on a fresh model. SetUp opens no document, since one test needs
// the answer given without one; the others call open() first with the resolution and mode they
// need. Text takes two ways to a layer here: started in the paths scene and frozen by
// freezeSelected(), or made directly by the one-call commands.
class TypeLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // Set again for each test, because the hook outlives a model and the refusal test clears it
    // for a while.
    install_measure();
    SmartObjects::installRasterizer();
    model_ = WexoDivuzModel::create();
  }
  void TearDown() override { platform::drain_main_queue(); }
  // At the default 72 dpi the placement scale 72/dpi is 1, so matrix entries and document pixels
  // are the same numbers; at 300 dpi the scale is 0.24. A failed ASSERT in here ends only open(),
  // and the calling test runs on.
  void open(double dpi = 72, int mode = 3, std::int64_t w = 400, std::int64_t h = 300) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(w, h, dpi, mode, 1, 0xFFFFFF, &error)) << error;
  }
  TypeLayersJob& job() { return model_->typeLayers(); }
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }
  svgscene::Scene& scene() { return *model_->pathsJob().scene(); }
  std::vector<std::string> labels() const { return model_->historyLabels(); }
  std::string state() { return photodoc::testing::DocumentState::of(doc()); }
  // The selected text of the paths scene.
  const Node* selectedText() {
    // The last entry of the selection, which is the text a create command has just made. The
    // pointer leads into the live scene, whose nodes hold their children by value, so take what is
    // needed from it before a freeze, reopen or undo changes the scene.
    if (scene().selection.empty()) return nullptr;
    return scene().find(scene().selection.back());
  }
  svgscene::Rect inkOf(const Node& text) {
    svgscene::Rect ink;
    EXPECT_TRUE(wexo_text_ink_box(scene().root, text, &ink));
    return ink;
  }
  // The selected text frozen as the canvas tool does.
  std::uint64_t freezeSelected() {
    // Answers 0 both when nothing is selected and when the job refuses. The box handed over is
    // without the margin, which is added when the layer is built.
    const Node* text = selectedText();
    if (text == nullptr) return 0;
    svgscene::Rect ink;
    EXPECT_TRUE(typeform::freeze_box(scene().root, *text, &ink));
    return job().createTypeLayerFromPathsText(text->id, ink.x0, ink.y0, ink.x1, ink.y1);
  }
  // Null for a missing id or another kind of layer. Tests ask again after an undo, redo or edit
  // instead of keeping the pointer, since the layer object may have been replaced while its id
  // stayed.
  photodoc::SmartObjectLayer* smart(std::uint64_t id) {
    photodoc::Layer* layer = doc().layers.find(id);
    return layer != nullptr && layer->kind() == photodoc::kSmartObjectLayer
               ? static_cast<photodoc::SmartObjectLayer*>(layer)
               : nullptr;
  }
  // Counts only direct children of the svg root, which is enough for the texts these tests start;
  // a text inside a group would not be counted.
  std::size_t textsInScene() {
    std::size_t n = 0;
    const Node* root = scene().svg_root();
    for (const Node& child : root->children) n += child.kind == svgscene::ElementKind::text ? 1 : 0;
    return n;
  }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST(TypeLayerForm, the_svg_wraps_the_element_with_a_two_pixel_margin_in_whole_pixels) {
  EXPECT_EQ(wexo_type_layer_svg("<text/>", 8, 18, 105, 33),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" data-wexo-type-layer=\"1\" width=\"105\" height=\"33\" "
            "viewBox=\"8 18 105 33\"><text/></svg>");
  photodoc::DivuzDocument doc;
  doc.dpi = 300;
  const Node text = svgscene::make_container_element("text", {{"x", "12"}});
  // The box grows by 2 on each side and is then rounded outward: 10.2 - 2 = 8.2 gives left 8, 20.7
  // - 2 = 18.7 gives top 18, 110.9 + 2 = 112.9 gives right 113 and 48.1 + 2 = 50.1 gives bottom
  // 51. That makes 105 by 33.
  const auto layer = typeform::make_type_layer(doc, text, svgscene::Rect{10.2, 20.7, 110.9, 48.1});
  ASSERT_NE(layer, nullptr);
  const std::string svg(layer->source_bytes.begin(), layer->source_bytes.end());
  EXPECT_NE(svg.find("width=\"105\" height=\"33\" viewBox=\"8 18 105 33\"><text x=\"12\"></text></svg>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(layer->source_kind, 0);
  // 72 / 300. The matrix works in 1/72 inch, so the corner at pixel (8, 18) is stored as (1.92,
  // 4.32).
  const double s = 0.24;
  const photodoc::PlacementMatrix expected{s, 0, 0, s, 8 * s, 18 * s};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(layer->placement_matrix[static_cast<std::size_t>(i)], expected[i], 1e-12);
  // The bounds stay in document pixels whatever the resolution. IRect lists top, left, bottom,
  // right, so the 18 comes before the 8.
  EXPECT_EQ(layer->placement_bounds, (photodoc::IRect{18, 8, 51, 113}));
  // Too wide for one plane: no layer.
  EXPECT_EQ(typeform::make_type_layer(doc, text, svgscene::Rect{0, 0, 40000, 10}), nullptr);

  EXPECT_FALSE(wexo_is_type_layer_svg({}));
  // The attribute name alone marks a type layer, even with no svg round it; one byte less and it
  // is not recognised. Writer and check must therefore agree on this exact spelling.
  const std::string marker = "data-wexo-type-layer";
  EXPECT_TRUE(wexo_is_type_layer_svg(std::vector<std::uint8_t>(marker.begin(), marker.end())));
  EXPECT_FALSE(wexo_is_type_layer_svg(std::vector<std::uint8_t>(marker.begin(), marker.end() - 1)));
}

TEST(TypeLayerForm, names_come_from_the_characters_folded_and_cut_on_a_character) {
  struct Case {
    const char* text;
    std::string name;
  };
  std::string japanese;
  for (int i = 0; i < 40; ++i) japanese += "\xE6\x97\xA5";  // 日
  // Only white space leaves no name, so "Type" stands in. Otherwise the ends are trimmed, runs of
  // white space become one space and escaped characters are shown plain. The last row has 36
  // characters and keeps 31: the alphabet's 26 and five digits.
  const Case cases[] = {
      {"  \n \t ", "Type"},
      {"  Hello   Korvi  ", "Hello Korvi"},
      {"A &amp;amp; B &lt;&gt;&quot;&apos;", "A & B <>\"'"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz01234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Node text = svgscene::make_container_element("text", {});
    text.children.push_back(svgscene::make_text_node(c.text));
    EXPECT_EQ(wexo_type_layer_name(text), c.name);
  }
  // The characters sit one level down in a tspan, as in area type, so the name has to be gathered
  // from nested elements too.
  Node text = svgscene::make_container_element("text", {});
  Node tspan = svgscene::make_container_element("tspan", {});
  tspan.children.push_back(svgscene::make_text_node(japanese));
  text.children.push_back(tspan);
  // Each character here is three bytes, so a cut at 31 bytes would split the eleventh. The name
  // stops at the last whole character: 10 * 3 = 30 bytes.
  EXPECT_EQ(wexo_type_layer_name(text), japanese.substr(0, 30));
}

TEST_F(TypeLayersTest, a_point_text_frozen_is_one_step_undone_and_redone_to_identical_documents) {
  open(300);
  // Taken before three steps: the applied SVG, the new text and the freeze. The undos at the end
  // must lead back to exactly this.
  const std::string before = state();
  // Elements with nids 7, 12 and one that is no number: the next is 13.
  ASSERT_TRUE(model_->pathsJob().applyAISVG(
      "<svg><path d=\"M0 0L1 1\" data-wexo-nid=\"7\"/><path d=\"M0 0L2 2\" data-wexo-nid=\"12\"/>"
      "<path d=\"M0 0L3 3\" data-wexo-nid=\"x\"/></svg>",
      false, "AI"));
  ASSERT_TRUE(job().createPointTextAt(40, 100));
  const Node* text = selectedText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->attr("data-wexo-nid"), "13");
  EXPECT_EQ(text->attr("font-size"), "24");
  // Measured now, because the freeze takes the text out of the scene.
  const svgscene::Rect ink = inkOf(*text);
  const std::string live = state();
  const std::size_t steps = labels().size();

  const std::uint64_t id = freezeSelected();
  ASSERT_NE(id, 0u);
  EXPECT_EQ(labels().size(), steps + 1);
  EXPECT_EQ(labels().back(), "Type");
  EXPECT_EQ(textsInScene(), 0u);
  EXPECT_EQ(doc().active_layer, id);
  photodoc::SmartObjectLayer* layer = smart(id);
  ASSERT_NE(layer, nullptr);
  // Cut at 31 bytes after the folding, as stored.
  EXPECT_EQ(layer->name, "The quick brown fox jumps over ");
  EXPECT_EQ(layer->source_name, layer->name + ".svg");
  EXPECT_EQ(layer->placement_matrix[0], 72.0 / 300);
  // The layer covers the ink box with its margin, in document pixels.
  EXPECT_LE(layer->placement_bounds.left, std::floor(ink.x0 - 2));
  EXPECT_GE(layer->placement_bounds.right, std::ceil(ink.x1 + 2) - 1);
  const std::string frozen = state();

  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(state(), live);
  // state() describes the document, while the parsed scene belongs to the paths job. Counting the
  // texts as well shows that undo and redo bring both along.
  EXPECT_EQ(textsInScene(), 1u);
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(state(), frozen);
  EXPECT_EQ(textsInScene(), 0u);
  // One undo each for the freeze, the created text and the applied SVG.
  ASSERT_TRUE(model_->undo());
  ASSERT_TRUE(model_->undo());
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(state(), before);
}

TEST_F(TypeLayersTest, freezing_refuses_without_changing_the_paths_scene) {
  open();
  ASSERT_TRUE(job().createPointTextAt(10, 50));
  const Node* text = selectedText();
  ASSERT_NE(text, nullptr);
  // The id is kept because the refusals below are all asked about this same node, and only a node
  // that is still there shows that the argument was at fault.
  const std::uint64_t node = text->id;
  const std::string paths = doc().paths_svg;
  // Left and right are both 10, so the box has no width. The next two calls fail for other
  // reasons: a coordinate that is not a number, and a node that is the root and no text.
  EXPECT_EQ(job().createTypeLayerFromPathsText(node, 10, 20, 10, 40), 0u);
  EXPECT_EQ(job().createTypeLayerFromPathsText(node, NAN, 20, 30, 40), 0u);
  EXPECT_EQ(job().createTypeLayerFromPathsText(model_->pathsJob().rootNodeId(), 0, 0, 9, 9), 0u);
  // While another transaction is open the freeze must refuse even a good node and box, or its step
  // would mix with the open one. The rollback comes before the comparison so that only the refused
  // calls could have changed the paths.
  photodoc::PixelTx open_step(model_->history(), doc(), "Other");
  EXPECT_EQ(job().createTypeLayerFromPathsText(node, 10, 20, 30, 40), 0u);
  open_step.rollback();
  EXPECT_EQ(doc().paths_svg, paths);
  EXPECT_FALSE(job().createAreaTextAt(NAN, 0, 10, 10));
}

TEST_F(TypeLayersTest, area_text_gets_its_inset_from_the_box_and_lines_as_tspans) {
  open();
  struct Case {
    double w, h;
    const char* area;
    const char* inset;
  };
  // A side under 1 is raised to 1. In each row the inset is half of what the height leaves above
  // one unit: (1 - 1) / 2 = 0, (9 - 1) / 2 = 4 and (6 - 1) / 2 = 2.5, so one unit stays free for
  // the text between the two insets.
  const Case cases[] = {{0.5, 0.5, "1,1", "0"}, {300, 9, "300,9", "4"}, {300, 6, "300,6", "2.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    // The texts of earlier rows stay in the scene; the check still reads the right one because
    // creating a text selects it.
    ASSERT_TRUE(job().createAreaTextAt(10, 10, c.w, c.h));
    const Node* text = selectedText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->attr("data-wexo-area"), c.area);
    EXPECT_EQ(text->attr("data-wexo-inset"), c.inset);
    EXPECT_EQ(text->attr("data-wexo-align"), "l");
  }
  ASSERT_TRUE(job().createAreaTextAt(20, 30, 200, 120));
  const Node* text = selectedText();
  ASSERT_NE(text, nullptr);
  // The starting text is too long for one line in a box 200 wide, so wrapping must give at least
  // two line elements. The exact number depends on the font's measure and is left open.
  std::size_t lines = 0;
  for (const Node& child : text->children) lines += svgscene::local_name(child.tag) == "tspan" ? 1 : 0;
  EXPECT_GE(lines, 2u);
  EXPECT_EQ(labels().back(), "Type");
}

TEST_F(TypeLayersTest, the_hit_test_answers_the_topmost_visible_type_layer) {
  open();
  ASSERT_TRUE(job().createPointTextAt(20, 60));
  const std::uint64_t lower = freezeSelected();
  // Ten pixels right of and below the first text, so the two layers overlap and the point (60, 55)
  // lies in both. The one frozen later is on top.
  ASSERT_TRUE(job().createPointTextAt(30, 70));
  const std::uint64_t upper = freezeSelected();
  ASSERT_NE(lower, 0u);
  ASSERT_NE(upper, 0u);
  EXPECT_EQ(job().typeLayerAt(60, 55), upper);
  // Hidden directly on the layer; the hit test must pass over it to the next one below, not stop
  // with no answer.
  smart(upper)->visible = false;
  EXPECT_EQ(job().typeLayerAt(60, 55), lower);
  EXPECT_EQ(job().typeLayerAt(399, 299), 0u);
  EXPECT_EQ(job().typeLayerAt(-1, -1), 0u);
  // A plain SVG smart object is no type layer.
  smart(lower)->source_bytes.assign({'<', 's', 'v', 'g', '/', '>'});
  // The upper layer is still hidden, so the lower one was the only candidate left. It is still a
  // smart object at the same place, and only its missing marker rules it out.
  EXPECT_EQ(job().typeLayerAt(60, 55), 0u);
}

TEST_F(TypeLayersTest, reopening_puts_the_text_back_at_the_same_pixels_and_undoes_in_one_step) {
  open(300);
  ASSERT_TRUE(job().createPointTextAt(40, 100));
  // Copied as strings, since the freeze removes the node and the comparison is on the exact
  // spelling of the numbers.
  const std::string x = selectedText()->attr("x"), y = selectedText()->attr("y");
  const std::uint64_t id = freezeSelected();
  ASSERT_NE(id, 0u);
  const std::string frozen = state();
  const std::uint64_t node = job().reopenTypeLayerForEditing(id);
  ASSERT_NE(node, 0u);
  EXPECT_EQ(labels().back(), "Edit Type");
  // Reopening moves the text: the layer goes as the element comes back, both in the one step
  // undone below.
  EXPECT_EQ(doc().layers.find(id), nullptr);
  const Node* text = scene().find(node);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->attr("x"), x);
  EXPECT_EQ(text->attr("y"), y);
  EXPECT_EQ(text->attr("font-size"), "24");
  // The layer was not moved or scaled after the freeze, so the element needs no mapping and must
  // come back without a transform.
  EXPECT_EQ(text->find_attr("transform"), nullptr);
  EXPECT_EQ(text->attr("data-wexo-nid"), "1");
  // The Background below becomes active.
  EXPECT_EQ(doc().active_layer, doc().layers.roots.front()->id);
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(state(), frozen);
  EXPECT_EQ(textsInScene(), 0u);

  // The undo brought the layer back under its old id, so it can be fetched again. The lock is set
  // before the state is taken, which leaves the refused reopening as the only thing that could
  // change it.
  smart(id)->locked = true;
  const std::string locked = state();
  EXPECT_EQ(job().reopenTypeLayerForEditing(id), 0u);
  EXPECT_EQ(state(), locked);
}

TEST_F(TypeLayersTest, reopening_after_a_scale_or_rotation_maps_the_element) {
  open();
  ASSERT_TRUE(job().createAreaTextAt(20, 30, 200, 100));
  const Node* text = selectedText();
  ASSERT_NE(text, nullptr);
  const std::uint64_t id = freezeSelected();
  ASSERT_NE(id, 0u);
  photodoc::SmartObjectLayer* layer = smart(id);
  const photodoc::PlacementMatrix original = layer->placement_matrix;
  // Twice as large about the layer's top-left corner.
  photodoc::PlacementMatrix scaled = original;
  // The scale goes from 1 to 2 while the translation in entries 4 and 5 stays, so the layer's
  // top-left corner keeps its place and the rest grows away from it.
  scaled[0] = 2;
  scaled[3] = 2;
  layer->placement_matrix = scaled;
  const std::uint64_t node = job().reopenTypeLayerForEditing(id);
  ASSERT_NE(node, 0u);
  const Node* back = scene().find(node);
  ASSERT_NE(back, nullptr);
  // An even scale is written into the element's own numbers: the size 24 becomes 48 and the area
  // 200 by 100 becomes 400 by 200. The text stays plain type that can go on being edited, with no
  // transform.
  EXPECT_EQ(back->attr("font-size"), "48");
  EXPECT_EQ(back->attr("data-wexo-area"), "400,200");
  const double e = original[4], f = original[5];
  // The distance from the layer's corner doubles and the corner stays. With a corner at 18, for
  // instance, the x of 20 lies 2 inside it and goes to 2 * 2 + 18 = 22.
  EXPECT_DOUBLE_EQ(back->num_attr("x", 0), 2 * (20 - e) + e);
  EXPECT_DOUBLE_EQ(back->num_attr("y", 0), 2 * (30 - f) + f);
  const Node& first = back->children.front();
  EXPECT_EQ(svgscene::local_name(first.tag), "tspan");
  // The line elements carry positions of their own, so they have to be mapped along with the
  // parent; the first line sits below the top of the area.
  EXPECT_GT(first.num_attr("y", 0), back->num_attr("y", 0));
  EXPECT_EQ(back->find_attr("transform"), nullptr);
  ASSERT_TRUE(model_->undo());

  // Fetched again after the undo, as the pointer from before the reopening no longer counts.
  layer = smart(id);
  // A quarter turn: x becomes 300 - y and y becomes the old x, so (10, 0) lands on (300, 10).
  // Position and size attributes can't express a rotation, so this time the element must carry a
  // matrix.
  layer->placement_matrix = {0, 1, -1, 0, 300, 0};
  const std::uint64_t turned = job().reopenTypeLayerForEditing(id);
  ASSERT_NE(turned, 0u);
  // rfind with position 0 tests only the start of the string, leaving the matrix's numbers open.
  EXPECT_EQ(scene().find(turned)->attr("transform").rfind("matrix(", 0), 0u);
}

TEST_F(TypeLayersTest, reopening_the_bottom_or_only_layer_picks_the_layer_above_or_the_group) {
  open();
  ASSERT_TRUE(job().createPointTextAt(20, 60));
  const std::uint64_t id = freezeSelected();
  // Bottom of the roots: the layer above becomes active.
  ASSERT_TRUE(doc().layers.move(id, 0, 0));
  doc().active_layer = id;
  const std::uint64_t background = doc().layers.roots[1]->id;
  ASSERT_NE(job().reopenTypeLayerForEditing(id), 0u);
  EXPECT_EQ(doc().active_layer, background);
  // Brings the type layer back under the same id, ready to be moved into the group.
  ASSERT_TRUE(model_->undo());

  // The only layer of a group: the group.
  std::unique_ptr<photodoc::Layer> group = std::make_unique<photodoc::GroupLayer>();
  const std::uint64_t groupId = doc().layers.insert(group, 0, -1);
  ASSERT_TRUE(doc().layers.move(id, groupId, 0));
  doc().active_layer = id;
  // The hit test looks inside groups as well, not just at the roots.
  EXPECT_EQ(job().typeLayerAt(60, 55), id);
  ASSERT_NE(job().reopenTypeLayerForEditing(id), 0u);
  // The group has no other child to choose, so the group itself becomes active instead of leaving
  // the document without an active layer.
  EXPECT_EQ(doc().active_layer, groupId);
}

TEST_F(TypeLayersTest, scaling_area_type_reflows_it_in_the_new_box) {
  open();
  ASSERT_TRUE(job().createAreaTextAt(20, 30, 200, 100));
  const std::uint64_t id = freezeSelected();
  ASSERT_NE(id, 0u);
  const photodoc::IRect bounds = smart(id)->placement_bounds;
  const std::size_t steps = labels().size();
  // The box the layer already has counts as done: the answer is true, yet no step is added. The
  // rectangle after it has top and bottom both at 10, so it has no height and is refused.
  EXPECT_TRUE(job().reflowAreaTypeLayer(id, bounds));
  EXPECT_EQ(labels().size(), steps);
  EXPECT_FALSE(job().reflowAreaTypeLayer(id, photodoc::IRect{10, 10, 10, 20}));

  // Wider and shorter through the layer scaling: the text is laid out
  // again, not stretched.
  const photodoc::IRect wide{bounds.top, bounds.left, bounds.top + 60, bounds.left + 340};
  std::string error;
  // Called through the ordinary layer scaling to show that area type is sent on to the reflow: the
  // label is the reflow's own, and the matrix keeps its scale of 1.
  ASSERT_TRUE(model_->transforms().scaleLayer(id, wide.top, wide.left, wide.bottom, wide.right, &error)) << error;
  EXPECT_EQ(labels().back(), "Resize Type Box");
  photodoc::SmartObjectLayer* layer = smart(id);
  EXPECT_DOUBLE_EQ(layer->placement_matrix[0], 1.0);
  EXPECT_EQ(layer->placement_bounds.left, wide.left);
  EXPECT_EQ(layer->placement_bounds.right, wide.right);
  const std::string source = source_of(layer);
  // The new width of 340 less the margin of 2 on each side is 336. The search stops before the
  // comma, so the height and any fraction are left open.
  EXPECT_NE(source.find("data-wexo-area=\"336"), std::string::npos) << source;
  const std::string resized = state();
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(smart(id)->placement_bounds, bounds);
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(state(), resized);

  // A box too small for the text grows the area to fit it.
  const photodoc::IRect tiny{bounds.top, bounds.left, bounds.top + 10, bounds.left + 200};
  // Only 10 pixels high, which can't hold the wrapped lines. The width is kept to and the height
  // gives way, so no text is cut off.
  ASSERT_TRUE(job().reflowAreaTypeLayer(id, tiny));
  EXPECT_GT(smart(id)->placement_bounds.height(), 40);

  // Moving the box by one pixel is a step too.
  const photodoc::IRect now = smart(id)->placement_bounds;
  const std::size_t before = labels().size();
  // The size is unchanged and only the place differs, so this must not be taken for the unchanged
  // box that makes no step.
  ASSERT_TRUE(job().reflowAreaTypeLayer(id, photodoc::IRect{now.top + 1, now.left, now.bottom + 1, now.right}));
  EXPECT_EQ(labels().size(), before + 1);
}

// ---- in one call ----

TEST_F(TypeLayersTest, one_call_create_is_one_step_with_escaped_text_and_attributes_in_place) {
  open();
  const std::string before = state();
  // Kept to show that the one-call create builds its element without leaving anything in the
  // document's paths.
  const std::string paths = doc().paths_svg;
  std::string error;
  const std::uint64_t id = job().createTypeLayerWithText(
      "Fish & <Chips>", 30, 80, {{"font-size", "36"}, {"fill", "#ff0000"}, {"font-weight", "a\"b"}}, &error);
  ASSERT_NE(id, 0u) << error;
  // The whole history, not only its last entry: opening the document leaves no label, and the
  // create adds a single one.
  EXPECT_EQ(labels(), std::vector<std::string>{"Type"});
  EXPECT_EQ(doc().paths_svg, paths);
  EXPECT_EQ(doc().active_layer, id);
  photodoc::SmartObjectLayer* layer = smart(id);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->name, "Fish & <Chips>");
  const std::string svg = source_of(layer);
  // The layer's name holds the plain characters, while the stored SVG must hold them escaped, or
  // "<Chips>" would be read back as an element.
  EXPECT_NE(svg.find(">Fish &amp; &lt;Chips&gt;</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<text x=\"30\" y=\"80\" id=\""), std::string::npos) << svg;
  // Attributes the element already has by default, such as fill and font-size, are replaced where
  // they stand. One it lacks, here font-weight, is added at the end, after the nid, with the quote
  // in its value escaped so that it can't end the attribute.
  EXPECT_NE(svg.find("fill=\"#ff0000\" font-size=\"36\" font-family=\"Helvetica\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("data-wexo-nid=\"1\" font-weight=\"a&quot;b\""), std::string::npos) << svg;
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(state(), before);
}

TEST_F(TypeLayersTest, one_call_refusals_answer_their_sentence_and_change_nothing) {
  std::string error;
  // Asked before open(), so there is a model but no document yet.
  EXPECT_EQ(job().createTypeLayerWithText("a", 0, 0, {}, &error), 0u);
  EXPECT_EQ(error, "there is no raster document.");
  open();
  struct Case {
    const char* name;
    std::string text;
    WexoTypeAttributes attributes;
    std::string message;
  };
  // The last row is one byte over the limit of 100000, and the size in the row before is far over
  // 1296. "onload" and "x" are both turned away by name: one is no text style, the other would
  // compete with the position given as an argument.
  const Case cases[] = {
      {"empty", "", {}, "the text is empty."},
      {"script", "a", {{"onload", "alert(1)"}}, "the attribute \"onload\" is not a text presentation attribute"},
      {"position", "a", {{"x", "4"}}, "the attribute \"x\" is not a text presentation attribute"},
      {"huge size", "a", {{"font-size", "100000"}}, "font-size must be a number above 0 and at most 1296."},
      {"long text", std::string(100001, 'a'), {}, "the text is longer than 100000 bytes."},
  };
  const std::string before = state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    error.clear();
    EXPECT_EQ(job().createTypeLayerWithText(c.text, 10, 10, c.attributes, &error), 0u);
    // Compared by its beginning only, as the sentence about an attribute may go on after the part
    // given in the table.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
  EXPECT_EQ(state(), before);
  EXPECT_TRUE(labels().empty());
  {
    // In a block of its own so that the transaction is rolled back and gone before the next
    // refusal is tried; otherwise that call would answer with this sentence again.
    photodoc::PixelTx open_step(model_->history(), doc(), "Other");
    EXPECT_EQ(job().createTypeLayerWithText("a", 0, 0, {}, &error), 0u);
    EXPECT_EQ(error, "another editing gesture is in progress.");
    open_step.rollback();
  }
  // Without a text measure the text cannot be laid out.
  svgscene::set_text_measure_hook({});
  // The missing measure must lead to a refusal, not to a layer with an empty box. The hook is put
  // back right after, before anything else needs it.
  EXPECT_EQ(job().createTypeLayerWithText("a", 0, 0, {}, &error), 0u);
  EXPECT_EQ(error, "the text could not be measured (text engine unavailable in this process).");
  install_measure();
  EXPECT_EQ(state(), before);

  // A fresh model, so that the flat colour mode is tried on a document with no earlier layers or
  // history.
  model_ = WexoDivuzModel::create();
  open(72, 0);
  EXPECT_EQ(job().createTypeLayerWithText("a", 0, 0, {}, &error), 0u);
  EXPECT_EQ(error, "this colour mode holds a single flat Background \u2014 a type layer needs a layered mode.");
}

TEST_F(TypeLayersTest, one_call_edit_keeps_the_layer_in_its_place_in_one_step) {
  open();
  std::string error;
  const std::uint64_t first = job().createTypeLayerWithText("First", 20, 60, {{"fill", "#0000ff"}}, &error);
  const std::uint64_t second = job().createTypeLayerWithText("Second", 20, 160, {}, &error);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  // A value other than the usual full opacity, set before the state is taken, to show that the
  // edit carries the old layer's fields over to the new one.
  smart(first)->opacity = 128;
  const std::int32_t index = doc().layers.index_of(first);
  const std::string before = state();
  const std::size_t steps = labels().size();

  // Text only: the attributes stay, x and y among them.
  const std::uint64_t edited = job().editTypeLayer(first, "Changed & more", {}, &error);
  ASSERT_NE(edited, 0u) << error;
  EXPECT_EQ(labels().size(), steps + 1);
  EXPECT_EQ(labels().back(), "Edit Type");
  // The edit replaces the layer: the old id is gone and the caller must go on with the one
  // returned. Stacking index, opacity and the other layer's active state are kept.
  EXPECT_EQ(doc().layers.find(first), nullptr);
  EXPECT_EQ(doc().layers.index_of(edited), index);
  // The second layer was active when the first was edited, and stays so; only a layer that was
  // active itself should hand that on.
  EXPECT_EQ(doc().active_layer, second);
  EXPECT_EQ(smart(edited)->name, "Changed & more");
  EXPECT_EQ(smart(edited)->opacity, 128);
  std::string svg = source_of(smart(edited));
  EXPECT_NE(svg.find("x=\"20\" y=\"60\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("fill=\"#0000ff\""), std::string::npos) << svg;
  EXPECT_NE(svg.find(">Changed &amp; more</text>"), std::string::npos) << svg;

  // Attributes only: the text stays and is measured again.
  const photodoc::IRect small = smart(edited)->placement_bounds;
  // An empty text means "keep the text", not "clear it". The larger size needs a new measure,
  // which the wider bounds show.
  const std::uint64_t bigger = job().editTypeLayer(edited, "", {{"font-size", "48"}}, &error);
  ASSERT_NE(bigger, 0u) << error;
  EXPECT_GT(smart(bigger)->placement_bounds.width(), small.width());
  svg = source_of(smart(bigger));
  EXPECT_NE(svg.find(">Changed &amp; more</text>"), std::string::npos) << svg;

  // One undo for each edit. The first layer is then back under its old id, which the refusals
  // below rely on.
  ASSERT_TRUE(model_->undo());
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(state(), before);

  const std::string now = state();
  struct Case {
    const char* name;
    std::uint64_t id;
    std::string text;
    std::string message;
  };
  // The first row passes a good layer with neither text nor attributes, so the request itself is
  // refused. The other two fail on the layer: one holds pixels, the other does not exist.
  const Case cases[] = {
      {"nothing", first, "", "nothing to change: pass text and/or attributes."},
      {"pixel layer", doc().layers.roots.front()->id, "x", "this layer is not an editable type layer (or it is locked)."},
      {"missing", 999, "x", "this layer is not an editable type layer (or it is locked)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(job().editTypeLayer(c.id, c.text, {}, &error), 0u);
    EXPECT_EQ(error, c.message);
  }
  smart(first)->locked = true;
  EXPECT_EQ(job().editTypeLayer(first, "x", {}, &error), 0u);
  EXPECT_EQ(error, "this layer is not an editable type layer (or it is locked).");
  // Unlocked again because the lock is part of the document; left on, it could make the comparison
  // with the earlier state fail.
  smart(first)->locked = false;
  EXPECT_EQ(state(), now);
}

TEST_F(TypeLayersTest, a_layer_made_in_one_call_reopens_into_the_paths_scene) {
  open(300);
  std::string error;
  const std::uint64_t id = job().createTypeLayerWithText("Reopen me", 50, 120, {}, &error);
  ASSERT_NE(id, 0u) << error;
  const photodoc::IRect bounds = smart(id)->placement_bounds;
  // A layer made in one call never was in the paths scene, yet it must reopen just like a frozen
  // one, with the position it was given.
  const std::uint64_t node = job().reopenTypeLayerForEditing(id);
  ASSERT_NE(node, 0u);
  const Node* text = scene().find(node);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->attr("x"), "50");
  EXPECT_EQ(text->attr("y"), "120");
  // Frozen again at the same place.
  const svgscene::Rect ink = inkOf(*text);
  // The ink box of the reopened text, with the same margin and rounding, must give the same pixel
  // bounds. A shift in either direction of the round trip would show here, and would add up with
  // each further edit.
  const std::uint64_t again = job().createTypeLayerFromPathsText(node, ink.x0, ink.y0, ink.x1, ink.y1);
  ASSERT_NE(again, 0u);
  EXPECT_EQ(smart(again)->placement_bounds, bounds);
}

}  // namespace

}  // namespace skiabridge

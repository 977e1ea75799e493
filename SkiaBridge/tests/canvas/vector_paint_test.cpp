// The paint job of the vector facade: colours, gradients and stop colours,
// Switch fill and stroke, the eyedropper, and the live previews that clear
// back to the same text byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "SkiaBridge/vector-facade/transform.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// Runs the paint commands and their previews on one shared drawing, loaded anew for each model so
// that cases do not affect each other. A preview writes straight into the live tree without an
// undo step, and clearing it must give back the exact text; a command first rolls an open preview
// back and then makes one step. Two rects share the gradient "lg", one keeps its fill in a style,
// and a nested group holds shapes with and without a fill, which gives the commands their special
// cases.
const std::string kArt = in_layer(
    "<defs><linearGradient id=\"lg\"><stop offset=\"0\" stop-color=\"#000000\"/><stop offset=\"1\" "
    "stop-color=\"#ffffff\"/></linearGradient></defs>"
    "<rect id=\"r\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/>"
    "<line id=\"l\" data-wexo-nid=\"2\" x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\" stroke=\"#000000\"/>"
    "<g id=\"g\" data-wexo-nid=\"3\"><rect id=\"g1\" data-wexo-nid=\"4\" x=\"0\" y=\"20\" width=\"5\" height=\"5\" "
    "fill=\"#00ff00\"/><line id=\"g2\" data-wexo-nid=\"5\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/><g id=\"gg\" "
    "data-wexo-nid=\"6\"><circle id=\"gc\" data-wexo-nid=\"7\" cx=\"5\" cy=\"5\" r=\"2\"/></g></g>"
    "<rect id=\"u1\" data-wexo-nid=\"8\" x=\"0\" y=\"40\" width=\"10\" height=\"10\" fill=\"url(#lg)\"/>"
    "<rect id=\"u2\" data-wexo-nid=\"9\" x=\"20\" y=\"40\" width=\"10\" height=\"10\" fill=\"url(#lg)\"/>"
    "<rect id=\"s\" data-wexo-nid=\"10\" x=\"0\" y=\"60\" width=\"10\" height=\"10\" "
    "style=\"fill:#0000ff;stroke-width:2\"/>");

TEST(VectorPaint, preview_colours) {
  // Bare hex digits get a "#" and keep their case, so "ABC" becomes "#ABC". The name "red" has
  // three letters too, but "r" is no hex digit and it stays as it is. The value "one" is read as
  // "none".
  struct Case {
    const char* value;
    const char* written;
  } cases[] = {{"ff0000", "#ff0000"}, {"#00f", "#00f"}, {"red", "red"}, {"none", "none"},
               {"one", "none"},       {"url(#lg)", "url(#lg)"},  {"ABC", "#ABC"}};
  for (const Case& c : cases) {
    ModelFixture f(kArt);
    const std::string before = *f.model.serializeMaster();
    ASSERT_TRUE(f.model.paint().setColorPreview({"1"}, "fill", c.value)) << c.value;
    EXPECT_EQ(f.attr("r", "fill"), c.written) << c.value;
    EXPECT_TRUE(f.model.hasPreview());
    // The new colour is in the tree already, yet there is nothing to undo: a preview is not a step
    // until something commits it.
    EXPECT_FALSE(f.model.canUndo());
    f.model.paint().clearPreview();
    EXPECT_EQ(*f.model.serializeMaster(), before) << c.value;
  }
}

TEST(VectorPaint, fill_preview_of_a_group_passes_lines_and_groups_by) {
  ModelFixture f(kArt);
  // Nid "3" is the outer group. The colour goes down to the rect and, through the inner group, to
  // the circle; the line is passed by because it takes no fill.
  ASSERT_TRUE(f.model.paint().setColorPreview({"3"}, "fill", "123456"));
  EXPECT_EQ(f.attr("g1", "fill"), "#123456");
  EXPECT_EQ(f.attr("gc", "fill"), "#123456");
  EXPECT_FALSE(f.has("g2", "fill"));
  EXPECT_FALSE(f.has("g", "fill"));
  EXPECT_FALSE(f.has("gg", "fill"));
  ASSERT_TRUE(f.model.paint().setColorPreview({"3"}, "stroke", "123456"));
  // The same line does take a stroke, so what is passed by depends on which paint is set.
  EXPECT_EQ(f.attr("g2", "stroke"), "#123456");
  EXPECT_FALSE(f.has("g1", "fill") && f.attr("g1", "fill") == "#123456");  // the fill preview was rolled back
  // Nids that name nothing end the open preview and open none.
  EXPECT_FALSE(f.model.paint().setColorPreview({"99"}, "fill", "123456"));
  // The stroke preview from above was still open, so this shows that it ended although the new
  // call failed.
  EXPECT_FALSE(f.model.hasPreview());
}

TEST(VectorPaint, leaf_elements_flatten_groups_and_links_only) {
  ModelFixture f(in_layer("<g id=\"g\"><a id=\"a\"><path id=\"p1\" d=\"M0 0\"/><path id=\"p2\" d=\"M0 0\"/>text</a>"
                          "</g><svg:g id=\"x\"/>"));
  std::vector<std::uint64_t> out;
  wexo_leaf_elements(*f.node("g"), out);
  // The ids come in document order, and the loose text inside the link adds none.
  EXPECT_EQ(out, (std::vector<std::uint64_t>{f.node("p1")->id, f.node("p2")->id}));
  out.clear();
  wexo_leaf_elements(*f.node("x"), out);
  // The prefixed tag "svg:g" does not count as a group, so the node is returned as a leaf itself.
  EXPECT_EQ(out, std::vector<std::uint64_t>{f.node("x")->id});
}

TEST(VectorPaint, stop_colour_preview_clamps_the_index_and_edits_a_shared_gradient_once) {
  // The gradient has two stops, so the index is held between 0 and 1: -3 edits the first and 99
  // the last. The second member is the index of the stop expected to change, as text.
  struct Case {
    std::int64_t index;
    const char* stop;
  } cases[] = {{-3, "0"}, {0, "0"}, {1, "1"}, {99, "1"}};
  for (const Case& c : cases) {
    ModelFixture f(kArt);
    const std::string before = *f.model.serializeMaster();
    // Both rects refer to the same gradient, which is edited in place and not copied for each.
    ASSERT_TRUE(f.model.paint().setGradientStopColorPreview({"8", "9"}, "fill", c.index, "ff0000"));
    const svgscene::Node* gradient = f.node("lg");
    std::vector<std::string> colours;
    for (const svgscene::Node& stop : gradient->children) colours.push_back(stop.attr("stop-color"));
    EXPECT_EQ(colours[std::stoi(c.stop)], "#ff0000") << c.index;
    EXPECT_EQ(f.model.transforms().previewLabel(), VectorPaint::kStopPreview);
    f.model.paint().clearPreview();
    EXPECT_EQ(*f.model.serializeMaster(), before);
  }
  ModelFixture f(kArt);
  // The line has no fill and the rect below has a plain colour. Neither leads to a gradient, so no
  // preview may be opened.
  EXPECT_FALSE(f.model.paint().setGradientStopColorPreview({"2"}, "fill", 0, "ff0000"));
  EXPECT_FALSE(f.model.paint().setGradientStopColorPreview({"1"}, "fill", 0, "ff0000"));
  EXPECT_FALSE(f.model.hasPreview());
}

TEST(VectorPaint, colour_commands_roll_an_open_preview_back_first) {
  ModelFixture f(kArt);
  ASSERT_TRUE(f.model.paint().setColorPreview({"1"}, "fill", "0000ff"));
  // The preview shows the colour the command sets: it must still make a step.
  ASSERT_TRUE(f.model.paint().setColor({"1"}, "fill", "#0000ff"));
  EXPECT_FALSE(f.model.hasPreview());
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Fill Color"});
  ASSERT_TRUE(f.model.undo());
  // Red, not the blue of the preview: the step was recorded against the tree as it was before the
  // preview.
  EXPECT_EQ(f.attr("r", "fill"), "#ff0000");
  // "Stroke" with a capital is the fill.
  ASSERT_TRUE(f.model.paint().setColor({"1"}, "Stroke", "#00ff00"));
  EXPECT_EQ(f.model.undoLabel(), "Fill Color");

  // The selection's own nodes, under a move preview: the move is rolled back
  // before the step, which holds the fill alone.
  ModelFixture s(kArt);
  const std::string loaded = *s.model.serializeMaster();
  // Selects the very nodes that are previewed and painted, in an order other than the document's,
  // so the rollback and the paint meet on the same nodes.
  s.scene().selection = s.model.masterNodeIdsForNids({"4", "1"});
  ASSERT_TRUE(s.model.transforms().movePreview({"4", "1"}, 5, 5));
  ASSERT_TRUE(s.model.paint().setColor({"4", "1"}, "fill", "#123456"));
  EXPECT_FALSE(s.model.hasPreview());
  EXPECT_FALSE(s.has("r", "transform"));
  // A move could be written as a transform or into the coordinates, so both are checked.
  EXPECT_EQ(s.attr("r", "x"), "0");
  EXPECT_EQ(s.attr("g1", "fill"), "#123456");
  EXPECT_EQ(s.attr("r", "fill"), "#123456");
  ASSERT_TRUE(s.model.undo());
  // One undo brings back the loaded text, which would fail if part of the move had slipped into
  // the step.
  EXPECT_EQ(*s.model.serializeMaster(), loaded);
}

// A colour given the selection already resolved paints as one given the
// nids alone; a resolution of another length is not trusted. The swatch
// ids are new each time, so the texts are compared without them.
TEST(VectorPaint, colours_given_the_resolved_nids_paint_as_by_the_nids) {
  const auto without_swatch_ids = [](const std::string& text) {
    // Only the value is cut: se:name="abc" becomes se:name. An attribute present in one text and
    // absent from the other still makes them differ.
    static const std::regex ids("(se:[a-z-]+)=\"[^\"]*\"");
    return std::regex_replace(text, ids, "$1");
  };
  // These cover a group among shapes, a lone line, a nid given twice, a nid that names nothing,
  // and shapes with a shared gradient. Some may paint nothing, so the three results are compared
  // with each other and not with true.
  const std::vector<std::vector<std::string>> selections = {
      {"1", "3", "10"}, {"2"}, {"4", "4"}, {"99", "1"}, {"8", "9", "7"}};
  for (const std::vector<std::string>& nids : selections) {
    SCOPED_TRACE(::testing::PrintToString(nids));
    ModelFixture by_nids(kArt);
    ModelFixture resolved(kArt);
    ModelFixture mismatched(kArt);
    // An open preview is rolled back first on each road.
    for (ModelFixture* f : {&by_nids, &resolved, &mismatched}) {
      ASSERT_TRUE(f->model.transforms().movePreview({"1"}, 5, 5));
    }
    const bool painted = by_nids.model.paint().setColor(nids, "fill", "#123456");
    // The nids are resolved before setColor runs, while the move preview is still open, so the
    // node ids must stay valid through the rollback.
    EXPECT_EQ(resolved.model.paint().setColor(nids, wexo_resolve_nids(resolved.scene(), nids), "fill", "#123456"),
              painted);
    // The empty list is shorter than every selection above, which makes the job fall back to
    // resolving the nids itself.
    EXPECT_EQ(mismatched.model.paint().setColor(nids, std::vector<std::uint64_t>{}, "fill", "#123456"), painted);
    const std::string text = without_swatch_ids(*by_nids.model.serializeMaster());
    EXPECT_EQ(without_swatch_ids(*resolved.model.serializeMaster()), text);
    EXPECT_EQ(without_swatch_ids(*mismatched.model.serializeMaster()), text);
    EXPECT_EQ(resolved.model.undoStackLabels(), by_nids.model.undoStackLabels());
  }
}

TEST(VectorPaint, switch_paint_and_eyedropper_read_paints_in_style_too) {
  ModelFixture f(kArt);
  ASSERT_TRUE(f.model.paint().switchPaint({"10", "1"}));
  EXPECT_EQ(f.model.undoLabel(), "Switch fill and stroke");
  EXPECT_EQ(f.attr("s", "fill"), "none");
  EXPECT_EQ(f.attr("s", "stroke"), "#0000ff");
  // The fill has left the style and now sits in attributes. The unrelated stroke-width stays
  // behind, written out again in the style's own spacing.
  EXPECT_EQ(f.attr("s", "style"), "stroke-width: 2;");
  EXPECT_EQ(f.attr("r", "stroke"), "#ff0000");
  // The rect had no stroke, and a missing paint is swapped in as an explicit "none". Leaving the
  // fill out would show SVG's default black.
  EXPECT_EQ(f.attr("r", "fill"), "none");
  // Neither a fill nor a stroke: nothing to switch.
  EXPECT_FALSE(f.model.paint().switchPaint({"7"}));

  ModelFixture e(kArt);
  // The source keeps its paints in a style and has no stroke at all, so the targets get its fill
  // and width and a stroke of "none".
  ASSERT_TRUE(e.model.paint().eyedropperApply("10", {"1", "2"}));
  EXPECT_EQ(e.model.undoLabel(), "Eyedropper");
  EXPECT_EQ(e.attr("r", "fill"), "#0000ff");
  EXPECT_EQ(e.attr("r", "stroke-width"), "2");
  EXPECT_EQ(e.attr("r", "stroke"), "none");
  EXPECT_FALSE(e.has("l", "fill"));  // lines take no fill
  // A source without a fill gives black.
  ASSERT_TRUE(e.model.paint().eyedropperApply("7", {"1"}));
  // Black is what SVG paints when no fill is given, so the target looks like the source.
  EXPECT_EQ(e.attr("r", "fill"), "#000000");
}

TEST(VectorPaint, eyedropper_switches_and_background_fill) {
  ModelFixture f(in_layer("<rect id=\"src\" data-wexo-nid=\"1\" fill=\"#111111\" opacity=\"0.5\" width=\"1\" "
                          "height=\"1\"/><g id=\"g\" data-wexo-nid=\"2\"><rect id=\"in\" data-wexo-nid=\"3\" "
                          "fill=\"#222222\" width=\"1\" height=\"1\"/></g>"));
  f.model.paint().setEyedropperOptions({.fill = false, .stroke = false, .stroke_weight = false, .opacity = true});
  ASSERT_TRUE(f.model.paint().eyedropperApply("1", {"2"}));
  EXPECT_EQ(f.attr("g", "opacity"), "0.5");
  // Opacity goes on the group alone, while a fill goes to the shapes inside. Set on both, the two
  // would multiply: 0.5 * 0.5 = 0.25.
  EXPECT_FALSE(f.has("in", "opacity"));
  EXPECT_EQ(f.attr("in", "fill"), "#222222");
  // The default options let fill and stroke through again, which the next call relies on.
  f.model.paint().setEyedropperOptions({});
  ASSERT_TRUE(f.model.paint().eyedropperApplyBackgroundFill(std::nullopt, {"2"}));
  // No background colour was given, so white is used.
  EXPECT_EQ(f.attr("in", "fill"), "#ffffff");
  EXPECT_EQ(f.attr("in", "stroke"), "none");
  // The shape already has this paint, so the second call changes nothing and says so.
  EXPECT_FALSE(f.model.paint().eyedropperApplyBackgroundFill("#ffffff", {"2"}));
}

TEST(VectorPaint, non_scaling_stroke_switch) {
  ModelFixture f(kArt);
  // Switching off what was never on changes nothing and must not leave a step.
  EXPECT_FALSE(f.model.paint().setNonScalingStroke({"1", "2"}, false));
  EXPECT_FALSE(f.model.canUndo());
  ASSERT_TRUE(f.model.paint().setNonScalingStroke({"1", "2"}, true));
  EXPECT_EQ(f.attr("l", "vector-effect"), "non-scaling-stroke");
  EXPECT_EQ(f.model.undoLabel(), "Vector Effect");
  ASSERT_TRUE(f.model.paint().setNonScalingStroke({"1", "2"}, false));
  // Once it has been on, switching off writes "none" and keeps the attribute.
  EXPECT_EQ(f.attr("r", "vector-effect"), "none");
}

// The second stop leaves colour and opacity open, so the tests also see the defaults, black and
// fully opaque.
const std::vector<WexoGradientStopArgs> kTwoStops = {{0.0, "#ff0000", 1.0}, {1.0, std::nullopt, std::nullopt}};

TEST(VectorPaint, gradient_preview_commits_once_and_clears_byte_for_byte) {
  ModelFixture f(kArt);
  const std::string before = *f.model.serializeMaster();
  ASSERT_TRUE(f.model.paint().setGradientPreview({"1"}, "fill", "linear", 0, "repeat", kTwoStops, std::nullopt));
  // Only the start is compared, because the id of the new gradient is chosen by the job.
  EXPECT_EQ(f.attr("r", "fill").substr(0, 5), "url(#");
  f.model.paint().clearPreview();
  EXPECT_EQ(*f.model.serializeMaster(), before);
  EXPECT_FALSE(f.model.canUndo());

  ASSERT_TRUE(f.model.paint().setGradientPreview({"1"}, "stroke", "radial", 0, "pad", kTwoStops, std::nullopt));
  // Returns how many were committed. The commit uses the preview up, so the second call below
  // finds none and returns 0.
  EXPECT_EQ(f.model.paint().commitGradientPreview("stroke"), 1);
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Stroke Color"});
  EXPECT_EQ(f.model.paint().commitGradientPreview("stroke"), 0);
  const auto read = f.model.paint().gradient({"1"}, "stroke");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->type, "radial");
  // An angle belongs to linear gradients only, so a radial one reports none, and the linear one
  // read below reports no start radius.
  EXPECT_FALSE(read->angle.has_value());
  ASSERT_EQ(read->stops.size(), 2u);
  EXPECT_EQ(read->stops[1].color, "#000000");
  const auto fill = f.model.paint().gradient({"8"}, "fill");
  ASSERT_TRUE(fill.has_value());
  EXPECT_EQ(fill->type, "linear");
  EXPECT_TRUE(fill->angle.has_value());
  EXPECT_FALSE(fill->start_radius.has_value());
  EXPECT_FALSE(f.model.paint().gradient({"2"}, "fill").has_value());
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
}

TEST(VectorPaint, gradient_commit_takes_no_other_kind_of_preview) {
  ModelFixture f(kArt);
  ASSERT_TRUE(f.model.paint().setColorPreview({"1"}, "fill", "0000ff"));
  // An open preview is not enough; it has to be a gradient preview. The colour preview is left
  // open and uncommitted.
  EXPECT_EQ(f.model.paint().commitGradientPreview("fill"), 0);
  EXPECT_TRUE(f.model.hasPreview());
  EXPECT_FALSE(f.model.canUndo());
}

TEST(VectorPaint, gradient_arguments) {
  svgscene::GradientSpec spec;
  // One stop does not make a gradient; at least two are needed.
  EXPECT_FALSE(wexo_gradient_spec_from_args("linear", std::nullopt, {{0.0, "#fff", 1.0}}, std::nullopt, 0, &spec));
  ASSERT_TRUE(wexo_gradient_spec_from_args("Radial", "pad", kTwoStops, std::nullopt, 30, &spec));
  // The kind is matched by case: "Radial" with a capital is not recognised and falls back to
  // linear.
  EXPECT_EQ(spec.kind, svgscene::GradientKind::linear);
  // "pad" is SVG's own default for the spread, so it is held as an empty string, while "repeat" is
  // kept below.
  EXPECT_EQ(spec.spread_method, "");
  EXPECT_EQ(spec.angle, 30);
  EXPECT_EQ(spec.stops[1].color, "#000000");
  EXPECT_EQ(spec.stops[1].opacity, 1);
  ASSERT_TRUE(wexo_gradient_spec_from_args("conical", "repeat", kTwoStops, WexoGradientParams{0.1, std::nullopt, 0.2},
                                           0, &spec));
  EXPECT_EQ(spec.kind, svgscene::GradientKind::conical);
  EXPECT_EQ(spec.spread_method, "repeat");
  EXPECT_EQ(spec.start_radius, 0.1);
  // A radius that was not given stays unset and gets no default here.
  EXPECT_FALSE(spec.end_radius.has_value());
  ModelFixture f(kArt);
  ASSERT_TRUE(f.model.paint().setGradientPreview({"1"}, "fill", "linear", 0, std::nullopt, kTwoStops, std::nullopt));
  // Too few stops again, this time through the preview call and with a valid preview open.
  EXPECT_FALSE(f.model.paint().setGradientPreview({"1"}, "fill", "linear", 0, std::nullopt, {{}}, std::nullopt));
  EXPECT_FALSE(f.model.hasPreview());  // the earlier one is gone too
}

}  // namespace

}  // namespace skiabridge

/*
 * Checks how a GradientSpec becomes SVG markup and how that markup gets attached to a fill or
 * stroke. The builder tests compare serialised elements, so attribute order and rounding are part
 * of what they pin down. The set_gradient tests go through a whole scene: targets are resolved,
 * their bounds measured, a matching definition reused or a new one added, and an undo step
 * recorded. Where a test calls set_gradient again, the later call sees the definitions and history
 * left by the earlier one. The last two tests cover a transaction owned by the caller and the
 * bounds walk by itself.
 */
#include "vector-engine/effects/gradient_definitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// One stop is opaque and the other is not, so the full markup shows both forms: opacity 1 leaves
// stop-opacity out, while 0.5 writes it.
GradientSpec two_stops(GradientKind kind) {
  GradientSpec spec;
  spec.kind = kind;
  spec.stops = {{0, "#f00", 1}, {1, "#00f", 0.5}};
  return spec;
}

// Dropping the children after the build leaves just the start and end tags, so geometry attributes
// can be compared without repeating the stops.
std::string attrs_of(const GradientSpec& spec) {
  Node built = build_gradient_element(spec);
  built.children.clear();
  return to_xml(built);
}

TEST(BuildGradientElement, linear_directions_and_the_full_markup) {
  // The line passes through the box centre with length 1, and the angle turns counter-clockwise
  // although y grows downwards. At 45 degrees half the line spans 0.5 * cos 45 = 0.3536 on each
  // axis, so x1 = 0.5 - 0.3536 = 0.1464 and y1 = 0.5 + 0.3536 = 0.8536.
  struct Case {
    double angle;
    const char* coords;
  } cases[] = {{0, R"~(x1="0" y1="0.5" x2="1" y2="0.5")~"},
               {90, R"~(x1="0.5" y1="1" x2="0.5" y2="0")~"},
               {45, R"~(x1="0.1464" y1="0.8536" x2="0.8536" y2="0.1464")~"}};
  for (const Case& c : cases) {
    GradientSpec spec = two_stops(GradientKind::linear);
    spec.angle = c.angle;
    EXPECT_EQ(attrs_of(spec), std::string(R"~(<linearGradient gradientUnits="objectBoundingBox" )~") + c.coords +
                                  "></linearGradient>");
  }
  GradientSpec spec = two_stops(GradientKind::linear);
  spec.spread_method = "reflect";
  // With user_space set, the end points come from x1, y1, x2 and y2 instead of the angle. Numbers
  // are rounded to four decimals, so 4.123456 is written as 4.1235.
  spec.user_space = true;
  spec.gradient_transform = "rotate(10)";
  spec.x1 = 1;
  spec.y1 = 2;
  spec.x2 = 3;
  spec.y2 = 4.123456;
  EXPECT_EQ(to_xml(build_gradient_element(spec)),
            R"~(<linearGradient gradientUnits="userSpaceOnUse" spreadMethod="reflect" gradientTransform="rotate(10)" )~"
            R"~(x1="1" y1="2" x2="3" y2="4.1235"><stop offset="0" stop-color="#f00"/>)~"
            R"~(<stop offset="1" stop-color="#00f" stop-opacity="0.5"/></linearGradient>)~");
}

TEST(BuildGradientElement, radial_conical_and_sweep_encodings) {
  GradientSpec radial = two_stops(GradientKind::radial);
  EXPECT_EQ(attrs_of(radial), R"~(<radialGradient gradientUnits="objectBoundingBox" cx="0.5" cy="0.5" r="0.5"></radialGradient>)~");
  // The focus is compared with the centre after rounding: 0.50001 becomes 0.5, equals cx, and is
  // left out. As soon as fy differs, fx and fy are both written, fx as its rounded 0.5.
  radial.fx = 0.50001;
  EXPECT_EQ(attrs_of(radial), R"~(<radialGradient gradientUnits="objectBoundingBox" cx="0.5" cy="0.5" r="0.5"></radialGradient>)~");
  radial.fy = 0.3;
  EXPECT_EQ(attrs_of(radial),
            R"~(<radialGradient gradientUnits="objectBoundingBox" cx="0.5" cy="0.5" r="0.5" fx="0.5" fy="0.3"></radialGradient>)~");

  GradientSpec conical = two_stops(GradientKind::conical);
  // The focus sits focus_offset away from the centre, here 0.5 + 0.2 = 0.7, and end_radius is
  // written as r. The data attribute lists focus x, focus y, start radius, centre x, centre y and
  // end radius, because plain radial attributes here carry no start radius.
  conical.start_radius = 0.1;
  conical.end_radius = 0.6;
  conical.focus_offset = 0.2;
  conical.r = 9;  // not used by conical gradients
  EXPECT_EQ(attrs_of(conical),
            R"~(<radialGradient gradientUnits="objectBoundingBox" cx="0.5" cy="0.5" r="0.6" fx="0.7" fy="0.5" )~"
            R"~(data-wexo-gradient-type="conical" data-wexo-conical="0.7,0.5,0.1,0.5,0.5,0.6"></radialGradient>)~");

  GradientSpec sweep = two_stops(GradientKind::sweep);
  // The stored sweep holds centre, start and end in degrees. The start is the negated angle and
  // the end adds the span, so 30 degrees with the default full turn gives -30 and -30 + 360 = 330.
  sweep.angle = 30;
  EXPECT_NE(attrs_of(sweep).find(R"~(data-wexo-gradient-type="sweep" data-wexo-sweep="0.5,0.5,-30,330")~"),
            std::string::npos)
      << attrs_of(sweep);
  // A shorter span moves just the end: -30 + 90 = 60.
  sweep.sweep_span = 90;
  sweep.cx = 0.25;
  EXPECT_NE(attrs_of(sweep).find(R"~(data-wexo-sweep="0.25,0.5,-30,60")~"), std::string::npos) << attrs_of(sweep);
}

TEST(BuildGradientElement, stops_are_clamped_ordered_and_completed) {
  // Joins the serialised stops in child order, so the expected text checks their sequence as well
  // as their values.
  auto stops_of = [](std::vector<ColorStop> stops) {
    GradientSpec spec;
    spec.stops = std::move(stops);
    std::string out;
    for (const Node& child : build_gradient_element(spec).children) out += to_xml(child);
    return out;
  };
  // Offsets are clamped to 0..1 and then ascend: 1.2 becomes 1, -0.3 becomes 0, and the input
  // order a, b, c comes out as c, b, a.
  EXPECT_EQ(stops_of({{1.2, "a", 1}, {0.5, "b", 1}, {-0.3, "c", 1}}),
            R"~(<stop offset="0" stop-color="c"/><stop offset="0.5" stop-color="b"/><stop offset="1" stop-color="a"/>)~");
  // A lone stop is completed by a second one at offset 1 with the same colour and opacity.
  EXPECT_EQ(stops_of({{0.4, "red", 0.25}}),
            R"~(<stop offset="0.4" stop-color="red" stop-opacity="0.25"/><stop offset="1" stop-color="red" stop-opacity="0.25"/>)~");
  EXPECT_EQ(stops_of({}), R"~(<stop offset="0" stop-color="#000000"/><stop offset="1" stop-color="#000000"/>)~");
  // Stops with equal offsets keep their input order. Swapping them would turn the hard colour edge
  // around.
  EXPECT_EQ(stops_of({{0.5, "x", 1}, {0.5, "y", 1}}), R"~(<stop offset="0.5" stop-color="x"/><stop offset="0.5" stop-color="y"/>)~");
}

TEST(SetGradient, an_identical_definition_is_used_again) {
  Fixture f(R"~(<rect id="a" width="10" height="10"/><rect id="b" x="20" width="10" height="10"/>)~"
            R"~(<defs><linearGradient y2="0.5" id="old" x2="1" gradientUnits="objectBoundingBox" y1="0.5" x1="0">)~"
            R"~(<stop offset="0" stop-color="#0f0"/><stop offset="1" stop-color="#00f"/></linearGradient></defs>)~");
  GradientSpec spec = two_stops(GradientKind::linear);
  const GradientDefResult first = set_gradient(f.scene, {f.id("a")}, PaintTarget::fill, spec, "g1");
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_FALSE(first.reused);
  EXPECT_EQ(first.gradient_id, "g1");
  // The spec equals the definition made by the first call, so the proposed id g2 is dropped and
  // the stroke points at g1. A caller must therefore take the id from the result, not from its own
  // argument.
  const GradientDefResult second = set_gradient(f.scene, {f.id("b")}, PaintTarget::stroke, spec, "g2");
  EXPECT_TRUE(second.reused);
  EXPECT_EQ(second.gradient, first.gradient);
  EXPECT_EQ(f.attr("b", "stroke"), "url(#g1)");
  EXPECT_EQ(f.scene.to_xml().find("g2"), std::string::npos);
  EXPECT_EQ(f.scene.history.size(), 2u);
  EXPECT_EQ(f.scene.history[0].label, "Fill Color");
  EXPECT_EQ(f.scene.history[1].label, "Stroke Color");
  // The targets of the latest call become the selection.
  EXPECT_EQ(f.scene.selection, std::vector<std::uint64_t>{f.id("b")});
  // Attribute order and id do not matter.
  spec.stops[0].color = "#0f0";
  // Opacity 1 matches a stop that has no stop-opacity, so the spec now equals "old", although that
  // one writes its attributes in another sequence.
  spec.stops[1].opacity = 1;
  EXPECT_EQ(set_gradient(f.scene, {f.id("a")}, PaintTarget::fill, spec, "g3").gradient_id, "old");
}

TEST(SetGradient, several_targets_share_one_gradient_over_their_joint_bounds) {
  Fixture f(R"~(<rect id="a" width="10" height="10"/><rect id="b" x="20" y="5" width="10" height="20" style="fill:red;opacity:.5"/>)~"
            R"~(<g id="grp"><rect width="4" height="4"/><rect x="6" y="6" width="4" height="4"/></g>)~");
  const GradientSpec spec = two_stops(GradientKind::linear);
  // The shapes cover 0..10 by 0..10 and 20..30 by 5..25, which join to 30 by 25 at the origin. The
  // matrix stretches the unit-box gradient over that area, so the colours run across both shapes
  // once rather than starting again in each.
  const GradientDefResult two = set_gradient(f.scene, {f.id("a"), f.id("b")}, PaintTarget::fill, spec, "g1");
  ASSERT_TRUE(two.ok);
  EXPECT_EQ(f.attr("g1", "gradientUnits"), "userSpaceOnUse");
  EXPECT_EQ(f.attr("g1", "gradientTransform"), "matrix(30 0 0 25 0 0)");
  EXPECT_EQ(f.attr("a", "fill"), "url(#g1)");
  EXPECT_EQ(f.attr("b", "fill"), "url(#g1)");
  // A fill in the style would win over the fill attribute, so that declaration has to go; the rest
  // of the style is kept and written anew.
  EXPECT_EQ(f.attr("b", "style"), "opacity: .5;");

  // A single shape can use its own bounding box, which needs no transform.
  set_gradient(f.scene, {f.id("a")}, PaintTarget::fill, spec, "g2");
  EXPECT_EQ(f.attr("g2", "gradientUnits"), "objectBoundingBox");
  EXPECT_FALSE(f.has("g2", "gradientTransform"));

  // A group counts as several shapes even when it is the sole target. Its rects cover 0..4 and
  // 6..10 on both axes, hence the 10 by 10 matrix.
  set_gradient(f.scene, {f.id("grp")}, PaintTarget::fill, spec, "g3");
  EXPECT_EQ(f.attr("g3", "gradientUnits"), "userSpaceOnUse");
  EXPECT_EQ(f.attr("g3", "gradientTransform"), "matrix(10 0 0 10 0 0)");
}

TEST(SetGradient, targets_in_other_user_spaces_get_the_gradient_in_their_own_coordinates) {
  Fixture f(R"~(<rect id="a" width="10" height="10"/>)~"
            R"~(<g transform="translate(100,0)"><rect id="b" width="10" height="10"/><rect id="c" y="10" width="10" height="10"/></g>)~"
            R"~(<rect id="d" transform="scale(2)" x="5" width="5" height="5"/>)~");
  const GradientDefResult r =
      set_gradient(f.scene, {f.id("a"), f.id("b"), f.id("c"), f.id("d")}, PaintTarget::fill, two_stops(GradientKind::linear), "g1");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.gradient_id, "g1");
  // World bounds: x 0..110, y 0..20. "b" and "c" share one user space and
  // one gradient; "d" draws at twice the scale.
  EXPECT_EQ(f.attr("a", "fill"), "url(#g1)");
  EXPECT_EQ(f.attr("g1", "gradientTransform"), "matrix(110 0 0 20 0 0)");
  const std::string b = f.attr("b", "fill");
  EXPECT_EQ(b, f.attr("c", "fill"));
  EXPECT_NE(b, "url(#g1)");
  // Removes the five characters of "url(#" and the closing parenthesis, leaving the bare id.
  const std::string b_id = b.substr(5, b.size() - 6);
  // The group is shifted by 100, so its inverse moves the world matrix by -100 to land on the same
  // place.
  EXPECT_EQ(f.attr(b_id.c_str(), "gradientTransform"), "matrix(110 0 0 20 -100 0)");
  const std::string d = f.attr("d", "fill");
  const std::string d_id = d.substr(5, d.size() - 6);
  // Under scale(2) the world size is halved: 110 becomes 55 and 20 becomes 10.
  EXPECT_EQ(f.attr(d_id.c_str(), "gradientTransform"), "matrix(55 0 0 10 0 0)");
  EXPECT_EQ(f.scene.history.size(), 1u);
}

TEST(SetGradient, refusals_change_nothing) {
  Fixture f(R"~(<rect id="a"/>)~");
  // An id that resolves to no node is dropped, which leaves nothing to paint and gives the same
  // error as an empty selection.
  const GradientDefResult none = set_gradient(f.scene, {424242}, PaintTarget::fill, GradientSpec{}, "g1");
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.error, "empty selection");
  EXPECT_TRUE(f.scene.history.empty());

  // A scene parsed from empty text cannot take a definition, and the failure is reported through
  // ok and error.
  Scene empty(parse_svg(""));
  Transaction tx = empty.begin("x");
  const GradientDefResult nowhere = ensure_gradient_def(empty, tx, GradientSpec{}, "g1");
  EXPECT_FALSE(nowhere.ok);
  EXPECT_EQ(nowhere.error, "insertDef failed");
}

TEST(SetGradientPreview, works_inside_the_callers_transaction) {
  Fixture f(R"~(<rect id="a" width="10" height="10"/>)~");
  Transaction tx = f.scene.begin("gradient-preview", true);
  const GradientDefResult r = set_gradient_preview(f.scene, tx, {f.id("a")}, PaintTarget::stroke,
                                                   two_stops(GradientKind::radial), "g1");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(f.attr("a", "stroke"), "url(#g1)");
  // The preview adds its gradient and sets the stroke within the given transaction, so one
  // rollback removes both and no history entry appears.
  tx.rollback();
  EXPECT_EQ(f.attr("a", "stroke"), "");
  EXPECT_EQ(f.scene.to_xml().find("radialGradient"), std::string::npos);
  EXPECT_TRUE(f.scene.history.empty());
}

TEST(AccumulateShapeBounds, maps_shapes_through_the_transforms_below) {
  Fixture f(R"~(<g id="g"><rect width="10" height="10" transform="translate(5,5)"/><text>x</text>)~"
            R"~(<g transform="scale(2)"><circle cx="10" cy="10" r="5"/></g></g>)~");
  Rect bounds;
  int count = 0;
  // The matrix argument stands for what lies above the node. The rect lands on 105..115 by 5..15;
  // the circle, doubled to centre 20 and radius 10, lands on 110..130 by 10..30. Their union is
  // the expected box, and the text is not counted.
  accumulate_shape_bounds(*f.scene.find(f.id("g")), Mat3::translate(100, 0), bounds, count);
  EXPECT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(bounds.x0, 105);
  EXPECT_DOUBLE_EQ(bounds.y0, 5);
  EXPECT_DOUBLE_EQ(bounds.x1, 130);
  EXPECT_DOUBLE_EQ(bounds.y1, 30);
}

}  // namespace
}  // namespace svgscene

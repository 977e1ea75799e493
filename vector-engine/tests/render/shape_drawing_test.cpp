// Shapes: strokes, markers, blend modes and the element-level effects.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vector-engine/render/blend_modes.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/tests/render_support.h"

namespace svgscene {
namespace {

using testing::render_body;
using testing::Rendered;

// An empty d, a missing d and a zero width each leave no outline, so none is counted as a shape,
// even with a fill set.
TEST(ShapeDrawing, empty_path_draws_nothing) {
  const Rendered r = render_body("<path d='' fill='red'/><path fill='red'/><rect width='0' height='5'/>");
  EXPECT_EQ(r.result.shapes, 0);
}

// Aligned strokes keep their stated width on one side of the outline.
TEST(ShapeDrawing, inside_and_outside_strokes) {
  // The rectangle spans 4 to 16. An inside stroke of 4 fills x 4 to 8 and leaves the fill from 8
  // on; a centred one would cover 2 to 6, so the pixels at 2 and 7 tell the two apart.
  const Rendered inside = render_body(
      "<rect x='4' y='4' width='12' height='12' fill='#00f' stroke='#f00' stroke-width='4' "
      "data-wexo-stroke-align='inside'/>");
  EXPECT_EQ(inside.alpha(2, 10), 0);
  EXPECT_EQ(inside.pixel(4, 10), 0xFFFF0000u);
  EXPECT_EQ(inside.pixel(7, 10), 0xFFFF0000u);
  EXPECT_EQ(inside.pixel(9, 10), 0xFF0000FFu);
  EXPECT_EQ(inside.result.aligned_strokes, 1);
  // The keyword is accepted with spaces around it and in upper case. The stroke now lies at x 0 to
  // 4, and the pixel at 4 must show the fill, which a centred stroke would have covered.
  const Rendered outside = render_body(
      "<rect x='4' y='4' width='12' height='12' fill='#00f' stroke='#f00' stroke-width='4' "
      "data-wexo-stroke-align=' OUTSIDE '/>");
  EXPECT_EQ(outside.pixel(0, 10), 0xFFFF0000u);
  EXPECT_EQ(outside.pixel(3, 10), 0xFFFF0000u);
  EXPECT_EQ(outside.pixel(4, 10), 0xFF0000FFu);
  EXPECT_EQ(outside.result.aligned_strokes, 1);
}

TEST(ShapeDrawing, non_scaling_stroke_keeps_its_screen_width) {
  // Scale 2 and half a scene unit per screen pixel: the stroke of width 1 is
  // 0.25 units wide in its own coordinates, half a pixel on this canvas.
  const Rendered r = render_body(
      "<g transform='scale(2)'><line x1='0' y1='5.25' x2='10' y2='5.25' stroke='#000' stroke-width='1' "
      "vector-effect='non-scaling-stroke'/></g>",
      20, 20, [](SceneRenderer& s) { s.screen_unit = 0.5; });
  // The line's centre falls at 5.25 × 2 = 10.5 and the stroke is half a pixel wide, so it lies
  // wholly within row 10 and covers half of it: alpha near 128, and nothing in row 11.
  EXPECT_NEAR(r.alpha(5, 10), 128, 2);
  EXPECT_EQ(r.alpha(5, 11), 0);
  EXPECT_EQ(r.result.non_scaling_strokes, 1);
}

TEST(ShapeDrawing, dashes_scale_with_the_non_scaling_factor) {
  const Rendered r = render_body(
      "<g transform='scale(2)'><line x1='0' y1='5' x2='10' y2='5' stroke='#000' stroke-width='1' "
      "stroke-dasharray='4 2' style='vector-effect: non-scaling-stroke'/></g>",
      20, 20, [](SceneRenderer& s) { s.screen_unit = 0.5; });
  // Dashes of 1 and 0.5 units: two pixels on, one off.
  EXPECT_GT(r.alpha(0, 10), 0);
  // The line is centred on the edge between rows 9 and 10, so each row gets only a part of its
  // width. The checks therefore ask for some alpha, not for a fixed value.
  EXPECT_GT(r.alpha(1, 10), 0);
  EXPECT_EQ(r.alpha(2, 10), 0);
  // The pattern repeats every 3 pixels, so the second dash starts here.
  EXPECT_GT(r.alpha(3, 10), 0);
}

// A right-angled corner of a wide stroke: its miter reaches above the bevel
// line only while the limit is at least sqrt 2; invalid limits (below 1, or
// not a number) leave the inherited one.
TEST(ShapeDrawing, invalid_miter_limits_leave_the_inherited_one) {
  // The group's value is what the path inherits. With 1 on the group an invalid 0.5 on the path
  // keeps the bevel; without it the default limit stays in force and the corner is mitred.
  struct Case {
    const char* group;
    const char* path;
    bool mitred;
  } cases[] = {
      {"", "", true},
      {"", "stroke-miterlimit='4'", true},
      {"", "stroke-miterlimit='1'", false},
      {"", "stroke-miterlimit='0.5'", true},
      {"", "stroke-miterlimit='-1'", true},
      {"", "stroke-miterlimit='0'", true},
      {"", "style='stroke-miterlimit: abc'", true},
      {"stroke-miterlimit='1'", "stroke-miterlimit='0.5'", false},
      {"stroke-miterlimit='1'", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " / " + c.path);
    const Rendered r = render_body(std::string("<g ") + c.group + "><path d='M10 90 L50 50 L90 90' fill='none'"
                                       " stroke='#000' stroke-width='20' " + c.path + "/></g>",
                                   100, 100);
    // The bevel line lies at y 42.9, the miter's tip at 35.9.
    EXPECT_EQ(r.alpha(49, 38), c.mitred ? 255 : 0);
    // This pixel is below the bevel line and black in both cases, so a stroke that was not drawn
    // at all cannot pass for a bevelled one.
    EXPECT_EQ(r.alpha(49, 46), 255);
  }
}

// Opacities are numbers or percentages; anything else (a unit, trailing
// text) leaves the initial opacity, or the inherited fill or stroke one.
TEST(ShapeDrawing, invalid_opacities_fall_back) {
  // The element's own opacity is not inherited, so an invalid value gives 255. An invalid
  // fill-opacity under a group with 0.5 gives 128, the group's value applied once. A number above
  // 1 is clamped, so 2 is fully opaque.
  struct Case {
    const char* group;
    const char* rect;
    int alpha;
  } cases[] = {
      {"", "opacity='0.5'", 128},
      {"", "opacity='50%'", 128},
      {"", "opacity='0.5px'", 255},
      {"", "style='opacity: 0.5 0.5'", 255},
      {"", "fill-opacity='.5'", 128},
      {"fill-opacity='0.5'", "fill-opacity='0.25px'", 128},
      {"fill-opacity='0.5'", "fill-opacity='junk'", 128},
      {"", "fill-opacity='2'", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " / " + c.rect);
    const Rendered r =
        render_body(std::string("<g ") + c.group + "><rect width='10' height='10' fill='#000' " + c.rect + "/></g>");
    EXPECT_NEAR(r.alpha(5, 5), c.alpha, 1);
  }
}

// Takes each table row through the parser and back: the row's attribute and name are written into
// a rectangle, and blendMode must return the row's mode. The second part checks which setting wins
// when two are present.
TEST(BlendModes, table_names_and_attribute_precedence) {
  int count = 0;
  const renderer::BlendEntry* table = renderer::blend_table(&count);
  EXPECT_EQ(count, 29);
  std::set<int> modes;
  for (int i = 0; i < count; ++i) {
    const std::string attr = std::string(table[i].attribute);
    const std::string name = std::string(table[i].name);
    // mix-blend-mode is a property without an attribute.
    const std::string setting = attr == "mix-blend-mode" ? "style='" + attr + ": " + name + "'" : attr + "='" + name + "'";
    const Document doc = parse_svg("<svg><rect " + setting + "/></svg>");
    // Left unset on purpose: it is read only when blendMode returns true.
    renderer::BlendMode mode;
    const bool layered = renderer::blendMode(doc.root.children[0].children[0], &mode);
    // Source-over is plain painting and needs no layer, so it is the one mode for which the answer
    // is false.
    EXPECT_EQ(layered, table[i].mode != renderer::BlendMode::src_over) << table[i].name;
    if (layered) {
      EXPECT_EQ(mode, table[i].mode) << table[i].name;
    }
    modes.insert(static_cast<int>(table[i].mode));
  }
  // As many different modes as rows: no two names stand for the same mode.
  EXPECT_EQ(modes.size(), 29u);

  // A valid data-wexo-blend decides alone, even when it asks for plain painting, and it beats the
  // style property. An unknown value is passed over and the style property is used. Spaces and
  // letter case do not matter.
  struct Case {
    const char* attrs;
    bool layered;
    renderer::BlendMode mode;
  } cases[] = {
      {"data-wexo-blend='src-over' mix-blend-mode='multiply'", false, {}},
      // The property has no attribute: only a style declaration sets it.
      {"data-wexo-blend='bogus' mix-blend-mode='multiply'", false, {}},
      {"data-wexo-blend='bogus' style='mix-blend-mode: multiply'", true, renderer::BlendMode::multiply},
      {"data-wexo-blend=' XOR ' style='mix-blend-mode:screen'", true, renderer::BlendMode::xor_},
      {"mix-blend-mode='screen' style='mix-blend-mode: NORMAL'", false, {}},
      {"mix-blend-mode='plus'", false, {}},
  };
  for (const Case& c : cases) {
    const Document doc = parse_svg(std::string("<svg><rect ") + c.attrs + "/></svg>");
    renderer::BlendMode mode;
    EXPECT_EQ(renderer::blendMode(doc.root.children[0].children[0], &mode), c.layered) << c.attrs;
    if (c.layered) {
      EXPECT_EQ(mode, c.mode) << c.attrs;
    }
  }
}

// The channels are multiplied as fractions of 255. Red is 0x80 × 0xFF, which stays 0x80; green is
// 0xFF × 0x80, also 0x80; blue is 0x40 × 0x80, or 64 × 128 / 255, about 32, which is 0x20.
TEST(BlendModes, modulate_multiplies_every_channel) {
  const Rendered r = render_body(
      "<rect width='20' height='20' fill='#80ff40'/>"
      "<rect width='10' height='20' fill='#ff8080' data-wexo-blend='modulate'/>");
  EXPECT_EQ(r.pixel(5, 5), 0xFF808020u);
  // Outside the layer's content the modulated backdrop is cleared.
  EXPECT_EQ(r.alpha(15, 5), 0);
}

// A square of 2 by 2 stroke widths whose reference point is its middle. With the default stroke
// width of 1 it covers one unit on each side of the vertex.
const char* kMarkers =
    "<marker id='m' markerWidth='2' markerHeight='2' refX='1' refY='1'><rect width='2' height='2' fill='#f00'/>"
    "</marker>";

// Three vertices take one marker each. The square around (10, 10) hides the black stroke, so
// markers are painted after it.
TEST(Markers, one_per_vertex_from_start_mid_and_end) {
  const Rendered three = render_body(std::string(kMarkers) +
                                     "<polyline points='2,2 10,2 10,10' fill='none' stroke='#000' "
                                     "marker-start='url(#m)' marker-mid='url(#m)' marker-end='url(#m)'/>");
  EXPECT_EQ(three.result.markers, 3);
  EXPECT_EQ(three.pixel(10, 10), 0xFFFF0000u);
  // The shorthand sets start, mid and end together, yet a path with a single vertex counts one
  // marker.
  const Rendered single = render_body(std::string(kMarkers) + "<path d='M5 5' style='marker: url(#m)'/>");
  EXPECT_EQ(single.result.markers, 1);
  // A rectangle takes no markers even when the property is set on it.
  const Rendered rect = render_body(std::string(kMarkers) + "<rect width='5' height='5' marker-start='url(#m)'/>");
  EXPECT_EQ(rect.result.markers, 0);
}

// The marker is a bar along its +x axis; its direction shows its angle.
TEST(Markers, orientation_follows_the_path) {
  // Both bars start at the reference point and are centred across it by refY, so the side on which
  // the colour appears gives the direction.
  const std::string bar =
      "<marker id='bar' markerUnits='userSpaceOnUse' markerWidth='20' markerHeight='2' refY='1' orient='auto'>"
      "<rect width='20' height='2' fill='#f00'/></marker>"
      "<marker id='rev' markerUnits='userSpaceOnUse' markerWidth='20' markerHeight='2' refY='1' "
      "orient='auto-start-reverse'><rect width='20' height='2' fill='#00f'/></marker>";
  // The path arrives along +x and leaves along +y, so the middle marker takes the angle halfway
  // between, 45 degrees. The pixel at (18, 5) would be red if the marker followed only the
  // incoming segment.
  const Rendered mid = render_body(
      bar + "<polyline points='0,5 10,5 10,40' fill='none' stroke='none' marker-mid='url(#bar)'/>", 40, 40);
  EXPECT_EQ(mid.pixel(16, 11), 0xFFFF0000u);  // along 45 degrees from (10, 5)
  EXPECT_EQ(mid.alpha(18, 5), 0);
  // The path starts at (20, 5) and runs to the right. The start marker is turned round and covers
  // x 0 to 20, so the side along the path stays empty.
  const Rendered start = render_body(
      bar + "<polyline points='20,5 30,5' fill='none' marker-start='url(#rev)'/>", 40, 40);
  EXPECT_EQ(start.pixel(5, 5), 0xFF0000FFu);
  EXPECT_EQ(start.alpha(25, 5), 0);
}

// The marker has no size, so it is 3 × 2 = 6 units wide and high from the vertex: 5 to 11 both
// ways. Its rectangle reaches far beyond that on every side, and the empty pixels at x 12 and x 4
// show the clip at work.
TEST(Markers, default_size_is_three_stroke_widths_clipped) {
  const Rendered r = render_body(
      "<marker id='big'><rect x='-50' y='-50' width='100' height='100' fill='#f00'/></marker>"
      "<path d='M5 5' stroke-width='2' marker-start='url(#big)'/>");
  EXPECT_EQ(r.pixel(6, 6), 0xFFFF0000u);
  EXPECT_EQ(r.pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(r.alpha(12, 5), 0);
  EXPECT_EQ(r.alpha(4, 6), 0);
}

// The marker's own path asks for the same marker. The counter stops at 2, one for the outer path
// and one for the path inside the marker, instead of recursing without end.
TEST(Markers, a_marker_drawing_itself_stops) {
  const Rendered r = render_body(
      "<marker id='m' markerUnits='userSpaceOnUse' markerWidth='10' markerHeight='10'>"
      "<path d='M1 1 L5 5' stroke='#000' marker-end='url(#m)'/></marker>"
      "<path d='M2 2 L10 10' stroke='#000' marker-end='url(#m)'/>");
  EXPECT_EQ(r.result.markers, 2);
}

// The first rectangle has a filter that exists, the second one that does not. An unknown filter
// does not hide its element: the rectangle is drawn plain, at full colour, and the reference is
// noted.
TEST(ShapeDrawing, filters_draw_and_unknown_references_are_noted) {
  const std::string body =
      "<filter id='f'><feGaussianBlur stdDeviation='2'/></filter>"
      "<rect width='10' height='10' fill='#0f0' filter='url(#f)'/>"
      "<rect x='10' width='10' height='10' fill='#0f0' style='filter:url(#none)'/>";
  const Rendered r = render_body(body);
  EXPECT_LT(r.alpha(1, 1), 255);
  EXPECT_GT(r.alpha(11, 0), 0);
  EXPECT_EQ(r.pixel(15, 5), 0xFF00FF00u);
  EXPECT_EQ(r.result.filters, 1);
  EXPECT_EQ(r.result.unresolved_kinds.at("filter-unresolved"), 1);
  // At quality 0 filters are left aside: the first rectangle keeps its full colour in the middle,
  // which a blur this wide would weaken, and the unknown reference is not noted either.
  const Rendered fast = render_body(body, 20, 20, [](SceneRenderer& s) { s.quality = 0; });
  EXPECT_EQ(fast.result.unresolved, 0);
  EXPECT_EQ(fast.pixel(5, 5), 0xFF00FF00u);
}

}  // namespace
}  // namespace svgscene

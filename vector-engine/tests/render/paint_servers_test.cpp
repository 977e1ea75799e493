// Fills and strokes with colours, gradients and patterns, seen in pixels.

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/tests/render_support.h"

namespace svgscene {
namespace {

using testing::render_body;
using testing::Rendered;

TEST(PaintServers, gradient_stops) {
  const Rendered r = render_body(
      "<linearGradient id='one'><stop offset='0.3' stop-color='#00f'/></linearGradient>"
      "<linearGradient id='back'><stop offset='0.6' stop-color='#f00'/><stop offset='0.2' stop-color='#0f0'/>"
      "</linearGradient>"
      "<rect width='20' height='5' fill='url(#one)'/>"
      "<rect y='10' width='20' height='5' fill='url(#back)'/>",
      20, 20);
  EXPECT_EQ(r.pixel(1, 2), 0xFF0000FFu);
  EXPECT_EQ(r.pixel(18, 2), 0xFF0000FFu);
  // Offsets never decrease: 0.6 then 0.2 becomes a hard step at 0.6.
  EXPECT_EQ(r.pixel(2, 12), 0xFFFF0000u);
  EXPECT_EQ(r.pixel(11, 12), 0xFFFF0000u);
  EXPECT_EQ(r.pixel(13, 12), 0xFF00FF00u);
  EXPECT_EQ(r.result.gradients, 2);
}

TEST(PaintServers, href_chains_share_stops_and_nearest_attributes_win) {
  const Rendered r = render_body(
      "<linearGradient id='base' x1='0' x2='1'><stop offset='0' stop-color='#f00'/><stop offset='1' stop-color='#00f'/>"
      "</linearGradient>"
      "<linearGradient id='ref' href='#base' x1='0.5'/>"
      "<linearGradient id='a' href='#b'/><linearGradient id='b' href='#a'/>"
      "<rect width='20' height='10' fill='url(#ref)'/>"
      "<rect y='10' width='20' height='10' fill='url(#a)' color='lime'/>",
      20, 20);
  EXPECT_EQ(r.pixel(3, 5), 0xFFFF0000u);
  EXPECT_LT(r.red(17, 5), 100);
  // A cycle without stops paints as "none".
  EXPECT_EQ(r.alpha(10, 15), 0);
  EXPECT_EQ(r.result.gradients, 1);
}

// A server that cannot paint (no stops, here also through a cycle) leaves
// the paint to its fallback colour: none unless the paint names one.
TEST(PaintServers, a_gradient_without_stops_draws_the_fallback_colour) {
  const Rendered r = render_body(
      "<linearGradient id='empty'/><linearGradient id='a' href='#b'/><linearGradient id='b' href='#a'/>"
      "<rect width='10' height='10' fill='url(#empty) #0f0'/>"
      "<rect x='10' width='10' height='10' fill='url(#empty)' color='red'/>"
      "<rect y='10' width='10' height='10' fill='url(#a) blue'/>"
      "<rect x='10' y='10' width='10' height='10' fill='url(#empty) none'/>",
      20, 20);
  EXPECT_EQ(r.pixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(r.alpha(15, 5), 0);
  EXPECT_EQ(r.pixel(5, 15), 0xFF0000FFu);
  EXPECT_EQ(r.alpha(15, 15), 0);
  EXPECT_EQ(r.result.gradients, 0);
}

TEST(PaintServers, a_radial_gradient_of_no_radius_paints_its_last_stop) {
  const Rendered r = render_body(
      "<radialGradient id='flat' r='0'><stop offset='0' stop-color='red'/>"
      "<stop offset='1' stop-color='#0f0' stop-opacity='0.5'/></radialGradient>"
      "<radialGradient id='user' gradientUnits='userSpaceOnUse' cx='5' cy='5' r='0%'>"
      "<stop offset='0.5' stop-color='blue'/><stop offset='0.2' stop-color='#ff0'/></radialGradient>"
      "<rect width='10' height='10' fill='url(#flat) #00f'/>"
      "<rect x='10' width='10' height='10' fill='url(#user)'/>",
      20, 20);
  EXPECT_EQ(r.pixel(1, 1), 0x80008000u);
  EXPECT_EQ(r.pixel(9, 9), 0x80008000u);
  EXPECT_EQ(r.pixel(15, 5), 0xFFFFFF00u);
  EXPECT_EQ(r.result.gradients, 2);
}

// currentColor in a stop is the colour where the stop is written, inherited
// from the gradient's ancestors, never the painted element's.
// The focal radius starts the gradient; one larger than the end radius
// runs the gradient inwards, padded with the last stop inside the end circle.
TEST(PaintServers, focal_radius_starts_the_gradient) {
  auto draw = [](const std::string& attrs) {
    return render_body("<radialGradient id='g' " + attrs +
                           "><stop offset='0' stop-color='#00f'/><stop offset='1' stop-color='#f00'/>"
                           "</radialGradient><rect width='40' height='40' fill='url(#g)'/>",
                       40, 40);
  };
  struct Case {
    const char* attrs;
    int x, y;
    std::uint32_t argb;
  } cases[] = {
      {"r='0.5' fr='0.25'", 12, 20, 0xFF0000FFu},  // inside the focal circle: the first stop
      {"r='0.5' fr='0.25'", 1, 1, 0xFFFF0000u},    // outside the end circle: the last stop
      {"r='0.25' fr='0.5'", 20, 20, 0xFFFF0000u},  // inside the end circle: the last stop
      {"r='0.25' fr='0.5'", 1, 1, 0xFF0000FFu},    // outside the focal circle: the first stop
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    EXPECT_EQ(draw(c.attrs).pixel(c.x, c.y), c.argb) << c.x << "," << c.y;
  }
  // A negative focal radius is none.
  EXPECT_EQ(testing::surface_difference(draw("r='0.5' fr='-0.25'").surface.get(), draw("r='0.5'").surface.get(), 0)
                .max,
            0);
}

TEST(PaintServers, stop_current_color_inherits_where_the_stop_is_written) {
  const Rendered r = render_body(
      "<g color='#0f0'><defs><linearGradient id='g'><stop stop-color='currentColor'/></linearGradient>"
      "<linearGradient id='h' color='#00f'><stop style='stop-color: currentColor'/></linearGradient></defs></g>"
      "<linearGradient id='via' href='#g'/>"
      "<rect width='10' height='10' color='red' fill='url(#g)'/>"
      "<rect x='10' width='10' height='10' color='red' fill='url(#h)'/>"
      "<rect y='10' width='10' height='10' color='red' fill='url(#via)'/>",
      20, 20);
  EXPECT_EQ(r.pixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(r.pixel(15, 5), 0xFF0000FFu);
  EXPECT_EQ(r.pixel(5, 15), 0xFF00FF00u);
}

TEST(PaintServers, unusable_servers_fall_back_to_the_colour) {
  const Rendered r = render_body(
      "<radialGradient id='flat' r='-1'><stop offset='0' stop-color='red'/></radialGradient>"
      "<pattern id='thin' width='0' height='10'><rect width='5' height='5' fill='red'/></pattern>"
      "<rect width='10' height='10' fill='url(#flat) #0f0'/>"
      "<rect x='10' width='10' height='10' fill='url(#thin) #00f'/>"
      "<rect y='10' width='10' height='10' fill='url(#missing) #ff0'/>"
      "<rect x='12' y='12' width='6' height='6' fill='none' stroke='url(#missing)' stroke-width='2'/>",
      20, 20);
  EXPECT_EQ(r.pixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(r.pixel(15, 5), 0xFF0000FFu);
  EXPECT_EQ(r.pixel(5, 15), 0xFFFFFF00u);
  // No fallback colour: the missing server paints nothing.
  EXPECT_EQ(r.alpha(12, 15), 0);
  EXPECT_EQ(r.result.gradients + r.result.patterns, 0);
  // Only the fill notes the missing server.
  EXPECT_EQ(r.result.unresolved_kinds.at("paint-unresolved"), 1);
  EXPECT_EQ(r.result.unresolved, 1);
}

TEST(PaintServers, fallbacks_apply_only_when_the_server_cannot_paint) {
  const Rendered r = render_body(
      "<linearGradient id='g'><stop offset='0' stop-color='#0f0'/><stop offset='1' stop-color='#0f0'/></linearGradient>"
      "<g fill='#f00'>"
      "<rect width='10' height='10' fill='url(#missing)'/>"
      "<rect x='10' width='10' height='10' fill='url(#missing) none'/>"
      "<rect y='10' width='10' height='10' fill='url(#g) none'/>"
      "<rect x='10' y='10' width='10' height='10' fill='url(#g) #00f'/>"
      "</g>",
      20, 20);
  EXPECT_EQ(r.alpha(5, 5), 0);
  EXPECT_EQ(r.alpha(15, 5), 0);
  EXPECT_EQ(r.pixel(5, 15), 0xFF00FF00u);
  EXPECT_EQ(r.pixel(15, 15), 0xFF00FF00u);
}

// A circular href chain is cut where it comes back: the stops, attributes
// and pattern content met on the way paint; a loop without any leaves the
// fallback colour.
TEST(PaintServers, circular_href_chains_paint_what_they_hold) {
  const Rendered r = render_body(
      "<linearGradient id='a' href='#b'><stop offset='0' stop-color='#0f0'/><stop offset='1' stop-color='#0f0'/>"
      "</linearGradient><linearGradient id='b' href='#a'/>"
      "<linearGradient id='c' href='#d' gradientUnits='userSpaceOnUse' x1='0' x2='20'/>"
      "<linearGradient id='d' href='#c'><stop offset='0.5' stop-color='#f00'/><stop offset='0.5' stop-color='#00f'/>"
      "</linearGradient>"
      "<pattern id='p' href='#q' width='10' height='10' patternUnits='userSpaceOnUse'>"
      "<rect width='10' height='10' fill='#ff0'/></pattern><pattern id='q' href='#p'/>"
      "<linearGradient id='e' href='#f'/><linearGradient id='f' href='#e'/>"
      "<rect width='10' height='10' fill='url(#b) #f0f'/>"
      "<rect x='10' width='10' height='10' fill='url(#q) #f0f'/>"
      "<rect y='10' width='20' height='5' fill='url(#c) #f0f'/>"
      "<rect y='15' width='20' height='5' fill='url(#e) #0ff'/>",
      20, 20);
  EXPECT_EQ(r.pixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(r.pixel(15, 5), 0xFFFFFF00u);
  // c's own user-space line from 0 to 20 with d's stops.
  EXPECT_EQ(r.pixel(5, 12), 0xFFFF0000u);
  EXPECT_EQ(r.pixel(15, 12), 0xFF0000FFu);
  EXPECT_EQ(r.pixel(10, 17), 0xFF00FFFFu);
}

TEST(PaintServers, mesh_fill_is_noted_and_not_drawn) {
  const Rendered r = render_body("<meshgradient id='m'/><rect width='20' height='20' fill='url(#m) red'/>");
  EXPECT_EQ(r.alpha(10, 10), 0);
  EXPECT_EQ(r.result.unresolved_kinds.at("mesh"), 1);
}

TEST(PaintServers, patterns_tile_and_stop_at_self_reference) {
  const Rendered r = render_body(
      "<pattern id='p' patternUnits='userSpaceOnUse' width='4' height='4'>"
      "<rect width='2' height='4' fill='#f00'/></pattern>"
      "<pattern id='loop' patternUnits='userSpaceOnUse' width='10' height='10'>"
      "<rect width='10' height='10' fill='url(#loop) #00f'/></pattern>"
      "<rect width='20' height='10' fill='url(#p)'/>"
      "<rect y='10' width='20' height='10' fill='url(#loop)'/>",
      20, 20);
  EXPECT_EQ(r.pixel(1, 5), 0xFFFF0000u);
  EXPECT_EQ(r.alpha(3, 5), 0);
  EXPECT_EQ(r.pixel(9, 5), 0xFFFF0000u);
  EXPECT_EQ(r.alpha(11, 5), 0);
  EXPECT_EQ(r.pixel(5, 15), 0xFF0000FFu);
}

// Sweep gradients go round the centre clockwise from the +x axis.
TEST(PaintServers, sweep_gradient_angles) {
  const std::string body =
      "<linearGradient id='s' data-wexo-gradient-type='sweep' data-wexo-sweep='0.5 0.5 0'>"
      "<stop offset='0' stop-color='#f00'/><stop offset='0.5' stop-color='#00f'/>"
      "<stop offset='1' stop-color='#f00'/></linearGradient>"
      "<rect width='40' height='40' fill='url(#s)'/>";
  for (bool vector_output : {false, true}) {
    SCOPED_TRACE(vector_output);
    const Rendered r = render_body(body, 40, 40, [&](SceneRenderer& s) { s.vector_output = vector_output; });
    EXPECT_GT(r.red(38, 20), 230);   // angle 0
    EXPECT_GT(r.blue(2, 21), 230);   // angle 180
    EXPECT_NEAR(r.red(20, 38), r.blue(20, 38), 30);  // angle 90: halfway
    EXPECT_EQ(r.alpha(20, 38), 255);
    EXPECT_EQ(r.result.gradients, 1);
  }
}

TEST(PaintServers, conical_gradient_between_two_circles) {
  const Rendered r = render_body(
      "<radialGradient id='c' data-wexo-gradient-type='conical' data-wexo-conical='0.5 0.5 0.25 0.5 0.5 0.5'>"
      "<stop offset='0' stop-color='#f00'/><stop offset='1' stop-color='#00f'/></radialGradient>"
      "<rect width='40' height='40' fill='url(#c)'/>",
      40, 40);
  EXPECT_EQ(r.pixel(20, 20), 0xFFFF0000u);  // inside the start circle: padded
  EXPECT_NEAR(r.blue(1, 20), 217, 3);  // t = (18.5 - 10) / 10
  EXPECT_EQ(r.pixel(0, 0), 0xFF0000FFu);
}

TEST(PaintServers, vector_output_folds_opacity_into_a_gradient) {
  const std::string body =
      "<linearGradient id='g'><stop offset='0' stop-color='#f00'/></linearGradient>"
      "<rect width='20' height='20' fill='url(#g)' opacity='0.5'/>";
  const Rendered folded = render_body(body, 20, 20, [](SceneRenderer& s) { s.vector_output = true; });
  const Rendered layered = render_body(body);
  EXPECT_EQ(folded.result.layers, 0);
  EXPECT_EQ(layered.result.layers, 1);
  EXPECT_NEAR(folded.alpha(10, 10), 128, 1);
  EXPECT_NEAR(layered.alpha(10, 10), 128, 1);
}

}  // namespace
}  // namespace svgscene

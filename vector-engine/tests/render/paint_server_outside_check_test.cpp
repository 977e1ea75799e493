// Checks from outside that the gradients and patterns the commands write are
// plain, portable SVG: a document painted through them renders alike in
// rsvg-convert and in Inkscape. Skipped with the reason when either is
// absent.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/effects/gradient_definitions.h"
#include "vector-engine/effects/gradient_tool.h"
#include "vector-engine/effects/pattern_fills.h"
#include "vector-engine/tests/png_diff.h"
#include "vector-engine/tests/render_support.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

// The editing calls take the scene's numeric node ids, not the id attributes in the markup. An
// unknown name gives 0.
std::uint64_t id_of(const Scene& scene, const char* element_id) {
  const Node* n = testing::by_element_id(scene.root, element_id);
  return n ? n->id : 0;
}

// The commands edit one scene in turn, each under its own definition id from g1 to g7 and p1. Only
// then is the scene written out once and drawn by both programs, so a mismatch can come from any
// of the edits.
TEST(PaintServerOutsideCheck, gradients_and_patterns_render_alike_in_rsvg_and_inkscape) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  if (!korvi::testing::program_on_path("inkscape")) {
    GTEST_SKIP() << "inkscape is not installed (scripts/install-deps --bench)";
  }
  Scene scene(parse_svg(
      R"~(<svg xmlns="http://www.w3.org/2000/svg" width="320" height="240" viewBox="0 0 320 240">)~"
      R"~(<rect id="linear" x="10" y="10" width="90" height="60"/>)~"
      R"~(<ellipse id="radial" cx="160" cy="40" rx="50" ry="30"/>)~"
      R"~(<rect id="conical" x="220" y="10" width="90" height="60" stroke="#000" stroke-width="6"/>)~"
      R"~(<rect id="one" x="10" y="90" width="60" height="60"/><rect id="two" x="80" y="100" width="40" height="50"/>)~"
      R"~(<g transform="translate(130,90) rotate(10)"><rect id="turned" width="50" height="40"/></g>)~"
      R"~(<rect id="drag" x="220" y="90" width="90" height="60"/>)~"
      R"~(<rect id="across1" x="10" y="170" width="60" height="60"/><g transform="translate(80,160)"><rect id="across2" width="60" height="60"/></g>)~"
      R"~(<circle id="tiled" cx="250" cy="200" r="35"/></svg>)~"));

  // The line from (0.2, 0.4) to (0.5, 0.6) covers only part of the shape, so the reflected spread
  // shows on both sides of it. The middle stop is translucent to bring opacity into the
  // comparison.
  GradientSpec linear;
  linear.stops = {{0, "#d02020", 1}, {0.6, "#20a040", 0.7}, {1, "#2040d0", 1}};
  linear.angle = 30;
  linear.spread_method = "reflect";
  linear.x1 = 0.2;
  linear.y1 = 0.4;
  linear.x2 = 0.5;
  linear.y2 = 0.6;
  ASSERT_TRUE(set_gradient(scene, {id_of(scene, "linear")}, PaintTarget::fill, linear, "g1").ok);

  GradientSpec radial;
  radial.kind = GradientKind::radial;
  radial.stops = {{0, "#ffffff", 1}, {1, "#303080", 1}};
  radial.fx = 0.3;
  radial.fy = 0.35;
  ASSERT_TRUE(set_gradient(scene, {id_of(scene, "radial")}, PaintTarget::fill, radial, "g2").ok);

  // Starts as a copy of the radial spec and keeps its stops and focus. It goes on the stroke, and
  // the next call fills the same shape, so one element carries two gradients.
  GradientSpec conical = radial;
  conical.kind = GradientKind::conical;
  conical.focus_offset = 0.2;
  conical.angle = 45;
  conical.end_radius = 0.6;
  ASSERT_TRUE(set_gradient(scene, {id_of(scene, "conical")}, PaintTarget::stroke, conical, "g3").ok);
  ASSERT_TRUE(set_gradient(scene, {id_of(scene, "conical")}, PaintTarget::fill, linear, "g4").ok);

  // Copied from linear, but without a spread method and with x1 unset while the other three
  // coordinates stay, so a partly given line is covered. One call paints three shapes of different
  // sizes, one of them in a rotated group.
  GradientSpec shared = linear;
  shared.spread_method.clear();
  shared.x1.reset();
  ASSERT_TRUE(
      set_gradient(scene, {id_of(scene, "one"), id_of(scene, "two"), id_of(scene, "turned")}, PaintTarget::fill, shared, "g5").ok);
  ASSERT_TRUE(gradient_commit_single(scene, id_of(scene, "drag"), PaintTarget::fill, "#802080", "g6", 0.1, 0.2, 0.9, 0.7).ok);
  // One line serves both shapes: x from 10 to 140 runs from the left edge of across1 to the right
  // edge of across2, whose group moves it to 80..140. The colours should run on from one shape to
  // the other despite that transform.
  ASSERT_TRUE(gradient_commit_multi(scene, {id_of(scene, "across1"), id_of(scene, "across2")}, PaintTarget::fill, "#208080",
                                    "g7", 10, 170, 140, 220)
                  .ok);

  // The first item fills the whole 12 by 10 tile, so no gaps show between the rotated tiles except
  // where the renderers blend edges.
  PatternContent tile;
  tile.width = 12;
  tile.height = 10;
  tile.pattern_transform = "rotate(20)";
  tile.items = {{"rect", {{"width", "12"}, {"height", "10"}, {"fill", "#ffe080"}}, true, ""},
                {"circle", {{"cx", "4"}, {"cy", "4"}, {"r", "3"}, {"fill", "#c04000"}}, true, ""}};
  ASSERT_TRUE(set_pattern_children(scene, {id_of(scene, "tiled")}, PaintTarget::fill, tile, "p1", {}).ok);

  korvi::testing::TempDir dir;
  const auto svg = dir / "painted.svg";
  const auto by_rsvg = dir / "rsvg.png";
  const auto by_inkscape = dir / "inkscape.png";
  ASSERT_TRUE(platform::write_file_atomically(svg, scene.to_xml()));
  // A zoom of 2 turns the 320 wide document into 640 pixels, the width asked of Inkscape below.
  // Both pictures must have the same size to be compared.
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-z", "2", "-o", by_rsvg.string(), svg.string()}));
  ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=png", "--export-width=640",
                                           "--export-filename=" + by_inkscape.string(), svg.string()}));
  const svgscene::testing::PixelDiff diff = svgscene::testing::compare_png(by_rsvg, by_inkscape, 2, 6);
  ASSERT_GE(diff.max_channel, 0) << "the renderings differ in size or could not be read";
  EXPECT_LE(diff.max_channel, 12);
  // Fewer than one in 200 may exceed the noise level: of 100000 compared, at most 499. The strict
  // comparison also fails when nothing was compared, since 0 is not below 0.
  EXPECT_LT(diff.over_noise, diff.compared / 200) << diff.over_noise << " of " << diff.compared;
}

// A tile that spans a fractional number of pixels is drawn at whole pixels
// as rsvg-convert draws it, so the squares of a tiled fill sit where its
// squares sit.
TEST(PaintServerOutsideCheck, a_tile_of_fractional_pixels_repeats_as_in_rsvg) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  // At 2.5 times the size a tile spans 10.3 * 2.5 = 25.75 pixels. About seven tiles fit across the
  // 72 units, so a small error in the repeat adds up and shifts the far squares.
  const std::string svg =
      R"~(<svg xmlns="http://www.w3.org/2000/svg" width="80" height="80" viewBox="0 0 80 80">)~"
      R"~(<pattern id="p" patternUnits="userSpaceOnUse" width="10.3" height="10.3">)~"
      R"~(<rect width="10.3" height="10.3" fill="#3060c0"/><rect width="5" height="5" fill="#fc0"/></pattern>)~"
      R"~(<rect x="4" y="4" width="72" height="72" fill="url(#p)"/></svg>)~";
  korvi::testing::TempDir dir;
  const auto ours = dir / "ours.png";
  const auto by_rsvg = dir / "rsvg.png";
  Scene scene(parse_svg(svg));
  // 80 units at a scale of 2.5 fill exactly 200 pixels, the same size that rsvg-convert produces
  // with its zoom of 2.5.
  const testing::Rendered drawn = testing::render_scene(scene, 200, 200, {}, 2.5);
  ASSERT_EQ(cairo_surface_write_to_png(drawn.surface.get(), ours.c_str()), CAIRO_STATUS_SUCCESS);
  // Writes the source text itself and not the parsed scene, so rsvg-convert draws the markup as it
  // was given.
  ASSERT_TRUE(platform::write_file_atomically(dir / "tiles.svg", svg));
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-z", "2.5", "-o", by_rsvg.string(), (dir / "tiles.svg").string()}));
  const testing::PixelDiff diff = testing::compare_png(ours, by_rsvg, 1, 24);
  ASSERT_GE(diff.max_channel, 0) << "the renderings differ in size or could not be read";
  // Only the share of differing pixels is limited here, with no cap on the largest difference, so
  // single pixels along the squares' edges may differ strongly.
  EXPECT_LT(diff.over_noise, diff.compared / 200) << diff.over_noise << " of " << diff.compared;
}

}  // namespace
}  // namespace svgscene

// Checks the rewriting from outside: an element moved or scaled by rewriting
// its attributes must render, through rsvg-convert, like the original under
// the equivalent transform.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/element_rewrite.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/paint_adjustments.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/tests/png_diff.h"

namespace svgscene {
namespace {

// The svg element is left open; the test appends the case's element and the closing tag. Gradient
// and pattern both use userSpaceOnUse, so they stay where they are when an element's coordinates
// are rewritten and have to be moved along with it. The gradient runs from x 20 to 120, exactly
// the width of the rectangle that uses it.
constexpr const char* kHead =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">)~"
    R"~(<defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x1="20" y1="0" x2="120" y2="0">)~"
    R"~(<stop offset="0" stop-color="#c00"/><stop offset="1" stop-color="#00c"/></linearGradient>)~"
    R"~(<pattern id="p" patternUnits="userSpaceOnUse" width="10" height="10">)~"
    R"~(<rect width="5" height="5" fill="#080"/></pattern></defs>)~";

using svgscene::testing::compare_png;
using svgscene::testing::PixelDiff;

struct RenderCase {
  const char* name;
  const char* element;  // one element with id="t"
  bool scale;           // else a move by (x, y)
  // For a scale these are factors and may be negative, which mirrors the element. For a move, ox
  // and oy are not read.
  double x, y;          // offset, or factors
  double ox, oy;        // scaling origin
};

// Real-world path data (Inkscape's relative style, arcs with rotation,
// shorthand curves, compound even-odd shapes) and the other rewritable kinds.
const RenderCase kCases[] = {
    {"inkscape_relative_move", R"~(<path id="t" d="m 10,10 c 5,-5 15,-5 20,0 s 15,5 20,0 l 0,20 h -40 z m 5,5 v 5 h 5 z" fill="#333" stroke="#f80" stroke-width="2"/>)~", false, 13, -7, 0, 0},
    {"inkscape_relative_scale", R"~(<path id="t" d="m 10,10 c 5,-5 15,-5 20,0 s 15,5 20,0 l 0,20 h -40 z m 5,5 v 5 h 5 z" fill="#333"/>)~", true, 2, 0.5, 100, 100},
    {"rotated_arc_move", R"~(<path id="t" d="M30 50 A20 10 30 0 1 70 50 L70 90 Z" fill="#333" stroke="#08f" stroke-width="3"/>)~", false, 12.5, 8.25, 0, 0},
    {"rotated_arc_uneven_scale", R"~(<path id="t" d="M30 50 A20 10 30 0 1 70 50 L70 90 Z" fill="#333"/>)~", true, 2, 0.75, 20, 40},
    {"rotated_arc_mirror", R"~(<path id="t" d="M30 50 A20 10 30 0 1 70 50 L70 90 Z" fill="#333"/>)~", true, -1, 1, 100, 0},
    {"relative_arcs_flip", R"~(<path id="t" d="m 40,40 a 25,15 -20 1 0 50,10 l 0,40 z" fill="#333"/>)~", true, 1.5, -1.25, 60, 80},
    {"relative_arcs_half_turn", R"~(<path id="t" d="m 40,40 a 25,15 -20 1 0 50,10 a 25,15 -20 0 1 -50,-10 z" fill="#333"/>)~", true, -1, -1, 100, 100},
    {"quad_shorthand_scale", R"~(<path id="t" d="M10 80 Q 52.5 10, 95 80 T 180 80 V 120 H 10 Z" fill="#333"/>)~", true, 0.8, 1.2, 0, 0},
    {"compound_even_odd_mirror", R"~(<path id="t" d="M20,20H120V120H20ZM40,40V100H100V40Z" fill-rule="evenodd" fill="#333"/>)~", true, -1.5, 1, 100, 0},
    {"implicit_lines_exponents_mirror", R"~(<path id="t" d="M1e1,1e1 L 5e1 10 50 50 30 50z m 60 0 h1e1 v10 -10 10z" fill="#333"/>)~", true, 1, -1, 0, 100},
    {"rect_flip", R"~(<rect id="t" x="20" y="30" width="60" height="40" fill="#333"/>)~", true, -1, -2, 100, 60},
    {"rect_gradient_move", R"~(<rect id="t" x="20" y="30" width="100" height="40" fill="url(#g)"/>)~", false, 30, 20, 0, 0},
    {"rect_pattern_move", R"~(<rect id="t" x="20" y="30" width="100" height="40" fill="url(#p)"/>)~", false, 3, 4, 0, 0},
    {"circle_uniform_scale", R"~(<circle id="t" cx="60" cy="60" r="30" fill="#333" stroke="#f80" stroke-width="4"/>)~", true, 1.5, 1.5, 10, 10},
    {"ellipse_uneven_scale", R"~(<ellipse id="t" cx="60" cy="60" rx="30" ry="20" fill="#333"/>)~", true, 2, -0.5, 10, 100},
    {"line_move", R"~(<line id="t" x1="10" y1="10" x2="150" y2="90" stroke="#333" stroke-width="5"/>)~", false, -5, 20, 0, 0},
    {"polygon_scale", R"~(<polygon id="t" points="10,10 90,30 60,90 20,70" fill="#333"/>)~", true, 1.75, 0.5, 50, 50},
    {"polyline_move", R"~(<polyline id="t" points="10,10 90,30 60,90 20,70" fill="none" stroke="#333" stroke-width="3"/>)~", false, 7, 11, 0, 0},
    {"text_position_lists_move", R"~(<text id="t" x="20 40 60" y="50 60 70" font-size="20" fill="#333">abc<tspan x="20 50" y="100">de</tspan></text>)~", false, 30, 25, 0, 0},
};

// A scale about (ox, oy) maps x to sx * x + (ox - sx * ox). With factors 2 and 0.5 about (100,
// 100) the translation is (-100, 50), so the point (10, 10) lands on (-80, 55).
std::string matrix_text(const RenderCase& c) {
  if (!c.scale) return "translate(" + format_number(c.x) + "," + format_number(c.y) + ")";
  const Mat3 m{c.x, 0, 0, c.y, c.ox - c.x * c.ox, c.oy - c.y * c.oy};
  return format_matrix(m);
}

TEST(ElementRewriteRender, rewritten_elements_render_like_the_transformed_original) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  korvi::testing::TempDir dir;
  for (const RenderCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string original = std::string(kHead) + c.element + "</svg>";
    // The same element text, unchanged, inside a transformed group. The transform also carries the
    // stroke width and the user-space gradient or pattern, so the rewritten version has to account
    // for these as well as for the coordinates.
    const std::string reference = std::string(kHead) + "<g transform=\"" + matrix_text(c) + "\">" + c.element + "</g></svg>";

    Scene scene(parse_svg(original));
    const Node* target = find_element_by_id(scene.root, "t");
    ASSERT_NE(target, nullptr);
    const std::uint64_t id = target->id;
    // The order matters: the element is rewritten first, because the stroke and paint steps take
    // its result, and the transaction is committed before the scene is saved as text.
    Transaction tx = scene.begin(c.scale ? "Scale" : "Move");
    RewriteResult result;
    if (c.scale) {
      result = scale_node(scene.root, tx, id, c.x, c.y, c.ox, c.oy);
      // Equal factors scale a stroke evenly, so a new width can express it: for the circle,
      // sqrt(1.5 * 1.5) = 1.5 turns a width of 4 into 6. Unequal factors would make the stroke
      // thicker in one direction than the other, which no single width can show; the cases with
      // such factors have no stroke.
      if (c.x == c.y) scale_stroke_widths(scene.root, tx, result.rewritten, std::sqrt(std::fabs(c.x * c.y)));
    } else {
      result = translate_node(scene.root, tx, id, c.x, c.y);
      // Without this step the rectangle would move 30 to the right while its gradient stayed at 20
      // to 120. The pattern case moves by 3 and 4, not by a multiple of the 10-unit tile, so a
      // pattern left behind would be visible.
      translate_paint_servers(scene.root, tx, result, c.x, c.y);
    }
    scene.commit(tx);
    // Nothing may be left over that needs a transform attribute, and something must have been
    // rewritten. The cases are meant to be covered by attributes alone.
    EXPECT_TRUE(result.needs_transform.empty());
    ASSERT_FALSE(result.rewritten.empty());

    // Files are named after the case, so case names have to be unique and usable as file names.
    const auto rewritten_svg = dir / (std::string(c.name) + "_rewritten.svg");
    const auto reference_svg = dir / (std::string(c.name) + "_reference.svg");
    ASSERT_TRUE(platform::write_file_atomically(rewritten_svg, scene.to_xml()));
    ASSERT_TRUE(platform::write_file_atomically(reference_svg, reference));
    const auto rewritten_png = dir / (std::string(c.name) + "_rewritten.png");
    const auto reference_png = dir / (std::string(c.name) + "_reference.png");
    // Both files go through the same program, so its own way of drawing edges and curves cancels
    // out, and what differs comes from the rewriting.
    ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", rewritten_png.string(), rewritten_svg.string()}));
    ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", reference_png.string(), reference_svg.string()}));
    const PixelDiff diff = compare_png(rewritten_png, reference_png);
    // A negative value stands for a comparison that gave no result, so it stops the test before
    // the equality check.
    ASSERT_GE(diff.max_channel, 0);
    // No tolerance at all: a single channel off by one level fails, and the message carries the
    // rewritten text to look into.
    EXPECT_EQ(diff.max_channel, 0) << diff.pixels << " pixels differ; rewritten: " << scene.to_xml();
  }
}

}  // namespace
}  // namespace svgscene

// Filters as the renderer draws them: colour spaces, regions, the closing
// shader stage, and the caps on the work area.

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/tests/render_support.h"

namespace svgscene {
namespace {

using testing::render_body;
using testing::Rendered;

TEST(FilterDrawing, a_flood_in_linear_rgb_comes_out_lighter_than_in_srgb) {
  // color-interpolation-filters defaults to linearRGB, so only the second filter has to name a
  // space. Taken as a linear value, 0x80 is about 0.502 and encodes to roughly 188 (0xBC) in sRGB,
  // which the bound 0xB0 (176) leaves room for.
  const Rendered r = render_body(
      "<filter id='lin' x='0' y='0' width='1' height='1'><feFlood flood-color='#808080'/></filter>"
      "<filter id='srgb' x='0' y='0' width='1' height='1' color-interpolation-filters='sRGB'>"
      "<feFlood flood-color='#808080'/></filter>"
      "<rect width='10' height='10' filter='url(#lin)'/><rect x='10' width='10' height='10' filter='url(#srgb)'/>");
  EXPECT_EQ(r.pixel(15, 5), 0xFF808080u);
  EXPECT_GT(r.red(5, 5), 0xB0);
  // Both regions are exactly the bounding box, so a flood must stop at y = 10 and leave this pixel
  // empty.
  EXPECT_EQ(r.alpha(5, 15), 0);
}

TEST(FilterDrawing, the_region_cuts_the_result_and_primitives_chain) {
  // The offset moves the shape half out of its default region.
  const Rendered r = render_body(
      "<filter id='f' color-interpolation-filters='sRGB'><feOffset dx='6' result='o'/>"
      "<feComposite in='SourceGraphic' in2='o' operator='xor'/></filter>"
      "<rect x='2' y='2' width='10' height='10' fill='#00f' filter='url(#f)'/>",
      30, 20);
  EXPECT_EQ(r.pixel(4, 5), 0xFF0000FFu);   // source only
  // The source spans x 2 to 12 and the moved copy 8 to 18, so xor clears 8 to 12 and keeps what
  // only one of them covers.
  EXPECT_EQ(r.alpha(10, 5), 0);           // both: xor
  EXPECT_EQ(r.pixel(12, 5), 0xFF0000FFu);  // offset only, inside the region (1 to 13)
  EXPECT_EQ(r.alpha(13, 5), 0);           // beyond the region
}

TEST(FilterDrawing, drop_shadow_lies_under_its_input) {
  // A width of 2 is twice the 6-unit box, so the region runs from 2 to 14 and holds the whole
  // shadow at 6 to 12. With no blur the shadow keeps hard edges, and exact colours can be
  // compared.
  const Rendered r = render_body(
      "<filter id='s' x='0' y='0' width='2' height='2' color-interpolation-filters='sRGB'>"
      "<feDropShadow dx='4' dy='4' stdDeviation='0' flood-color='#f00'/></filter>"
      "<rect x='2' y='2' width='6' height='6' fill='#00f' filter='url(#s)'/>");
  EXPECT_EQ(r.pixel(5, 5), 0xFF0000FFu);
  EXPECT_EQ(r.pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(r.alpha(1, 10), 0);
}

TEST(FilterDrawing, the_shader_stage_closes_the_filter) {
  // The filter has no primitives, so the shader stage works straight on the source: white turns
  // into the highlight colour and black stays black.
  const Rendered duotone = render_body(
      "<filter id='d' data-wexo-sksl='duotone' data-wexo-sksl-highlight='#0f0'/>"
      "<rect width='10' height='10' fill='#fff' filter='url(#d)'/>"
      "<rect x='10' width='10' height='10' fill='#000' filter='url(#d)'/>");
  EXPECT_EQ(duotone.pixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(duotone.pixel(15, 5), 0xFF000000u);
  EXPECT_EQ(duotone.alpha(5, 15), 0);
  // Black makes full dots of ink: the cell centres are covered, the corners
  // between four dots are not.
  const Rendered halftone = render_body(
      "<filter id='h' x='0' y='0' width='1' height='1' data-wexo-sksl='halftone' data-wexo-sksl-angle='0'"
      " data-wexo-sksl-cell='10' data-wexo-sksl-ink='#00f'/>"
      "<rect width='20' height='20' fill='#000' filter='url(#h)'/>");
  EXPECT_EQ(halftone.pixel(5, 5), 0xFF0000FFu);
  // With cells of 10 at angle 0 a dot is centred on (5, 5). The middle of pixel (0, 0) is about
  // 6.4 away from it, outside even a full dot.
  EXPECT_EQ(halftone.alpha(0, 0), 0);
  const Rendered sepia = render_body(
      "<filter id='s' data-wexo-sksl='sepia'><feOffset dx='1'/></filter>"
      "<rect width='10' height='10' fill='#000' filter='url(#s)'/>");
  // An unknown shader name is counted as an unresolved primitive, but the primitives before it
  // still run: the offset moves the shape to x 1 to 11, so x = 10 is covered.
  EXPECT_EQ(sepia.result.unresolved_kinds.at("filter-primitive"), 1);
  EXPECT_EQ(sepia.alpha(10, 5), 255);
}

TEST(FilterDrawing, unsupported_primitives_pass_their_input_and_are_noted_once) {
  const Rendered r = render_body(
      "<filter id='f' color-interpolation-filters='sRGB'><feBlend in2='BackgroundImage'/><feImage/></filter>"
      "<rect width='10' height='10' fill='#0f0' filter='url(#f)'/>");
  EXPECT_EQ(r.pixel(5, 5), 0xFF00FF00u);
  // Two primitives go unresolved here, yet the count is 1, because the note is made per filter and
  // not per primitive.
  EXPECT_EQ(r.result.unresolved_kinds.at("filter-primitive"), 1);
}

TEST(FilterDrawing, work_areas_past_the_caps_draw_unfiltered) {
  // A blur this wide would reach millions of pixels beyond the frame; tiles
  // fill the whole region, which here is enormous.
  for (const char* filter : {"<feGaussianBlur stdDeviation='100000'/>", "<feOffset result='a'/><feTile in='a'/>"}) {
    SCOPED_TRACE(filter);
    const Rendered r = render_body(std::string("<filter id='f' filterUnits='userSpaceOnUse' x='-1e7' y='-1e7'"
                                               " width='2e7' height='2e7'>") +
                                   filter + "</filter><rect width='10' height='10' fill='#0f0' filter='url(#f)'/>");
    // Refusing the filter must not drop the element: it is painted as if it had no filter, and the
    // note below is the only trace.
    EXPECT_EQ(r.pixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(r.result.unresolved_kinds.at("filter-limit"), 1);
  }
}

// One offset asks for little; the cost is the product. 3000 steps over a frame of 1000 by 1000
// pixels come to about 3e9 pixel visits, so a cap on area alone would not catch this.
TEST(FilterDrawing, thousands_of_primitives_over_a_large_area_are_refused) {
  std::string steps;
  for (int i = 0; i < 3000; ++i) steps += "<feOffset/>";
  const Rendered r = render_body("<filter id='f' color-interpolation-filters='sRGB'>" + steps +
                                     "</filter><rect width='2000' height='1000' fill='#0f0' filter='url(#f)'/>",
                                 1000, 1000);
  EXPECT_EQ(r.pixel(5, 5), 0xFF00FF00u);
  EXPECT_GE(r.result.unresolved_kinds.at("filter-limit"), 1);
}

TEST(FilterDrawing, merges_of_many_nodes_composite_one_input_at_a_time) {
  std::string nodes;
  // Odd nodes take the offset copy and even ones the source, so each input is layered 150 times.
  for (int i = 0; i < 300; ++i) nodes += "<feMergeNode in='" + std::string(i % 2 ? "a" : "SourceGraphic") + "'/>";
  const Rendered r = render_body(
      "<filter id='f' x='0' width='3' color-interpolation-filters='sRGB'><feOffset dx='5' result='a'/><feMerge>" + nodes +
      "</feMerge></filter><rect width='5' height='10' fill='#00f' fill-opacity='0.01' filter='url(#f)'/>");
  // An opacity of 0.01 rounds to 3 of 255. Stacking 150 such layers gives 1 - (252/255)^150, about
  // 0.83 or 212, while a merge that lost its repeats would stay near 3. The source fills x 0 to 5
  // and the copy 5 to 10, so each pixel checks one input.
  EXPECT_GT(r.alpha(2, 5), 200);
  EXPECT_GT(r.alpha(6, 5), 200);
}

TEST(FilterDrawing, filters_inside_filtered_groups_nest) {
  const Rendered r = render_body(
      "<filter id='o' color-interpolation-filters='sRGB'><feOffset dx='2'/></filter>"
      "<filter id='big' x='-1' y='-1' width='3' height='3' color-interpolation-filters='sRGB'>"
      "<feOffset dx='0' dy='3'/></filter>"
      "<g filter='url(#big)' opacity='0.5'><rect x='2' y='2' width='6' height='6' fill='#000' filter='url(#o)'/></g>",
      20, 20);
  // The inner filter moves the square to start at x = 4, then the outer one moves it to start at y
  // = 5, so (5, 6) is inside. The group's opacity applies once, to the outer result: 127.5, hence
  // the tolerance of 1.
  EXPECT_NEAR(r.alpha(5, 6), 128, 1);
  // This pixel is inside the unfiltered square but left of and above the moved one, so it would
  // show if either offset were lost.
  EXPECT_EQ(r.alpha(3, 4), 0);
  EXPECT_EQ(r.result.filters, 2);
}

}  // namespace
}  // namespace svgscene

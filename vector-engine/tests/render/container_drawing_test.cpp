// Groups, use elements, clip paths and masks.

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/tests/render_support.h"

namespace svgscene {
namespace {

using testing::render_body;
using testing::Rendered;

// In the overlap the opaque blue hides the red before the group is faded, so no red is left.
// Fading each child by itself would leave red near 64 and alpha near 191 there.
TEST(Groups, opacity_composites_the_group_as_one) {
  const Rendered r = render_body(
      "<g opacity='0.5'><rect width='15' height='20' fill='#f00'/><rect x='5' width='15' height='20' fill='#00f'/></g>");
  EXPECT_NEAR(r.alpha(10, 10), 128, 1);
  EXPECT_EQ(r.red(10, 10), 0);
  EXPECT_NEAR(r.blue(10, 10), 128, 1);
  EXPECT_EQ(r.result.layers, 1);
  EXPECT_EQ(r.result.groups, 1);
}

// Both children are half transparent over white. Ordinary painting would let the red show through
// the blue between x = 5 and x = 15, while a knockout group makes that part equal to the blue over
// white at x = 17.
TEST(Groups, knockout_children_replace_what_lies_beneath) {
  const Rendered r = render_body(
      "<rect width='20' height='20' fill='#fff'/>"
      "<g data-knockout='true'><rect width='15' height='20' fill='#f00' opacity='0.5'/>"
      "<rect x='5' width='15' height='20' fill='#00f' opacity='0.5'/></g>");
  EXPECT_EQ(r.pixel(10, 10), r.pixel(17, 10));  // the overlap shows the top child only
  EXPECT_NE(r.pixel(2, 10), r.pixel(17, 10));
  EXPECT_EQ(r.result.layers, 1 + 2 * 2 + 2);
  // A single child has no sibling to replace, and the count is one layer instead of the seven
  // above.
  const Rendered single = render_body("<g data-wexo-knockout=' ON '><rect width='5' height='5' opacity='0.5'/></g>");
  EXPECT_EQ(single.result.layers, 1);
}

// The viewport is 20 by 40 and the viewBox 10 by 10, so the smaller scale of 2 is used and the
// square of 20 is centred, from y = 10 to y = 30. The four pixels lie just inside and clearly
// outside that band.
TEST(Use, symbol_viewport_scales_and_aligns) {
  const Rendered r = render_body(
      "<symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10' fill='#0f0'/></symbol>"
      "<use href='#s' width='20' height='40'/>",
      20, 40);
  EXPECT_EQ(r.alpha(10, 5), 0);
  EXPECT_EQ(r.pixel(10, 11), 0xFF00FF00u);
  EXPECT_EQ(r.pixel(1, 29), 0xFF00FF00u);
  EXPECT_EQ(r.alpha(10, 35), 0);
  EXPECT_EQ(r.result.uses, 1);
}

TEST(Use, effects_on_the_use_apply_to_its_content) {
  const Rendered r = render_body(
      "<defs><rect id='r' width='10' height='10' fill='#00f'/><clipPath id='c'><rect width='5' height='20'/></clipPath></defs>"
      "<use href='#r' opacity='0.5'/><use href='#r' x='10' clip-path='url(#c)'/><use href='#nothing'/>");
  EXPECT_NEAR(r.alpha(5, 5), 128, 1);
  // The clip moves with the x of the use and covers 10 to 15. Pixel 12 is therefore kept, while 17
  // is inside the rectangle but cut away.
  EXPECT_EQ(r.pixel(12, 5), 0xFF0000FFu);
  EXPECT_EQ(r.alpha(17, 5), 0);
  // A missing target is counted and skipped, and the other uses still draw.
  EXPECT_EQ(r.result.unresolved_kinds.at("use-unresolved"), 1);
}

TEST(Use, a_use_that_reaches_its_own_ancestor_is_skipped_as_circular) {
  struct Case {
    const char* label;
    std::string body;
    // Uses that were followed to their target; the refused ones are counted in recursive.
    int uses;
    int drawn;  // times the costly rect is drawn
    int recursive;
  };
  // The drawn shape carries every costly effect, as the slowest such files do.
  const std::string costly =
      "<rect width='8' height='8' fill='url(#p)' clip-path='url(#c)' mask='url(#m)' opacity='0.5'/>";
  const std::string effects =
      "<defs><pattern id='p' width='2' height='2' patternUnits='userSpaceOnUse'><rect width='1' height='1'/></pattern>"
      "<clipPath id='c'><rect width='6' height='6'/></clipPath>"
      "<mask id='m'><rect width='20' height='20' fill='#fff'/></mask></defs>";
  // In the case through two uses, the outer use draws a, whose two uses each draw b. That makes 3
  // uses and 3 drawn shapes. Each b holds two uses that lead back to a, so 4 are refused. Where
  // the shape is drawn without any use, as in the first case, every use inside it is refused and
  // the number of uses stays 0.
  const Case cases[] = {
      {"the target holds the use", "<g id='a'>" + costly + "<use href='#a'/><use href='#a' x='1'/></g>", 0, 1, 2},
      {"through two uses",
       "<defs><g id='a'>" + costly + "<use href='#b'/><use href='#b'/></g><g id='b'>" + costly +
           "<use href='#a'/><use href='#a'/></g></defs><use href='#a'/>",
       3, 3, 4},
      {"a use of itself", "<use id='u' href='#u'/>", 0, 0, 1},
      {"uses of each other", "<use id='u1' href='#u2'/><use id='u2' href='#u1'/>", 2, 0, 2},
      {"a symbol holding its own use",
       "<symbol id='s'>" + costly + "<use href='#s'/><use href='#s'/></symbol><use href='#s'/>", 1, 1, 2},
      {"a switch holding its own use",
       "<switch id='w'><g>" + costly + "<use href='#w'/><use href='#w'/></g></switch>", 0, 1, 2},
  };
  // Its pattern tile and mask content count as shapes too.
  const int shapes_per_draw = render_body(effects + costly).result.shapes;
  for (const Case& c : cases) {
    const Rendered r = render_body(effects + c.body);
    EXPECT_EQ(r.result.uses, c.uses) << c.label;
    EXPECT_EQ(r.result.shapes, c.drawn * shapes_per_draw) << c.label;
    // The key is missing when nothing was refused, which has to read as 0.
    const auto it = r.result.unresolved_kinds.find("use-recursive");
    EXPECT_EQ(it == r.result.unresolved_kinds.end() ? 0 : it->second, c.recursive) << c.label;
    // The cycles have to be recognised as such, not merely cut short by a limit on references.
    EXPECT_EQ(r.result.unresolved_kinds.count("reference-limit"), 0u) << c.label;
  }
  // What is not circular still draws: the same target used twice side by side.
  const Rendered twice = render_body(
      "<defs><g id='t'><rect width='5' height='5' fill='#f00'/></g></defs><use href='#t'/><use href='#t' x='10'/>");
  // The second copy covers x from 10 to 15, so pixel 12 can only come from it.
  EXPECT_EQ(twice.result.uses, 2);
  EXPECT_EQ(twice.pixel(12, 2), 0xFFFF0000u);
  EXPECT_EQ(twice.result.unresolved, 0);
}

// One viewBox unit is 10 pixels, so the rectangle would reach from -5 to 25. The viewport cuts it
// to 5 up to 15, and without that clip the pixels at 3 and 16 would be red.
TEST(Use, nested_svg_viewport_clips_and_maps) {
  const Rendered r = render_body(
      "<svg x='5' y='5' width='10' height='10' viewBox='0 0 1 1'><rect x='-1' y='-1' width='3' height='3' fill='#f00'/>"
      "</svg>");
  EXPECT_EQ(r.alpha(3, 10), 0);
  EXPECT_EQ(r.pixel(6, 6), 0xFFFF0000u);
  EXPECT_EQ(r.alpha(16, 10), 0);
}

// The box of the rectangle runs from x = 10 to 110, so a width of 0.5 keeps 10 to 60: pixel 55
// stays and 65 goes.
TEST(ClipPaths, object_box_units_use_children_and_cycles) {
  const Rendered r = render_body(
      "<clipPath id='half' clipPathUnits='objectBoundingBox'><rect width='0.5' height='1'/></clipPath>"
      "<rect x='10' y='10' width='100' height='40' fill='#f00' clip-path='url(#half)'/>",
      120, 60);
  EXPECT_EQ(r.pixel(55, 30), 0xFFFF0000u);
  EXPECT_EQ(r.alpha(65, 30), 0);
  EXPECT_EQ(r.result.clips, 1);

  const Rendered via_use = render_body(
      "<circle id='c' cx='10' cy='10' r='5'/><clipPath id='cp'><use href='#c'/></clipPath>"
      "<g id='loop'><use href='#loop2'/></g><g id='loop2'><use href='#loop'/><rect width='1' height='1'/></g>"
      "<clipPath id='cyc'><use href='#loop'/></clipPath>"
      "<rect width='20' height='20' fill='#00f' clip-path='url(#cp)'/>"
      "<rect width='20' height='20' fill='#0f0' clip-path='url(#cyc)'/>");
  EXPECT_EQ(via_use.pixel(10, 10), 0xFF0000FFu);
  // A use of a group does not count in a clip path, cycle or not: nothing
  // is left to show.
  EXPECT_EQ(via_use.pixel(0, 0), 0xFF000000u);  // the group's own rectangle
  // This point is outside the circle of radius 5 around (10, 10), so the blue is cut here. The
  // green rectangle would cover it, and (19, 0) as well, if its clip path were ignored.
  EXPECT_EQ(via_use.alpha(3, 3), 0);
  EXPECT_EQ(via_use.alpha(19, 0), 0);
}

// An empty clip path is a valid one that lets nothing through, unlike a missing reference. The
// second rectangle shows that the clip does not reach past its own element.
TEST(ClipPaths, a_clip_path_without_shapes_hides_everything) {
  const Rendered r = render_body(
      "<clipPath id='empty'/>"
      "<rect width='10' height='20' fill='#f00' clip-path='url(#empty)'/>"
      "<rect x='10' width='10' height='20' fill='#0f0'/>",
      20, 20);
  EXPECT_EQ(r.alpha(5, 10), 0);
  EXPECT_EQ(r.pixel(15, 10), 0xFF00FF00u);
}

TEST(Masks, luminance_of_the_content_masks) {
  const Rendered r = render_body(
      "<mask id='grey'><rect width='20' height='20' fill='#808080'/></mask>"
      "<mask id='faint'><rect width='20' height='20' fill='#fff' fill-opacity='0.5'/></mask>"
      "<rect width='10' height='20' fill='#f00' mask='url(#grey)'/>"
      "<rect x='10' width='10' height='20' fill='#f00' mask='url(#faint)'/>");
  // The grey #808080 is used as it stands, 128 of 255. Converting it to linear light first would
  // give about 55. Red equals alpha because the pixels are premultiplied.
  EXPECT_NEAR(r.alpha(5, 10), 128, 1);
  EXPECT_NEAR(r.red(5, 10), 128, 1);
  // Translucent mask content masks proportionally less.
  EXPECT_NEAR(r.alpha(15, 10), 128, 1);
  EXPECT_EQ(r.result.masks, 2);
}

TEST(Masks, recursion_and_empty_regions_leave_content_unmasked) {
  const Rendered r = render_body(
      "<mask id='m'><rect width='20' height='20' fill='#fff' mask='url(#m)'/></mask>"
      "<rect width='10' height='10' fill='#f00' mask='url(#m)'/>"
      "<path d='M10 15 H20' stroke='#00f' stroke-width='4' mask='url(#m)'/>"
      "<rect x='10' width='10' height='10' fill='#0f0' mask='url(#missing)'/>");
  // The mask's own content refers to the mask again. That inner reference is dropped, so the white
  // rectangle masks at full strength and the red stays opaque.
  EXPECT_EQ(r.pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(r.result.unresolved_kinds.at("mask-recursive"), 1);
  // A line has an empty height, so its default mask region is empty.
  EXPECT_EQ(r.pixel(15, 15), 0xFF0000FFu);
  // A mask that cannot be found leaves its element visible and is counted.
  EXPECT_EQ(r.pixel(15, 5), 0xFF00FF00u);
  EXPECT_EQ(r.result.unresolved_kinds.at("mask-unresolved"), 1);
}

}  // namespace
}  // namespace svgscene

namespace svgscene {
namespace {

// Each singular matrix below once put the canvas in its error state and
// blanked everything drawn after it; the large frame is drawn in row bands.
TEST(SingularTransforms, draw_nothing_and_leave_the_rest_of_the_frame) {
  // Each red or black item reaches a matrix without an inverse by another way: a scale of 0, a
  // flattened axis, a marker sized by a stroke width of 0, a use squeezed to no width and a
  // viewBox without size. The green rectangle comes last, so it shows only if the canvas still
  // works after all of them.
  const std::string body =
      "<g transform='scale(0)'><rect width='10' height='10' fill='red'/></g>"
      "<rect width='20' height='20' fill='red' transform='matrix(1 0 0 0 0 0)'/>"
      "<defs><marker id='m' markerWidth='4' markerHeight='4'><rect width='4' height='4' fill='red'/></marker>"
      "<rect id='r' width='9' height='9' fill='red'/></defs>"
      "<path d='M1 1L3 1' stroke='black' stroke-width='0' marker-end='url(#m)'/>"
      "<use href='#r' transform='scale(0 1)'/>"
      "<svg width='20' height='20' viewBox='0 0 0 0'><rect width='5' height='5' fill='red'/></svg>"
      "<rect x='4' y='4' width='30' height='30' fill='#00ff00'/>";
  for (int size : {40, 1024}) {
    SCOPED_TRACE(size);
    const testing::Rendered r = testing::render_body(body, size, size);
    EXPECT_EQ(r.pixel(10, 10), 0xFF00FF00u);
    // This point is left of the green and inside the red shapes as they would be without their
    // transforms, so red drawn at its plain size would show here.
    EXPECT_EQ(r.alpha(2, 2), 0);
  }
}

// A drawing without any size still shows nested viewports and symbols; a
// width of 0 switches a viewport off.
TEST(NestedViewports, without_any_size_the_content_draws_unclipped) {
  // The three shapes lie in separate quarters of the picture, so each pixel below answers for one
  // viewport: the nested svg, the symbol and the one switched off.
  const testing::Rendered r = testing::render_svg(
      "<svg xmlns='http://www.w3.org/2000/svg'><svg><rect width='8' height='8' fill='#00f'/></svg>"
      "<symbol id='s'><rect x='10' width='8' height='8' fill='#0f0'/></symbol><use href='#s'/>"
      "<svg width='0'><rect y='10' width='8' height='8' fill='red'/></svg></svg>",
      20, 20);
  EXPECT_EQ(r.pixel(4, 4), 0xFF0000FFu);
  EXPECT_EQ(r.pixel(14, 4), 0xFF00FF00u);
  EXPECT_EQ(r.alpha(4, 14), 0);
}

}  // namespace
}  // namespace svgscene

// Filters as the renderer draws them: colour spaces, regions, the closing
// shader stage, and the caps on the work area.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/filters/premultiplied_kernels.h"
#include "vector-engine/tests/png_encoding.h"
#include "vector-engine/tests/render_support.h"

namespace svgscene {
namespace {

using testing::render_body;
using testing::Rendered;

// A 4 × 4 opaque blue picture as a data URI.
std::string blue_png() {
  // Encoded on the first call and kept, since several tests paste the same text into their
  // documents.
  static const std::string uri = [] {
    std::uint8_t rgba[4 * 4 * 4];
    // Counts pixels, not bytes: 16 pixels of 4 bytes fill the 64-byte array.
    for (int i = 0; i < 16; ++i) {
      rgba[i * 4] = 0;
      rgba[i * 4 + 1] = 0;
      rgba[i * 4 + 2] = 255;
      rgba[i * 4 + 3] = 255;
    }
    return png_data_uri(4, 4, rgba);
  }();
  return uri;
}

// Colours given to a primitive are sRGB whatever space it works in: the
// result shows the colour as written.
TEST(FilterDrawing, flood_and_shadow_colours_come_out_as_written_in_either_space) {
  // The expected colour is written without premultiplication, and x and y say where to look. The
  // shadow is probed at 12, past the 10-wide rectangle, where only the copy shifted by 6 (x 6 to
  // 16) reaches. The tile is probed at (9, 9), outside the 4 by 4 flood it repeats.
  struct Case {
    const char* filter;
    int x, y;
    std::uint32_t argb;
  } cases[] = {
      {"<feFlood flood-color='seagreen'/>", 5, 5, 0xFF2E8B57u},
      {"<feFlood flood-color='seagreen' color-interpolation-filters='sRGB'/>", 5, 5, 0xFF2E8B57u},
      {"<feFlood flood-color='#808080'/>", 5, 5, 0xFF808080u},
      {"<feDropShadow dx='6' dy='0' stdDeviation='0' flood-color='seagreen'/>", 12, 5, 0xFF2E8B57u},
      {"<feFlood flood-color='seagreen' result='f'/><feComposite in='f' in2='SourceAlpha' operator='in'/>", 5, 5,
       0xFF2E8B57u},
      {"<feFlood flood-color='seagreen' x='0' y='0' width='4' height='4' result='f'/><feTile in='f'/>", 9, 9,
       0xFF2E8B57u},
      {"<feFlood flood-color='#808080' flood-opacity='0.5'/>", 5, 5, 0x80808080u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    // The region is fixed at 20 by 20 in user space. The default one, made from the 10 by 10
    // rectangle, would end at 11 and cut off the shadow's probe.
    const Rendered r = render_body(std::string("<filter id='f' filterUnits='userSpaceOnUse' primitiveUnits='userSpaceOnUse'"
                                               " x='0' y='0' width='20' height='20'>") +
                                   c.filter + "</filter><rect width='10' height='10' fill='#00f' filter='url(#f)'/>");
    // Expected channels are multiplied by alpha before comparing. For the half-opaque grey, 128 *
    // 128 / 255 gives 64, while alpha itself stays 128. One level of slack covers rounding in the
    // colour space conversions.
    const std::uint32_t a = c.argb >> 24;
    EXPECT_NEAR(r.alpha(c.x, c.y), static_cast<int>(a), 1);
    // Premultiplied in the picture.
    EXPECT_NEAR(r.red(c.x, c.y), static_cast<int>(((c.argb >> 16) & 255) * a / 255), 1);
    EXPECT_NEAR(r.green(c.x, c.y), static_cast<int>(((c.argb >> 8) & 255) * a / 255), 1);
    EXPECT_NEAR(r.blue(c.x, c.y), static_cast<int>((c.argb & 255) * a / 255), 1);
  }
}

// Each case takes its colour from a different place: the filter's color, the filter's own
// flood-color, a style that beats the attribute, and the primitive's color. The light at elevation
// 90 shines straight down on a flat surface, so the lit pixel has the full light colour.
TEST(FilterDrawing, flood_and_lighting_colours_follow_inherit_current_color_and_style) {
  struct Case {
    const char* filter;
    std::uint32_t argb;
  } cases[] = {
      {"<filter id='f' color='#00ff00'><feFlood flood-color='currentColor'/></filter>", 0xFF00FF00u},
      {"<filter id='f' flood-color='#ff0000'><feFlood flood-color='inherit'/></filter>", 0xFFFF0000u},
      {"<filter id='f'><feFlood style='flood-color: #0000ff; flood-opacity: 1' flood-color='#ff0000'/></filter>",
       0xFF0000FFu},
      {"<filter id='f'><feDiffuseLighting style='lighting-color: currentColor' color='#ff0000'>"
       "<feDistantLight elevation='90'/></feDiffuseLighting></filter>",
       0xFFFF0000u},
  };
  for (const Case& c : cases) {
    // Magenta on the surrounding group and black on the filtered rectangle are wrong answers on
    // purpose. Magenta in the result would mean a nearer colour was passed over, black that the
    // colour was taken from the element using the filter.
    SCOPED_TRACE(c.filter);
    // The filter sits in a group whose colour the primitives inherit.
    const Rendered r = render_body(std::string("<g color='#ff00ff'><defs>") + c.filter +
                                   "</defs></g><rect width='10' height='10' color='#000' filter='url(#f)'/>");
    EXPECT_EQ(r.pixel(5, 5), c.argb);
  }
  const Rendered group = render_body(
      "<g color='#00ffff'><filter id='f'><feFlood flood-color='currentColor'/></filter></g>"
      "<rect width='10' height='10' color='#000' filter='url(#f)'/>");
  // The filter has no color of its own here, so currentColor comes from the group the filter
  // stands in, cyan, and not from the black of the rectangle that refers to it.
  EXPECT_EQ(group.pixel(5, 5), 0xFF00FFFFu);
}

// A filter SVG holds in error draws nothing of its element; a reference to
// no filter draws the element without one.
TEST(FilterDrawing, filters_in_error_draw_nothing) {
  // The failing filters have no primitive, 8 kernel values where 3 by 3 needs 9, an order of 0 or
  // 1.5, a target column beyond 0 to 2, no light source, or a negative frequency. Among the drawn
  // ones, the filter with id g leaves the reference to f without a target, and the gradient is a
  // target that is no filter.
  struct Case {
    const char* filter;
    bool drawn;
  } cases[] = {
      {"<filter id='f'/>", false},
      {"<filter id='f'><desc>no primitive</desc></filter>", false},
      {"<filter id='f'><feConvolveMatrix kernelMatrix='1 1 1 1 1 1 1 1'/></filter>", false},
      {"<filter id='f'><feConvolveMatrix order='0' kernelMatrix=''/></filter>", false},
      {"<filter id='f'><feConvolveMatrix order='1.5' kernelMatrix='1'/></filter>", false},
      {"<filter id='f'><feConvolveMatrix kernelMatrix='0 0 0 0 1 0 0 0 0' targetX='3'/></filter>", false},
      {"<filter id='f'><feDiffuseLighting/></filter>", false},
      {"<filter id='f'><feTurbulence baseFrequency='-0.1'/></filter>", false},
      // A result no earlier primitive gave reads as no input.
      {"<filter id='f'><feOffset in='nowhere'/></filter>", true},
      {"<filter id='f'><feOffset in='later'/><feOffset result='later'/></filter>", true},
      {"<filter id='g'><feOffset/></filter>", true},
      {"<linearGradient id='f'/>", true},
      {"<filter id='f'><feConvolveMatrix kernelMatrix='0 0 0 0 1 0 0 0 0'/></filter>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    // A shape, a group and a picture use the same filter in three separate 10 by 10 squares. Each
    // is probed in its middle, so that all three kinds of element must agree on whether the filter
    // is in error.
    const Rendered r = render_body(std::string(c.filter) +
                                   "<rect width='10' height='10' fill='#00f' filter='url(#f)'/>"
                                   "<g filter='url(#f)'><rect x='10' width='10' height='10' fill='#00f'/></g>"
                                   "<image x='0' y='10' width='10' height='10' filter='url(#f)' href='" +
                                   blue_png() + "'/>");
    EXPECT_EQ(r.alpha(5, 5), c.drawn ? 255 : 0);
    EXPECT_EQ(r.alpha(15, 5), c.drawn ? 255 : 0);
    EXPECT_EQ(r.alpha(5, 15), c.drawn ? 255 : 0);
  }
}

// An input naming no earlier result reads as if it were not given: the
// previous result, or the source graphic for the first primitive.
TEST(FilterDrawing, inputs_naming_no_result_read_the_previous_result) {
  // The colour on the right tells which input was read: green for the flood, blue for the source.
  // In the offset cases the empty left side shows that the shift by 5 took place. In the composite
  // case the flood starts at x 10, so the blue source survives only on the right, which proves
  // that in2 fell back to the flood.
  struct Case {
    const char* primitives;
    std::uint32_t at_left, at_right;
  } cases[] = {
      {"<feFlood flood-color='#0f0' result='green'/><feOffset in='nowhere' dx='5'/>", 0u, 0xFF00FF00u},
      {"<feOffset in='nowhere' dx='5'/>", 0u, 0xFF0000FFu},
      {"<feFlood flood-color='#0f0'/><feOffset in='later' dx='5'/><feOffset result='later'/>", 0u, 0xFF00FF00u},
      {"<feFlood flood-color='#0f0' x='10'/><feComposite in='SourceGraphic' in2='nowhere' operator='in'/>", 0u,
       0xFF0000FFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.primitives);
    const Rendered r = render_body(std::string("<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20'"
                                               " height='20'>") +
                                   c.primitives + "</filter><rect width='20' height='20' fill='#00f' filter='url(#f)'/>");
    EXPECT_EQ(r.pixel(2, 10), c.at_left);
    EXPECT_EQ(r.pixel(15, 10), c.at_right);
  }
}

// Values SVG does not accept are as if not given: the primitive's default,
// which for a blur or a morphology disables it.
TEST(FilterDrawing, invalid_primitive_values_fall_back_to_their_defaults) {
  // An feOffset without attributes hands its input on unchanged, so it serves as the expected
  // picture for a disabled primitive. The two seed cases are different: a fractional seed is cut
  // towards zero, 1.5 to 1 and -1.9 to -1, whereas a fractional octave count is dropped for the
  // default.
  struct Case {
    const char* primitive;
    const char* same_as;
  } cases[] = {
      {"<feComponentTransfer><feFuncR type='table' tableValues='1px'/></feComponentTransfer>", "<feOffset/>"},
      {"<feGaussianBlur stdDeviation='1 1 1'/>", "<feOffset/>"},
      {"<feGaussianBlur stdDeviation='-2'/>", "<feOffset/>"},
      {"<feMorphology radius='1 1 1'/>", "<feOffset/>"},
      {"<feMorphology radius='-1'/>", "<feOffset/>"},
      {"<feMorphology radius=''/>", "<feOffset/>"},
      {"<feMorphology radius='0' operator='dilate'/>", "<feOffset/>"},
      {"<feColorMatrix values='0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 5'/>", "<feOffset/>"},
      {"<feColorMatrix type='saturate' values='0 1'/>", "<feOffset/>"},
      {"<feOffset dx='50%'/>", "<feOffset/>"},
      {"<feOffset dx='3px'/>", "<feOffset/>"},
      {"<feTurbulence baseFrequency='0.2' seed='1.5'/>", "<feTurbulence baseFrequency='0.2' seed='1'/>"},
      {"<feTurbulence baseFrequency='0.2' seed='-1.9'/>", "<feTurbulence baseFrequency='0.2' seed='-1'/>"},
      {"<feTurbulence baseFrequency='0.2' numOctaves='2.5'/>", "<feTurbulence baseFrequency='0.2'/>"},
  };
  const std::string shape = "<rect x='5' y='5' width='10' height='10' fill='#c63'/>";
  auto filtered = [&](const char* primitive) {
    // The property is inherited, so setting it on the filter puts the primitive in sRGB. No
    // conversion to linear light and back can then add rounding to the exact comparison.
    return render_body(std::string("<filter id='f' color-interpolation-filters='sRGB'>") + primitive +
                       "</filter><g filter='url(#f)'>" + shape + "</g>");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.primitive);
    const Rendered r = filtered(c.primitive);
    const Rendered expected = filtered(c.same_as);
    // Both pictures come from the same renderer and differ in the primitive alone, so they have to
    // match exactly.
    EXPECT_EQ(testing::surface_difference(r.surface.get(), expected.surface.get(), 0).max, 0);
  }
  // Seeds 1 and 2 do differ, so the comparison above can fail.
  EXPECT_GT(testing::surface_difference(filtered("<feTurbulence baseFrequency='0.2' seed='1'/>").surface.get(),
                                        filtered("<feTurbulence baseFrequency='0.2' seed='2'/>").surface.get(), 0)
                .max,
            0);
}

// Red shows the arithmetic, with 0x33 (51) on top of 0x8c (140): multiply gives 51 * 140 / 255 =
// 28 (0x1C), screen 51 + 140 - 28 = 163 (0xA3), difference 140 - 51 = 89 (0x59). An empty or
// unknown mode acts as normal.
TEST(FilterDrawing, blend_modes_composite_in_onto_in2) {
  struct Case {
    const char* mode;
    std::uint32_t argb;
  } cases[] = {
      {"normal", 0xFF3366CCu},   {"multiply", 0xFF1C4488u}, {"screen", 0xFFA3CCEEu}, {"darken", 0xFF3366AAu},
      {"lighten", 0xFF8CAACCu},  {"difference", 0xFF594422u}, {"", 0xFF3366CCu},     {"bogus", 0xFF3366CCu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The region is exactly the rectangle's box. Both inputs are floods, so the rectangle's own
    // fill has no part in the result.
    const Rendered r = render_body(
        std::string("<filter id='f' x='0' y='0' width='1' height='1' color-interpolation-filters='sRGB'>"
                    "<feFlood flood-color='#8caaaa' result='bottom'/><feFlood flood-color='#3366cc' result='top'/>"
                    "<feBlend in='top' in2='bottom' mode='") +
        c.mode + "'/></filter><rect width='10' height='10' filter='url(#f)'/>");
    const std::uint32_t p = r.pixel(5, 5);
    // Goes through the four bytes from blue up to alpha, so that a failure names the channel by
    // its shift.
    for (int shift = 0; shift < 32; shift += 8) {
      EXPECT_NEAR(static_cast<int>((p >> shift) & 255), static_cast<int>((c.argb >> shift) & 255), 1) << shift;
    }
  }
  // Half-transparent layers: the blend, then source-over.
  const Rendered half = render_body(
      "<filter id='f' x='0' y='0' width='1' height='1' color-interpolation-filters='sRGB'>"
      "<feFlood flood-color='#fff' flood-opacity='0.5' result='bottom'/><feFlood flood-color='#000' result='top'/>"
      "<feBlend in='top' in2='bottom' mode='screen'/></filter><rect width='10' height='10' filter='url(#f)'/>");
  // Where the white below is present, which is half, the screen of black and white gives white; in
  // the other half the black stays. Together that is 128 per channel at full alpha. With plain
  // source-over the opaque black would hide everything.
  EXPECT_EQ(half.pixel(5, 5), 0xFF808080u);
}

TEST(FilterDrawing, images_show_pictures_and_elements_in_their_subregion) {
  // A picture fitted into the subregion, keeping its proportions.
  const Rendered picture = render_body(
      "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20'>"
      "<feImage x='0' y='0' width='20' height='10' href='" + blue_png() + "'/></filter>"
      "<rect width='20' height='20' fill='#f00' filter='url(#f)'/>");
  // The square picture fits a 20 by 10 subregion at 10 by 10, so it covers x 5 to 15. The three
  // probes lie inside it, in the gap to its left, and below the subregion.
  EXPECT_EQ(picture.pixel(10, 5), 0xFF0000FFu);
  EXPECT_EQ(picture.alpha(2, 5), 0);  // the square picture is centred
  EXPECT_EQ(picture.alpha(10, 15), 0);
  // An element drawn where it stands in the filtered element's space, cut
  // to the subregion, and composited by what follows.
  const Rendered element = render_body(
      "<defs><circle id='c' cx='10' cy='10' r='8' fill='#0f0'/></defs>"
      "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20'"
      " color-interpolation-filters='sRGB'>"
      "<feImage href='#c' y='10' result='i'/><feMerge><feMergeNode in='SourceGraphic'/><feMergeNode in='i'/>"
      "</feMerge></filter><rect width='4' height='4' fill='#f00' filter='url(#f)'/>");
  // The circle spans 2 to 18 both ways, but the subregion starts at y 10. (10, 15) is therefore
  // green, and (10, 5), though inside the circle, is empty. The red pixel at (1, 1) is the source
  // graphic from the same merge.
  EXPECT_EQ(element.pixel(10, 15), 0xFF00FF00u);
  EXPECT_EQ(element.alpha(10, 5), 0);
  EXPECT_EQ(element.pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(element.result.unresolved_kinds.count("filter-primitive"), 0u);
  // An image that shows the element it filters shows nothing there.
  const Rendered itself = render_body(
      "<filter id='f' color-interpolation-filters='sRGB'><feImage href='#r'/></filter>"
      "<rect id='r' width='10' height='10' fill='#00f' filter='url(#f)'/>");
  // Drawing the rectangle for the image would need the filter again, so the reference has to end
  // in nothing instead of recursing without end.
  EXPECT_EQ(itself.alpha(5, 5), 0);
}
TEST(FilterDrawing, the_region_cuts_the_result_and_primitives_chain) {
  // The offset moves the shape half out of its default region.
  const Rendered r = render_body(
      "<filter id='f' color-interpolation-filters='sRGB'><feOffset dx='6' result='o'/>"
      "<feComposite in='SourceGraphic' in2='o' operator='xor'/></filter>"
      "<rect x='2' y='2' width='10' height='10' fill='#00f' filter='url(#f)'/>",
      30, 20);
  // The source covers x 2 to 12 and its shifted copy 8 to 18. With xor that leaves 2 to 8 and 12
  // to 18, and the region cuts the second part at 13.
  EXPECT_EQ(r.pixel(4, 5), 0xFF0000FFu);   // source only
  EXPECT_EQ(r.alpha(10, 5), 0);           // both: xor
  EXPECT_EQ(r.pixel(12, 5), 0xFF0000FFu);  // offset only, inside the region (1 to 13)
  EXPECT_EQ(r.alpha(13, 5), 0);           // beyond the region
  // Disabled primitives hand on the source, still cut to the region.
  const Rendered disabled = render_body(
      "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='10' height='20'><feMorphology radius='0'/>"
      "</filter><rect width='20' height='20' fill='#00f' filter='url(#f)'/>");
  // The rectangle is 20 wide and the region 10, so pixel 9 is the last one kept and pixel 10 the
  // first one cut.
  EXPECT_EQ(disabled.pixel(9, 10), 0xFF0000FFu);
  EXPECT_EQ(disabled.alpha(10, 10), 0);
}

// Under a rotation the filter runs along the canvas's axes over the canvas
// box around the turned region: its corners outside the turned square are
// filtered too, whatever the primitive.
TEST(FilterDrawing, a_turned_region_is_its_box_on_the_canvas) {
  // Flood and lighting fill their whole area with full alpha. The blur has just its faint outer
  // tail at the probed corner, so its lower bound is a small one.
  struct Case {
    const char* primitives;
    int min_alpha;
  } cases[] = {
      {"<feFlood flood-color='seagreen'/>", 255},
      {"<feGaussianBlur stdDeviation='4'/>", 6},
      {"<feDiffuseLighting><fePointLight x='30' y='30' z='40'/></feDiffuseLighting>", 255},
      {"<feDiffuseLighting><feSpotLight x='30' y='30' z='40' pointsAtX='30' pointsAtY='30'/></feDiffuseLighting>", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.primitives);
    // Before the turn the region equals the rectangle's box, 20 to 40. Its half diagonal is about
    // 14.1, which gives the canvas box around the centre (30, 30).
    const Rendered r = render_body(std::string("<filter id='f' x='0' y='0' width='1' height='1'>") + c.primitives +
                                       "</filter><rect x='20' y='20' width='20' height='20' fill='#00f'"
                                       " transform='rotate(45 30 30)' filter='url(#f)'/>",
                                   60, 60);
    // (19, 19) lies outside the turned square, inside its box (15.9 to 44.1).
    EXPECT_GE(r.alpha(19, 19), c.min_alpha);
    // Both points lie beyond the box, the first past its corner and the second past its right
    // side. They show that the filtered area grows to the box and no further.
    EXPECT_EQ(r.alpha(14, 14), 0);
    EXPECT_EQ(r.alpha(46, 30), 0);
  }
}

TEST(FilterDrawing, drop_shadow_lies_under_its_input) {
  const Rendered r = render_body(
      "<filter id='s' x='0' y='0' width='2' height='2' color-interpolation-filters='sRGB'>"
      "<feDropShadow dx='4' dy='4' stdDeviation='0' flood-color='#f00'/></filter>"
      "<rect x='2' y='2' width='6' height='6' fill='#00f' filter='url(#s)'/>");
  // The source covers 2 to 8 and the shadow 6 to 12 both ways. With no blur the edges are sharp,
  // so the colours can be compared exactly. The region reaches from 2 to 14 and leaves room for
  // the shadow.
  EXPECT_EQ(r.pixel(5, 5), 0xFF0000FFu);
  EXPECT_EQ(r.pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(r.alpha(1, 10), 0);
}

TEST(FilterDrawing, the_shader_stage_closes_the_filter) {
  const Rendered duotone = render_body(
      "<filter id='d' data-wexo-sksl='duotone' data-wexo-sksl-highlight='#0f0'/>"
      "<rect width='10' height='10' fill='#fff' filter='url(#d)'/>"
      "<rect x='10' width='10' height='10' fill='#000' filter='url(#d)'/>");
  // The filter has no primitive and still draws, unlike the empty filter that is in error: the
  // data attribute gives it a stage to run. White becomes the highlight colour, and black stays
  // black.
  EXPECT_EQ(duotone.pixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(duotone.pixel(15, 5), 0xFF000000u);
  // Below both rectangles nothing is drawn, and the stage must not colour transparent pixels.
  EXPECT_EQ(duotone.alpha(5, 15), 0);
  // Black makes full dots of ink: the cell centres are covered, the corners
  // between four dots are not.
  const Rendered halftone = render_body(
      "<filter id='h' x='0' y='0' width='1' height='1' data-wexo-sksl='halftone' data-wexo-sksl-angle='0'"
      " data-wexo-sksl-cell='10' data-wexo-sksl-ink='#00f'/>"
      "<rect width='20' height='20' fill='#000' filter='url(#h)'/>");
  // With an angle of 0 and cells of 10 the dots sit on an upright grid, so (5, 5) is the middle of
  // the first cell and (0, 0) one of its corners.
  EXPECT_EQ(halftone.pixel(5, 5), 0xFF0000FFu);
  EXPECT_EQ(halftone.alpha(0, 0), 0);
  const Rendered sepia = render_body(
      "<filter id='s' data-wexo-sksl='sepia'><feOffset dx='1'/></filter>"
      "<rect width='10' height='10' fill='#000' filter='url(#s)'/>");
  // The count is read with at(), which throws when no note was made, so a missing note fails the
  // test too.
  EXPECT_EQ(sepia.result.unresolved_kinds.at("filter-primitive"), 1);
  // The offset moves the rectangle to x 1 to 11, and pixel 10 lies past its original edge. Full
  // alpha there shows that the primitive ran even though a note was made about the filter.
  EXPECT_EQ(sepia.alpha(10, 5), 255);
}

// feFuncR and feMergeNode belong inside other primitives and do nothing as direct children of a
// filter. There are two of them, yet one note is expected, and the green passes through both
// unchanged.
TEST(FilterDrawing, unsupported_primitives_pass_their_input_and_are_noted_once) {
  const Rendered r = render_body(
      "<filter id='f' color-interpolation-filters='sRGB'><feFuncR/><feMergeNode/></filter>"
      "<rect width='10' height='10' fill='#0f0' filter='url(#f)'/>");
  EXPECT_EQ(r.pixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(r.result.unresolved_kinds.at("filter-primitive"), 1);
}

// Wide blurs run on a reduced copy of the picture; the result stays within
// a level or two of blurring every pixel.
TEST(FilterDrawing, wide_blurs_match_the_full_blur) {
  for (double sigma : {70.0, 300.0}) {
    SCOPED_TRACE(sigma);
    const std::string deviation = std::to_string(sigma);
    // The region equals the 200 by 150 canvas, so the renderer blurs the same area as the
    // reference picture below.
    const Rendered r = render_body(
        "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='200' height='150'"
        " color-interpolation-filters='sRGB'><feGaussianBlur stdDeviation='" + deviation + "'/></filter>"
        "<rect x='40' y='30' width='120' height='90' fill='#36c' filter='url(#f)'/>",
        200, 150);
    // The reference is made without the filter code path: the same rectangle is filled with cairo
    // and gaussian_blur runs directly over its pixels at the full deviation.
    ImageRef expected = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 150));
    cairo::Context context(cairo_create(expected.get()));
    cairo_t* cr = context.get();
    cairo_set_source_rgb(cr, 0x33 / 255.0, 0x66 / 255.0, 0xcc / 255.0);
    cairo_rectangle(cr, 40, 30, 120, 90);
    cairo_fill(cr);
    // The drawing context is released and the surface flushed before the pixels are touched, since
    // cairo may hold back drawing until then. After the direct write, cairo_surface_mark_dirty
    // tells cairo that the pixels changed behind its back.
    context.reset();
    cairo_surface_flush(expected.get());
    filters::gaussian_blur(filters::Argb32View{cairo_image_surface_get_data(expected.get()), 200, 150,
                            cairo_image_surface_get_stride(expected.get())},
                           sigma, sigma);
    cairo_surface_mark_dirty(expected.get());
    // At a deviation of 300 the rectangle is spread so thin that its middle keeps only about 5 of
    // 255 alpha. A tolerance of 2 means little for a picture that faint, so an empty result is
    // ruled out on its own.
    EXPECT_GT(r.alpha(100, 75), 0);
    EXPECT_LE(testing::surface_difference(r.surface.get(), expected.get(), 2).max, 2);
  }
}

// The filter works on the element itself; its clip path and mask cut what
// the filter gives, for shapes, groups, use elements and pictures alike.
TEST(FilterDrawing, clip_paths_and_masks_cut_the_filtered_result) {
  // The filter shifts by 10 and its region runs from -10 to 20 on a 10-wide box, so the shifted
  // copy at 10 to 20 fits in full. Clip path and mask both end at 15, in the middle of that copy.
  const std::string defs =
      "<filter id='o' x='-1' y='-1' width='3' height='3' color-interpolation-filters='sRGB'>"
      "<feOffset dx='10'/></filter>"
      "<clipPath id='c'><rect width='15' height='40'/></clipPath>"
      "<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='40' height='40'>"
      "<rect width='15' height='40' fill='#fff'/></mask>"
      "<rect id='r' width='10' height='10' fill='#00f'/>";
  const char* elements[] = {
      "<rect width='10' height='10' fill='#00f' filter='url(#o)' clip-path='url(#c)'/>",
      "<rect width='10' height='10' fill='#00f' filter='url(#o)' mask='url(#m)'/>",
      "<g filter='url(#o)' clip-path='url(#c)'><rect width='10' height='10' fill='#00f'/></g>",
      "<g filter='url(#o)' mask='url(#m)'><rect width='10' height='10' fill='#00f'/></g>",
      "<use href='#r' filter='url(#o)' clip-path='url(#c)'/>",
  };
  for (const char* element : elements) {
    SCOPED_TRACE(element);
    const Rendered r = render_body("<defs>" + defs + "</defs>" + element, 40, 20);
    // The three points tell the order of steps. Clipping first would keep the whole source, at 0
    // to 10, and the shift would then show it up to 20; an empty pixel at 17 means the cut came
    // after the filter. The empty pixel at 5 shows that the source left its old place.
    EXPECT_EQ(r.pixel(12, 5), 0xFF0000FFu);
    EXPECT_EQ(r.alpha(17, 5), 0);
    EXPECT_EQ(r.alpha(5, 5), 0);
  }
  // Stands apart from the list because its text is put together at run time from the picture's
  // data URI.
  const Rendered picture = render_body(
      "<defs>" + defs + "</defs><image width='10' height='10' href='" + blue_png() +
          "' filter='url(#o)' clip-path='url(#c)'/>",
      40, 20);
  EXPECT_EQ(picture.pixel(12, 5), 0xFF0000FFu);
  EXPECT_EQ(picture.alpha(17, 5), 0);
}

// Pictures count in the object box of what holds them, so a filter in
// bounding-box units on a group or a use of a picture has a region.
TEST(FilterDrawing, pictures_count_in_the_box_of_filtered_groups_and_uses) {
  // The filter keeps the default units, so its region is made from the object's box: 2 to 8 for
  // the group, 12 to 18 for the use, each widened by a tenth. Without the picture in that box
  // there would be no area to filter and both probes would be empty.
  const Rendered r = render_body(
      "<defs><image id='i' x='2' y='2' width='6' height='6' href='" + blue_png() + "'/></defs>"
      "<filter id='f' color-interpolation-filters='sRGB'><feOffset dx='0'/></filter>"
      "<g filter='url(#f)'><image x='2' y='2' width='6' height='6' href='" + blue_png() + "'/></g>"
      "<use href='#i' x='10' filter='url(#f)'/>",
      20, 10);
  EXPECT_EQ(r.pixel(5, 5), 0xFF0000FFu);
  EXPECT_EQ(r.pixel(15, 5), 0xFF0000FFu);
}

TEST(FilterDrawing, work_areas_past_the_caps_draw_unfiltered) {
  // A blur this wide would reach millions of pixels beyond the frame; tiles
  // fill the whole region, which here is enormous.
  for (const char* filter : {"<feGaussianBlur stdDeviation='100000'/>", "<feOffset result='a'/><feTile in='a'/>"}) {
    SCOPED_TRACE(filter);
    const Rendered r = render_body(std::string("<filter id='f' filterUnits='userSpaceOnUse' x='-1e7' y='-1e7'"
                                               " width='2e7' height='2e7'>") +
                                   filter + "</filter><rect width='10' height='10' fill='#0f0' filter='url(#f)'/>");
    // A filter that is too large is left out and its element drawn plainly, whereas a filter in
    // error hides its element. The note under "filter-limit" is what tells the two apart from a
    // filter that ran.
    EXPECT_EQ(r.pixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(r.result.unresolved_kinds.at("filter-limit"), 1);
  }
}

// One offset over this area is ordinary work, but 3000 of them over up to a million canvas pixels
// come to billions of pixel steps. The limit thus has to consider the number of primitives along
// with the area.
TEST(FilterDrawing, thousands_of_primitives_over_a_large_area_are_refused) {
  std::string steps;
  for (int i = 0; i < 3000; ++i) steps += "<feOffset/>";
  const Rendered r = render_body("<filter id='f' color-interpolation-filters='sRGB'>" + steps +
                                     "</filter><rect width='2000' height='1000' fill='#0f0' filter='url(#f)'/>",
                                 1000, 1000);
  EXPECT_EQ(r.pixel(5, 5), 0xFF00FF00u);
  // The offsets move nothing, so the green pixel would look the same had the filter run. The note
  // is the actual proof that it was refused.
  EXPECT_GE(r.result.unresolved_kinds.at("filter-limit"), 1);
}

TEST(FilterDrawing, merges_of_many_nodes_composite_one_input_at_a_time) {
  std::string nodes;
  // Even nodes read the source and odd ones the offset copy, 150 of each. The source lies at x 0
  // to 5 and the copy at 5 to 10, so they don't overlap and each side builds up from its own half
  // of the nodes.
  for (int i = 0; i < 300; ++i) nodes += "<feMergeNode in='" + std::string(i % 2 ? "a" : "SourceGraphic") + "'/>";
  const Rendered r = render_body(
      "<filter id='f' x='0' width='3' color-interpolation-filters='sRGB'><feOffset dx='5' result='a'/><feMerge>" + nodes +
      "</feMerge></filter><rect width='5' height='10' fill='#00f' fill-opacity='0.01' filter='url(#f)'/>");
  // A single layer is about one percent opaque. An alpha above 200 is reached when the layers pile
  // up, not when a later input replaces the earlier ones.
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
  // The inner filter moves the square from x 2 to 4, the outer one from y 2 to 5. (5, 6) is inside
  // after both moves and half opaque through the group's opacity, 128 of 255. (3, 4) lay in the
  // original square, and both moves have left it empty.
  EXPECT_NEAR(r.alpha(5, 6), 128, 1);
  EXPECT_EQ(r.alpha(3, 4), 0);
  // The inner and the outer filter are counted separately, one run each.
  EXPECT_EQ(r.result.filters, 2);
}

}  // namespace
}  // namespace svgscene

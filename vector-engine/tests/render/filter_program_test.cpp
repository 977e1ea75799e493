/*
 * Builds small SVG filters from inline markup and checks the list of steps that buildFilter makes
 * of them. FilterFixture parses the text and keeps the document; its build() passes the first
 * element on with a bounding box and a viewport, and the tests read regions, steps, inputs and
 * output from the program that comes back. Steps are addressed by their index in document order,
 * and constants outside that range stand for the source graphic and its alpha. Helpers such as
 * colorMatrixFor and transferTable are also called directly. No pixels are drawn.
 */
#include "vector-engine/render/filters/filter_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vector-engine/scene/svg_reader.h"

namespace svgscene::filters {
namespace {

// The first element of `svg` read as a filter element.
struct FilterFixture {
  Document doc;
  explicit FilterFixture(const std::string& text) : doc(parse_svg(text)) {}
  // Nodes ahead of the first element, such as text, are skipped. Without an element the root is
  // returned, so there is a node to refer to in either case. The reference points into doc and
  // must not outlive the fixture.
  const Node& filter() const {
    for (const Node& child : doc.root.children) {
      if (child.type == NodeType::element) return child;
    }
    return doc.root;
  }
  // The default box is 100 wide and 50 high with its corner at (10, 20), and the default viewport
  // is 500 by 400; the numbers expected below are worked out from these. Tests read the program
  // after a temporary fixture is gone, so what they read must not point into doc.
  std::optional<FilterProgram> build(const Rect& bbox = {10, 20, 110, 70}, bool* unsupported = nullptr,
                                     double vw = 500, double vh = 400) const {
    bool ignored = false;
    return std::optional<FilterProgram>(
        buildFilter(filter(), bbox, unsupported != nullptr ? unsupported : &ignored, vw, vh));
  }
};

// The four numbers are edges, not a corner and a size; rr is the right edge, as r is taken by the
// rectangle. EXPECT rather than ASSERT lets one run report all the edges that are off.
void expect_rect(const FilterRect& r, float l, float t, float rr, float b) {
  EXPECT_FLOAT_EQ(r.left, l);
  EXPECT_FLOAT_EQ(r.top, t);
  EXPECT_FLOAT_EQ(r.right, rr);
  EXPECT_FLOAT_EQ(r.bottom, b);
}

TEST(FilterProgram, regions_follow_units_percentages_and_defaults) {
  auto program = FilterFixture("<filter><feOffset/></filter>").build();
  ASSERT_TRUE(program);
  // The default region is the box grown by a tenth of its size on each side: 10 - 10 = 0, 20 - 5 =
  // 15, 110 + 10 = 120 and 70 + 5 = 75.
  expect_rect(program->region, 0, 15, 120, 75);
  program = FilterFixture("<filter filterUnits=' userSpaceOnUse ' x='10%' y='5' width='50%' height='25%'>"
                          "<feOffset/></filter>")
                .build();
  // In user space percentages are of the viewport: left is 10% of 500 = 50, right 50 + 250 = 300
  // and bottom 5 + 25% of 400 = 105. The spaces around the keyword must be ignored for this, or
  // the box would be the measure.
  expect_rect(program->region, 50, 5, 300, 105);
  program = FilterFixture("<filter><feOffset/></filter>").build(Rect{});
  EXPECT_TRUE(program->region.empty());
  // Subregions: bounding box primitive units, percentages of the box.
  program = FilterFixture("<filter primitiveUnits='objectBoundingBox'><feFlood x='0.5' width='25%'/>"
                          "<feOffset dx='0.1'/></filter>")
                .build();
  ASSERT_EQ(program->steps.size(), 2u);
  // Left is 10 + 0.5 * 100 = 60, and 25% of the box width takes it to 85. The missing y and height
  // come from the filter region, 15 to 75.
  expect_rect(program->steps[0].subregion, 60, 15, 85, 75);
  EXPECT_DOUBLE_EQ(program->steps[1].x, 10);
  // An offset without x, y, width or height takes over the subregion of its input; its dx of 0.1 *
  // 100 = 10 does not shift that.
  expect_rect(program->steps[1].subregion, 60, 15, 85, 75);
}

TEST(FilterProgram, empty_filters_are_in_error_and_colour_spaces_are_looked_up) {
  EXPECT_TRUE(FilterFixture("<filter/>").build()->in_error);
  // A shader stage is enough to keep a filter without primitives out of error, and its name is
  // matched without regard to case or outer spaces.
  EXPECT_FALSE(FilterFixture("<filter data-wexo-sksl=' Grain '/>").build()->in_error);
  const auto program = FilterFixture(
                           "<filter color-interpolation-filters='sRGB'>"
                           "<feOffset/><feOffset color-interpolation-filters='inherit'/>"
                           "<feOffset style='color-interpolation-filters: linearRGB' color-interpolation-filters='auto'/>"
                           "<feOffset color-interpolation-filters='AUTO'/></filter>")
                           .build();
  ASSERT_EQ(program->steps.size(), 4u);
  // The first two steps take the filter's sRGB, one by leaving the property out and one by
  // inherit. In the third the style wins over the attribute.
  EXPECT_EQ(program->steps[0].space, FilterColorSpace::srgb);
  EXPECT_EQ(program->steps[1].space, FilterColorSpace::srgb);
  EXPECT_EQ(program->steps[2].space, FilterColorSpace::linear_rgb);
  EXPECT_EQ(program->steps[3].space, FilterColorSpace::srgb);
  // The last step already gives sRGB, so nothing is left to convert. Without the property steps
  // work in linearRGB, and the output has to be converted.
  EXPECT_FALSE(program->convert_output);
  EXPECT_TRUE(FilterFixture("<filter><feOffset/></filter>").build()->convert_output);
}

TEST(FilterProgram, inputs_chain_by_name_and_order) {
  bool unsupported = false;
  const auto program = FilterFixture(
                           "<filter><feOffset result='a'/><feFlood result='a'/>"
                           "<feOffset in='a'/><feMorphology radius='-1'/><feOffset/>"
                           "<feBlend in='SourceAlpha' in2='a'/><feMergeNode/><feTile in=' BackgroundImage '/>"
                           "<feImage/></filter>")
                           .build(Rect{10, 20, 110, 70}, &unsupported);
  // The flag reports something that could not be honoured, but it does not put the filter in
  // error: the steps are built all the same.
  EXPECT_TRUE(unsupported);
  EXPECT_FALSE(program->in_error);
  ASSERT_EQ(program->steps.size(), 8u);  // the disabled morphology is its input
  EXPECT_EQ(program->steps[0].inputs[0].step, kSourceGraphic);
  EXPECT_EQ(program->steps[2].inputs[0].step, 1);  // the second "a"
  EXPECT_EQ(program->steps[3].inputs[0].step, 2);  // through the morphology
  EXPECT_EQ(program->steps[3].inputs[0].space, FilterColorSpace::linear_rgb);
  EXPECT_EQ(program->steps[4].kind, StepKind::mix);
  EXPECT_EQ(program->steps[4].inputs.size(), 2u);
  EXPECT_EQ(program->steps[4].inputs[0].step, kSourceAlpha);
  EXPECT_EQ(program->steps[4].inputs[1].step, 1);
  // A merge node outside a merge still takes a place in the list as a pass-through, so the indices
  // after it count it.
  EXPECT_EQ(program->steps[5].kind, StepKind::pass_through);
  // BackgroundImage reads as the source graphic, not as the previous result, which would be step
  // 5.
  EXPECT_EQ(program->steps[6].inputs[0].step, kSourceGraphic);
  EXPECT_EQ(program->steps[7].kind, StepKind::image);
  // An image counts as sRGB although the filter defaults to linearRGB. As it is also the last
  // step, the output needs no conversion.
  EXPECT_EQ(program->steps[7].space, FilterColorSpace::srgb);
  EXPECT_EQ(program->output, 7);
  EXPECT_FALSE(program->convert_output);
  // Names only reach back; a name given later, or never, reads as no input:
  // the previous result, the source graphic for the first primitive.
  const auto unknown = FilterFixture(
                           "<filter><feOffset in='later' dx='1'/><feFlood result='later'/>"
                           "<feOffset in='never'/><feMerge><feMergeNode in='x'/></feMerge></filter>")
                           .build();
  EXPECT_FALSE(unknown->in_error);
  ASSERT_EQ(unknown->steps.size(), 4u);
  EXPECT_EQ(unknown->steps[0].inputs[0].step, kSourceGraphic);
  EXPECT_EQ(unknown->steps[2].inputs[0].step, 1);
  ASSERT_EQ(unknown->steps[3].inputs.size(), 1u);
  // The merge node's unknown name falls back to the step before the merge, so the merge keeps its
  // one input.
  EXPECT_EQ(unknown->steps[3].inputs[0].step, 2);
  EXPECT_EQ(unknown->output, 3);
}

TEST(FilterProgram, disabled_primitives_hand_on_their_input_untouched) {
  struct Case {
    const char* primitive;
    // The index of the step that gives the output, or a source constant when no step was made. A
    // zero or negative number in a pair disables the primitive as a whole, and so does a list that
    // cannot be read, since its default is 0.
    int output;
  } cases[] = {
      {"<feGaussianBlur stdDeviation='0'/>", kSourceGraphic},
      {"<feGaussianBlur stdDeviation='1 1 1'/>", kSourceGraphic},
      {"<feGaussianBlur in='SourceAlpha' stdDeviation='2 -1'/>", kSourceAlpha},
      {"<feMorphology/>", kSourceGraphic},
      {"<feMorphology radius='0 3'/>", kSourceGraphic},
      {"<feMorphology radius='1px'/>", kSourceGraphic},
      {"<feMorphology radius='0' x='0'/>", 0},  // a subregion of its own cuts its input
      {"<feGaussianBlur stdDeviation='0' y='0'/>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.primitive);
    const auto program = FilterFixture(std::string("<filter>") + c.primitive + "</filter>").build();
    EXPECT_FALSE(program->in_error);
    EXPECT_EQ(program->output, c.output);
    // When the source is handed on, no step has worked in linearRGB and there is nothing to
    // convert back. The comparison relies on the source constants being negative.
    EXPECT_EQ(program->convert_output, c.output >= 0);
  }
}

TEST(FilterProgram, numbers_with_units_or_wrong_counts_read_as_their_defaults) {
  const auto program = FilterFixture(
                           "<filter><feOffset dx='50%' dy='3px'/><feOffset dx=' 2 ' dy='1e1'/>"
                           "<feDropShadow dx='4%' stdDeviation='1 2 3'/>"
                           "<feTurbulence baseFrequency='0.1 0.2 0.3' seed='2.9' numOctaves='3'/>"
                           "<feComposite operator='arithmetic' k1='1' k2='0.5px'/>"
                           "<feConvolveMatrix kernelMatrix='0 0 0 0 1 0 0 0 0' divisor='0' bias='1%'/>"
                           "</filter>")
                           .build();
  ASSERT_EQ(program->steps.size(), 6u);
  // A percentage or a unit makes the number unreadable as a whole, so the default 0 applies and
  // not the leading 50 or 3. Outer spaces and exponents are accepted: 1e1 is 10.
  EXPECT_DOUBLE_EQ(program->steps[0].x, 0);
  EXPECT_DOUBLE_EQ(program->steps[0].y, 0);
  EXPECT_DOUBLE_EQ(program->steps[1].x, 2);
  EXPECT_DOUBLE_EQ(program->steps[1].y, 10);
  // A drop shadow has its offset in dx, apart from x and y, while an feOffset has its offset in x
  // and y. The percentage and the list of three both give way to the default 2.
  EXPECT_DOUBLE_EQ(program->steps[2].dx, 2);
  EXPECT_DOUBLE_EQ(program->steps[2].x, 2);
  EXPECT_DOUBLE_EQ(program->steps[2].y, 2);
  // Three frequencies are one too many, so none of them is used. The seed loses its fraction, from
  // 2.9 to 2.
  EXPECT_DOUBLE_EQ(program->steps[3].fx, 0);
  EXPECT_DOUBLE_EQ(program->steps[3].seed, 2);
  EXPECT_EQ(program->steps[3].octaves, 3);
  EXPECT_DOUBLE_EQ(program->steps[4].k[0], 1);
  EXPECT_DOUBLE_EQ(program->steps[4].k[1], 0);
  // A zero divisor gives way to a default; as the kernel sums to 1, the gain is 1.
  EXPECT_DOUBLE_EQ(program->steps[5].gain, 1);
  EXPECT_DOUBLE_EQ(program->steps[5].bias, 0);
}

TEST(FilterProgram, value_tables_follow_their_keywords) {
  // Four rows of five: a row for each output channel, with the constant in the last column. Index
  // 17 below is 3 * 5 + 2, the blue weight in the alpha row.
  const std::array<float, 20> identity{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(colorMatrixFor("HueRotate", {}), identity);
  EXPECT_FLOAT_EQ(colorMatrixFor("HueRotate", {30})[15], 0.2126f);
  EXPECT_FLOAT_EQ(colorMatrixFor("luminanceToAlpha", {})[17], 0.0722f);
  // A matrix takes 20 numbers; a list of 19 is dropped as a whole, not padded.
  EXPECT_EQ(colorMatrixFor("matrix", std::vector<double>(19, 2.0)), identity);
  EXPECT_FLOAT_EQ(colorMatrixFor("saturate", {0})[0], 0.213f);
  // At 180 degrees the cosine is -1 and the sine 0, which leaves 0.213 - 0.787 = -0.574.
  EXPECT_FLOAT_EQ(colorMatrixFor("hueRotate", {180})[0], static_cast<float>(0.213 - 0.787));
  EXPECT_EQ(compositeMode(" LIGHTER "), CompositeMode::source_over);
  EXPECT_EQ(compositeMode("Xor"), CompositeMode::exclusive_or);
  EXPECT_EQ(channelSelector(" G "), 1);
  // Channels are matched by case, so a small r is not the red channel and gives 3, the alpha
  // default.
  EXPECT_EQ(channelSelector("r"), 3);
  // A list of one value makes a constant table: 0.5 * 255 = 127.5 is rounded to 128 at both ends.
  FilterFixture table("<feFuncR type='table' tableValues='0.5'/>");
  // One unreadable number spoils the list, and without a list there is no table.
  EXPECT_FALSE(transferTable(FilterFixture("<feFuncR type='table' tableValues='1px'/>").filter()));
  EXPECT_FALSE(transferTable(FilterFixture("<feFuncR type='discrete' tableValues='0, 1, x'/>").filter()));
  // The slope adds nothing at entry 0, so the intercept stands alone: 127.5, rounded to 128.
  EXPECT_EQ((*transferTable(FilterFixture("<feFuncR type='linear' slope='2%' intercept='0.5'/>").filter()))[0], 128);
  EXPECT_EQ((*transferTable(table.filter()))[0], 128);
  EXPECT_EQ((*transferTable(table.filter()))[255], 128);
  EXPECT_FALSE(transferTable(FilterFixture("<feFuncR type='table'/>").filter()));
  EXPECT_FALSE(transferTable(FilterFixture("<feFuncR type=' Identity '/>").filter()));
  const auto discrete = transferTable(FilterFixture("<feFuncR type='discrete' tableValues='0 1'/>").filter());
  // Two values split the range in halves: 127 / 255 * 2 is just under 1 and picks the first, 128 /
  // 255 * 2 is just over 1 and picks the second.
  EXPECT_EQ((*discrete)[127], 0);
  EXPECT_EQ((*discrete)[128], 255);
  const auto gamma = transferTable(FilterFixture("<feFuncA type='gamma' amplitude='2' exponent='2' offset='-1'/>").filter());
  // Here 2 * 0 - 1 = -1 is clamped to 0, and at the other end 2 * 1 - 1 = 1 gives 255.
  EXPECT_EQ((*gamma)[0], 0);
  EXPECT_EQ((*gamma)[255], 255);
}

TEST(FilterProgram, convolution_lighting_and_noise_values_in_error_put_the_filter_in_error) {
  // The kernel's length must match the order, three by three by default, and a target must be a
  // whole number inside the kernel: targetX='3' is one past the last column. A kernel that sums to
  // 0 is accepted. A lighting primitive needs a light source as its child.
  struct Case {
    const char* primitive;
    StepKind kind;  // none: in error
  } cases[] = {
      {"<feConvolveMatrix kernelMatrix='1 1 1 1 1 1 1 1'/>", StepKind::none},
      {"<feConvolveMatrix order='0' kernelMatrix=''/>", StepKind::none},
      {"<feConvolveMatrix order='2.5' kernelMatrix='1 1 1 1'/>", StepKind::none},
      {"<feConvolveMatrix order='3 3 3' kernelMatrix='1 1 1 1 1 1 1 1 1'/>", StepKind::none},
      {"<feConvolveMatrix kernelMatrix='1 1 1 1 1 1 1 1 1' targetX='3'/>", StepKind::none},
      {"<feConvolveMatrix kernelMatrix='1 1 1 1 1 1 1 1 1' targetY='0.5'/>", StepKind::none},
      {"<feConvolveMatrix kernelMatrix='1 1 1 1 1 1 1 1 1px'/>", StepKind::none},
      {"<feConvolveMatrix kernelMatrix='1 -1 0 1 -1 0 1 -1 0'/>", StepKind::convolve},
      {"<feDiffuseLighting><feFlood/></feDiffuseLighting>", StepKind::none},
      {"<feSpecularLighting><fePointLight/></feSpecularLighting>", StepKind::specular_lighting},
      {"<feTurbulence baseFrequency='-0.1'/>", StepKind::none},
      {"<feTurbulence baseFrequency='0.1 -0.1'/>", StepKind::none},
      {"<feConvolveMatrix order='17' kernelMatrix='' />", StepKind::none},
  };
  for (const Case& c : cases) {
    const auto program = FilterFixture(std::string("<filter>") + c.primitive + "</filter>").build();
    SCOPED_TRACE(c.primitive);
    if (c.kind == StepKind::none) {
      EXPECT_TRUE(program->in_error);
    } else {
      EXPECT_FALSE(program->in_error);
      ASSERT_EQ(program->steps.size(), 1u);
      EXPECT_EQ(program->steps[0].kind, c.kind);
    }
  }
  const auto zero_sum = FilterFixture("<filter><feConvolveMatrix order='3 1' kernelMatrix='1 2 -3' bias='0.5'"
                                      " edgeMode='wrap' preserveAlpha='true'/></filter>")
                            .build();
  const FilterStep& step = zero_sum->steps.at(0);
  // The weights sum to 0, which cannot serve as a divisor, so 1 is used. The bias is scaled to
  // byte range: 0.5 * 255 = 127.5.
  EXPECT_DOUBLE_EQ(step.gain, 1);
  EXPECT_DOUBLE_EQ(step.bias, 127.5);
  // The kernel is stored back to front, as convolution pairs the first weight with the last pixel.
  // An order of '3 1' means three columns and one row, and the default target is 3 / 2 = 1 in
  // whole numbers.
  EXPECT_EQ(step.kernel, (std::vector<float>{-3, 2, 1}));
  EXPECT_EQ(step.target_x, 1);
  EXPECT_EQ(step.edge, EdgeMode::repeat);
  // The flag is the reverse of the attribute: preserving alpha means not convolving it.
  EXPECT_FALSE(step.convolve_alpha);
  const auto spot = FilterFixture("<filter primitiveUnits='objectBoundingBox'><feDiffuseLighting>"
                                  "<feSpotLight x='0.5' y='1' z='1' limitingConeAngle='x'/></feDiffuseLighting></filter>")
                        .build(Rect{0, 0, 30, 40});
  const LightSource& light = spot->steps.at(0).light;
  EXPECT_EQ(light.kind, LightKind::spot);
  EXPECT_DOUBLE_EQ(light.location[0], 15);
  EXPECT_DOUBLE_EQ(light.location[1], 40);
  // A depth has no side of the box to go by, so z is scaled by the diagonal over the root of two:
  // sqrt(30 * 30 + 40 * 40) = 50. x and y use the width and height, 0.5 * 30 = 15 and 1 * 40 = 40.
  EXPECT_NEAR(light.location[2], 50 / std::sqrt(2.0), 1e-9);
  EXPECT_DOUBLE_EQ(light.cone_degrees, 180);
  // The azimuth comes first: 90 degrees around at elevation 0 points along y. Swapped arguments
  // would point along z.
  const auto direction = distantLightDirection(90, 0);
  EXPECT_NEAR(direction[1], 1, 1e-12);
}

TEST(FilterProgram, flood_and_shader_stage_read_their_attributes) {
  const auto program = FilterFixture("<filter data-wexo-sksl='halftone' data-wexo-sksl-cell='0'"
                                     " data-wexo-sksl-amount='2' data-wexo-sksl-ink=' #f00 '>"
                                     "<feFlood flood-color='currentColor' flood-opacity='50%' color='#00f'/>"
                                     "<feFlood flood-color='nonsense' flood-opacity='3'/></filter>")
                           .build();
  // Colours are packed as alpha, red, green, blue. currentColor takes the element's own blue, and
  // 50% of 255 rounds to 0x80.
  EXPECT_EQ(program->steps.at(0).color, 0x800000ffu);
  // An unreadable colour falls back to black, and the opacity of 3 is clamped to 1.
  EXPECT_EQ(program->steps.at(1).color, 0xff000000u);
  EXPECT_EQ(program->effect.mode, ShaderEffectMode::halftone);
  // Numbers out of range move to the nearest bound: the cell of 0 goes up to 1, the amount of 2
  // down to 1.
  EXPECT_DOUBLE_EQ(program->effect.cell, 1);
  EXPECT_DOUBLE_EQ(program->effect.amount, 1);
  EXPECT_EQ(program->effect.ink, 0xffff0000u);
  bool unsupported = false;
  const auto sepia = FilterFixture("<filter data-wexo-sksl='sepia'><feOffset/></filter>").build({}, &unsupported);
  // An unknown stage name is reported and leaves the filter without an effect.
  EXPECT_TRUE(unsupported);
  EXPECT_EQ(sepia->effect.mode, ShaderEffectMode::none);
  // The flag may be null when the caller does not need it. An unreadable amount gives the default
  // 0.35, not a bound.
  const ShaderEffect grain =
      read_shader_effect(FilterFixture("<filter data-wexo-sksl='grain' data-wexo-sksl-amount='x'/>").filter(), nullptr);
  EXPECT_DOUBLE_EQ(grain.amount, 0.35);
}

}  // namespace
}  // namespace svgscene::filters

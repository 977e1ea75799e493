/*
 * Builds effects, parameters and clips by hand, without loading a plug-in, and checks what the
 * host makes of them. A descriptor with declared defaults becomes an instance with real values and
 * connected clips; positions and sizes are converted to the view's space; interface values are
 * applied to parameters and listed back as records. The last two tests follow pixels: into a clip
 * as an image a plug-in can fetch through the image effect suite, and out of an RGBA float buffer
 * into byte planes. The tests share no state beyond the two helpers that build their inputs.
 */
#include <gtest/gtest.h>

#include "SkiaBridge/wexoofx/image_binding.h"
#include "SkiaBridge/wexoofx/image_effect_suite.h"
#include "SkiaBridge/wexoofx/instance_setup.h"
#include "SkiaBridge/wexoofx/param_records.h"

namespace {

// The set owns the parameter through a unique_ptr, so the returned reference stays good when later
// calls make the vector grow. The tests rely on this when they keep several of these references at
// once.
wexoofx::Param& add_param(wexoofx::Effect& effect, const char* type, const char* name) {
  auto param = std::make_unique<wexoofx::Param>();
  param->name = name;
  param->type = type;
  effect.param_set.params.push_back(std::move(param));
  return *effect.param_set.params.back();
}

wexoofx::FoundPlugin registered() {
  wexoofx::FoundPlugin found;
  found.identifier = "org.korvi.test.Records";
  found.context = "OfxImageEffectContextFilter";
  found.descriptor = std::make_unique<wexoofx::Effect>();
  return found;
}

}  // namespace

TEST(OfxInstanceSetup, seeds_values_from_declared_defaults_and_connects_the_source_output_and_needed_inputs_only) {
  wexoofx::FoundPlugin found = registered();
  wexoofx::Effect& d = *found.descriptor;
  // A group declares no value, yet it takes index 0 in the instance, and its slots are still
  // seeded with one 0.0 and one empty text.
  add_param(d, "OfxParamTypeGroup", "group");
  auto& rgba = add_param(d, "OfxParamTypeRGBA", "tint");
  for (int i = 0; i < 4; ++i) wexoofx::put_double(rgba.props, "OfxParamPropDefault", i, (double[]){0.2, 0.4, 0.6, 1}[i]);
  auto& count = add_param(d, "OfxParamTypeInteger", "count");
  wexoofx::put_int(count.props, "OfxParamPropDefault", 0, 7);
  auto& centre = add_param(d, "OfxParamTypeDouble2D", "centre");
  wexoofx::put_double(centre.props, "OfxParamPropDefault", 0, 0.5);
  wexoofx::put_double(centre.props, "OfxParamPropDefault", 1, 0.5);
  // The default is a fraction of the picture and the type is an absolute position, so seeding
  // multiplies by the size: 0.5 * 1920 = 960 and 0.5 * 1080 = 540.
  wexoofx::put_string(centre.props, "OfxParamPropDoubleType", 0, "OfxParamDoubleTypeXYAbsolute");
  wexoofx::put_string(centre.props, "OfxParamPropDefaultCoordinateSystem", 0, "OfxParamCoordinatesNormalised");
  for (const char* clip : {"Source", "Output", "Mask", "B"}) {
    d.clips[clip] = std::make_unique<wexoofx::Clip>();
    wexoofx::put_string(d.clips[clip]->props, "OfxPropName", 0, clip);
  }
  // Being optional is what keeps Mask disconnected below; B is just as unknown a name but is not
  // optional, so it is connected.
  wexoofx::put_int(d.clips["Mask"]->props, "OfxImageClipPropOptional", 0, 1);

  auto instance = wexoofx::make_instance(found, 1920, 1080, std::nullopt);
  const auto& params = instance->param_set.params;
  EXPECT_EQ(params[0]->reals, std::vector<double>{0.0});
  EXPECT_EQ(params[0]->texts, std::vector<std::string>{""});
  EXPECT_EQ(params[1]->reals, (std::vector<double>{0.2, 0.4, 0.6, 1}));
  // The ints are the rounded reals: 0.2 and 0.4 give 0, 0.6 and 1 give 1.
  EXPECT_EQ(params[1]->ints, (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(params[2]->reals, std::vector<double>{7});
  EXPECT_EQ(params[3]->reals, (std::vector<double>{960, 540}));
  EXPECT_EQ(wexoofx::first_string(instance->props, "OfxPropType"), "OfxTypeImageEffectInstance");
  EXPECT_STREQ(instance->props.label, "instance");
  EXPECT_EQ(instance->clips.at("Mask")->props.ints.at("OfxImageClipPropConnected")[0], 0);
  EXPECT_EQ(instance->clips.at("Source")->props.ints.at("OfxImageClipPropConnected")[0], 1);
  // A second input the plug-in needs gets the picture too.
  EXPECT_EQ(instance->clips.at("B")->props.ints.at("OfxImageClipPropConnected")[0], 1);
  // The descriptor is untouched.
  EXPECT_TRUE(d.param_set.params[1]->reals.empty());
}

TEST(OfxInstanceSetup, view_space_moves_positions_by_the_origin_and_scales_sizes) {
  struct Case {
    const char* double_type;
    double x, y;
  };
  // Both cases start from (300, 250), with origin (100, 50) and scale 2. The absolute type
  // subtracts the origin first: (300 - 100) / 2 = 100 and (250 - 50) / 2 = 100. The plain XY type
  // is a size, so it is only divided: 150 and 125.
  for (const Case& c : {Case{"OfxParamDoubleTypeXYAbsolute", 100, 100}, Case{"OfxParamDoubleTypeXY", 150, 125}}) {
    wexoofx::Param p;
    p.type = "OfxParamTypeDouble2D";
    p.reals = {300, 250};
    wexoofx::put_string(p.props, "OfxParamPropDoubleType", 0, c.double_type);
    wexoofx::to_view_space(p, {4000, 3000, 100, 50, 2});
    EXPECT_EQ(p.reals, (std::vector<double>{c.x, c.y})) << c.double_type;
    // With a zero origin and a scale of 1 the conversion must change nothing, whichever the type.
    wexoofx::to_view_space(p, {4000, 3000, 0, 0, 1});
    EXPECT_EQ(p.reals, (std::vector<double>{c.x, c.y}));
  }
}

TEST(OfxParamRecords, interface_values_apply_by_kind_and_choices_by_label) {
  wexoofx::Effect e;
  auto& pair = add_param(e, "OfxParamTypeDouble2D", "pair");
  pair.reals = {1, 2};
  pair.ints = {1, 2};
  // One value for a two-part parameter replaces the first part and leaves the second at 2.
  EXPECT_TRUE(wexoofx::apply_values(pair, {1.5}));
  EXPECT_EQ(pair.reals, (std::vector<double>{1.5, 2}));

  auto& flag = add_param(e, "OfxParamTypeBoolean", "flag");
  EXPECT_TRUE(wexoofx::apply_values(flag, {true}));
  // One sum checks both stores: 1 * 10 + 1. A boolean keeps its int and its real in step, as the
  // numeric kinds do.
  EXPECT_EQ(flag.ints[0] * 10 + flag.reals[0], 11);
  // The number 1 does not pass for true; only a JSON boolean is accepted.
  EXPECT_FALSE(wexoofx::apply_values(flag, {1}));

  auto& choice = add_param(e, "OfxParamTypeChoice", "quality");
  wexoofx::put_string(choice.props, "OfxParamPropChoiceOption", 0, "Low");
  wexoofx::put_string(choice.props, "OfxParamPropChoiceOption", 1, "High");
  std::vector<std::string> rejected;
  EXPECT_TRUE(wexoofx::apply_values(choice, {"High"}, &rejected));
  EXPECT_EQ(choice.ints[0], 1);
  // Labels are compared with case. The refused value is added to the list together with the
  // parameter's name, while the accepted "High" before it added nothing.
  EXPECT_FALSE(wexoofx::apply_values(choice, {"high"}, &rejected));
  EXPECT_EQ(rejected, std::vector<std::string>{"quality = \u201Chigh\u201D"});

  auto& strchoice = add_param(e, "OfxParamTypeStrChoice", "mode");
  wexoofx::put_string(strchoice.props, "OfxParamPropChoiceEnum", 0, "lo");
  wexoofx::put_string(strchoice.props, "OfxParamPropChoiceEnum", 1, "hi");
  wexoofx::put_string(strchoice.props, "OfxParamPropChoiceOption", 0, "Low");
  wexoofx::put_string(strchoice.props, "OfxParamPropChoiceOption", 1, "High");
  // The label is what the caller gives and the enum string at the same index is what is stored:
  // "High" is option 1, so the text becomes "hi". The enum string itself is refused as input.
  EXPECT_TRUE(wexoofx::apply_values(strchoice, {"High"}));
  EXPECT_EQ(strchoice.texts[0], "hi");
  EXPECT_FALSE(wexoofx::apply_values(strchoice, {"hi"}));
  // With no options declared there is nothing to match, so any text is taken, but an empty array
  // still holds no value to apply.
  auto& free_text = add_param(e, "OfxParamTypeStrChoice", "free");
  EXPECT_TRUE(wexoofx::apply_values(free_text, {"anything"}));
  EXPECT_FALSE(wexoofx::apply_values(free_text, nlohmann::json::array()));
  auto& huge = add_param(e, "OfxParamTypeInteger", "huge");
  // A number beyond the int range is clamped to the largest int instead of overflowing in the
  // conversion.
  EXPECT_TRUE(wexoofx::apply_values(huge, {1e300}));
  EXPECT_EQ(huge.ints[0], 2147483647);
}

TEST(OfxParamRecords, records_list_group_paths_defaults_and_formatted_values) {
  wexoofx::Effect e;
  const char* groups[] = {"outer", "middle", "inner"};
  for (int i = 0; i < 3; ++i) {
    auto& g = add_param(e, "OfxParamTypeGroup", groups[i]);
    wexoofx::put_string(g.props, "OfxPropLabel", 0, std::string("G") + groups[i]);
    // The outermost group has no parent, which ends the walk; a path is then listed from the
    // outside in, by label and not by name.
    if (i) wexoofx::put_string(g.props, "OfxParamPropParent", 0, groups[i - 1]);
  }
  auto& nested = add_param(e, "OfxParamTypeDouble", "nested");
  wexoofx::put_string(nested.props, "OfxParamPropParent", 0, "inner");
  auto& count = add_param(e, "OfxParamTypeInteger", "count");
  wexoofx::put_string(count.props, "OfxParamPropParent", 0, "nested");
  auto& text = add_param(e, "OfxParamTypeString", "text");
  text.texts = {"hello"};
  auto& rgb = add_param(e, "OfxParamTypeRGB", "rgb");
  rgb.reals = {0.5, 1, 0.25};

  auto records = wexoofx::param_records(e.param_set.params, false);
  EXPECT_EQ(records[3].groups, (std::vector<std::string>{"Gouter", "Gmiddle", "Ginner"}));
  EXPECT_EQ(records[4].groups, std::vector<std::string>{});  // a non-group parent ends the chain
  EXPECT_EQ(records[2].groups, (std::vector<std::string>{"Gouter", "Gmiddle"}));
  EXPECT_EQ(records[3].defaultValues, nlohmann::json::array({0.0}));
  // nlohmann::json compares 0 and 0.0 as equal, so the check above cannot tell a float default
  // from an integer one. This one does.
  EXPECT_TRUE(records[3].defaultValues[0].is_number_float());
  EXPECT_EQ(records[4].defaultValues, nlohmann::json::array({0}));
  EXPECT_TRUE(records[0].defaultValues.empty());
  EXPECT_EQ(wexoofx::format_param_value(text), "\u201Chello\u201D");
  EXPECT_EQ(wexoofx::format_param_value(rgb), "0.5, 1, 0.25");
}

TEST(OfxImages, binding_gives_the_whole_image_and_the_clip_its_premultiplication) {
  wexoofx::Clip clip;
  // 3 x 2 pixels of four floats make 24; those not listed are zero.
  const float pixels[24] = {1, 2, 3, 4};
  wexoofx::bind_image(clip, pixels, 3, 2, wexoofx::ImageAlpha::premultiplied);
  EXPECT_EQ(clip.pixels[3], 4.0f);
  // Without pixels the clip gets a zeroed buffer of the right size, so the 4.0 of the previous
  // binding must be gone. A row is 3 pixels * 4 channels * 4 bytes = 48 bytes.
  wexoofx::bind_image(clip, nullptr, 3, 2, wexoofx::ImageAlpha::opaque);
  EXPECT_EQ(clip.pixels, std::vector<float>(24, 0.0f));
  EXPECT_EQ(clip.image.ints.at("OfxImagePropRowBytes")[0], 48);
  EXPECT_EQ(clip.image.ints.at("OfxImagePropBounds"), (std::vector<int>{0, 0, 3, 2}));
  EXPECT_EQ(wexoofx::first_string(clip.image, "OfxImageEffectPropPreMultiplication"), "OfxImageOpaque");
  wexoofx::bind_image(clip, nullptr, 3, 2, wexoofx::ImageAlpha::unpremultiplied);
  // The alpha state is written to the clip as well as to its image; the check before this one read
  // the image, this one reads the clip.
  EXPECT_EQ(wexoofx::first_string(clip.props, "OfxImageEffectPropPreMultiplication"), "OfxImageAlphaUnPremultiplied");
  const std::string first = wexoofx::first_string(clip.image, "OfxImagePropUniqueIdentifier");
  wexoofx::bind_image(clip, nullptr, 1, 1, wexoofx::ImageAlpha::opaque);
  const std::string second = wexoofx::first_string(clip.image, "OfxImagePropUniqueIdentifier");
  // The identifier is a 15-character prefix and a counter that goes up by one with a binding, so
  // two bindings of the same clip can be told apart.
  EXPECT_EQ(std::stoull(second.substr(15)), std::stoull(first.substr(15)) + 1);

  const auto& fx = wexoofx::image_effect_suite;
  OfxPropertySetHandle image = nullptr;
  EXPECT_EQ(fx.clipGetImage(clip.handle(), 0, nullptr, &image), kOfxStatOK);
  EXPECT_EQ(image, clip.image.handle());
  wexoofx::Clip empty;
  OfxRectD rod{1, 1, 1, 1};
  // A clip that was never bound fails the call and also clears the output, so the handle from the
  // successful call above does not linger in the variable.
  EXPECT_EQ(fx.clipGetImage(empty.handle(), 0, nullptr, &image), kOfxStatFailed);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(fx.clipGetRegionOfDefinition(empty.handle(), 0, &rod), kOfxStatFailed);
  EXPECT_EQ(rod.x2, 0);
}

TEST(OfxImages, float_rows_bottom_up_become_byte_planes_top_down) {
  const float buffer[8] = {1, 1, 1, 1, 0, 0, 0, 0};  // bottom row white, top row black
  std::uint8_t grey[2] = {7, 7};
  wexoofx::PlaneTargets one{grey, 1};
  ASSERT_TRUE(wexoofx::rgba_to_planes(buffer, 1, 2, 1, &one, nullptr));
  EXPECT_EQ(grey[0], 0);
  EXPECT_EQ(grey[1], 255);

  // Values are clamped to 0..1, multiplied by 255 and rounded: 0.5 gives 127.5 and so 128, 0.001
  // gives 0.255 and so 0, 0.002 gives 0.51 and so 1. Red equals alpha in these pixels, so 128 also
  // shows that colour is not divided by alpha, which would give 255.
  const float values[] = {-0.5f, 0.0f, 0.5f, 1.0f, 7.0f, 0.001f, 0.002f};
  const std::uint8_t expected[] = {0, 0, 128, 255, 255, 0, 1};
  for (size_t i = 0; i < 7; ++i) {
    const float px[4] = {values[i], 0, 0, values[i]};
    std::uint8_t r = 9, g = 9, b = 9, a = 9;
    wexoofx::PlaneTargets three{&r, 1, &g, 1, &b, 1};
    wexoofx::AlphaTarget alpha{&a, 1};
    ASSERT_TRUE(wexoofx::rgba_to_planes(px, 1, 1, 3, &three, &alpha));
    EXPECT_EQ(r, expected[i]) << values[i];
    EXPECT_EQ(a, expected[i]) << values[i];
  }
  const float red[4] = {1, 0, 0, 1};
  ASSERT_TRUE(wexoofx::rgba_to_planes(red, 1, 1, 1, &one, nullptr));
  // A single plane takes the plain mean of the three colours, 255 / 3 = 85, not a weighted
  // brightness.
  EXPECT_EQ(grey[0], 85);
  grey[0] = 7;
  // A height of zero is refused before anything is written, so the plane keeps its 7.
  EXPECT_FALSE(wexoofx::rgba_to_planes(red, 1, 0, 1, &one, nullptr));
  EXPECT_EQ(grey[0], 7);
}

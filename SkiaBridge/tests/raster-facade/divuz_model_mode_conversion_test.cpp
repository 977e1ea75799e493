// Convert Mode through the raster facade: options clamped into the engine's
// record, one undo step, the channel view back on the composite.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_thumbnails.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "platform/main_queue.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {

namespace {

// Checks the conversion of bridge options into the engine's options, and then whole mode
// conversions on a model. The first test needs no document: it edits a set of defaults, converts
// it and inspects the result. The other two open a document, convert it through the modes facade,
// and compare document snapshots, channel view state or thumbnails from before and after. Those
// two mark the main thread before they make a model and drain the main queue as their last step.
TEST(DivuzModelModeConversion, options_are_clamped_to_their_ranges) {
  struct Case {
    const char* name;
    // Plain function pointers are enough as long as the lambdas capture nothing; one with a
    // capture would not convert.
    void (*edit)(WexoDivuzConvertOptions& o);
    bool (*check)(const photodoc::mode_ops::ConvertOptions& o);
  };
  using photodoc::mode_ops::ConvertOptions;
  namespace ops = photodoc::mode_ops;
  const Case cases[] = {
      {"defaults", [](WexoDivuzConvertOptions&) {},
       [](const ConvertOptions& o) {
         // The unedited options must also give a separation equal to a default-constructed
         // SeparationSetup, so the two sets of defaults have to be changed together.
         return o.indexed_bits == 8 && o.indexed_palette == ops::IndexedPalette::Adaptive &&
                o.indexed_dither == ops::IndexedDither::Diffusion && o.size_ratio == 1 &&
                o.separation == ops::SeparationSetup{};
       }},
      {"bits and ratio", [](WexoDivuzConvertOptions& o) { o.indexedBits = 1, o.sizeRatio = 40; },
       [](const ConvertOptions& o) { return o.indexed_bits == 3 && o.size_ratio == 16; }},
      {"negative enumerations count as large",
       [](WexoDivuzConvertOptions& o) { o.indexedPalette = -1, o.bitmapMethod = -2, o.screenShape = 9; },
       [](const ConvertOptions& o) {
         // A negative number ends up where a too large one does, not at zero: -1 gives Adaptive,
         // the same palette as the default number 3.
         return o.indexed_palette == ops::IndexedPalette::Adaptive &&
                o.bitmap_method == ops::BitmapMethod::CustomPattern && o.screen_shape == ops::HalftoneShape::Cross;
       }},
      {"dither other than none or pattern", [](WexoDivuzConvertOptions& o) { o.indexedDither = 7; },
       [](const ConvertOptions& o) { return o.indexed_dither == ops::IndexedDither::Diffusion; }},
      {"screen frequency", [](WexoDivuzConvertOptions& o) { o.screenFrequency = -3; },
       [](const ConvertOptions& o) { return o.screen_frequency == 53.0; }},
      {"press setup",
       [](WexoDivuzConvertOptions& o) {
         // The last ink has a range of its own. The first two entries show 70 and 100 as limits,
         // 10 becoming 70 and 200 becoming 100, yet 90 in the last place comes down to 70.
         o.sepInkPercent = {10, 200, 80, 80, 80, 80, 90};
         o.sepGammaX100 = 50, o.sepInkMaximum = 150, o.sepUCAPercent = 120;
       },
       [](const ConvertOptions& o) {
         const auto& s = o.separation;
         return s.ink_percent[0] == 70 && s.ink_percent[1] == 100 && s.ink_percent[6] == 70 && s.gamma_x100 == 100 &&
                s.ink_maximum == 200 && s.uca_percent == 100;
       }},
      {"no ink limit stays off", [](WexoDivuzConvertOptions& o) { o.sepInkMaximum = 0; },
       [](const ConvertOptions& o) { return o.separation.ink_maximum == 0; }},
  };
  for (const Case& c : cases) {
    // Each case edits fresh defaults, so one case's values cannot leak into the next.
    WexoDivuzConvertOptions options = WexoDivuzModel::defaultConvertOptions();
    c.edit(options);
    EXPECT_TRUE(c.check(wexo_convert_options(options))) << c.name;
  }
}

TEST(DivuzModelModeConversion, converts_in_one_step_and_shows_the_composite_again) {
  platform::mark_main_thread();
  auto model = WexoDivuzModel::create();
  std::string error;
  EXPECT_FALSE(model->modes().convertToMode(1, {}, &error));
  EXPECT_EQ(error, "There is no raster document.");

  ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
  ASSERT_NE(model->layers().newLayer("", "normal", 255, &error), 0u) << error;
  // Taken before the channel view is changed, and undo must return to exactly this text. The view
  // changes below therefore must not count as document state.
  const std::string before = photodoc::testing::DocumentState::of(*model->divuzDocument());
  model->channelsAndMasks().setActiveChannel(1);
  model->channelsAndMasks().setChannelVisible(2, false);

  // Mode 2 refuses a layered document, and the refusal must leave the chosen channel row as it
  // was. Mode 4 accepts the same layers further down.
  EXPECT_FALSE(model->modes().convertToMode(2, {}, &error));
  EXPECT_EQ(error, "flatten required");
  EXPECT_EQ(model->channelsAndMasks().activeChannel(), 1);

  ASSERT_TRUE(model->modes().convertToMode(4, {}, &error)) << error;
  EXPECT_EQ(model->modeName(), "CMYK");
  EXPECT_EQ(model->undoLabel(), "Convert Mode");
  // Channel rows of the old mode mean nothing in the new one, so all three view values go back to
  // -1, the composite.
  EXPECT_EQ(model->channelsAndMasks().activeChannel(), -1);
  EXPECT_EQ(model->channelsAndMasks().viewChannels(), -1);
  EXPECT_EQ(model->channelsAndMasks().viewAlpha(), -1);
  const std::string after = photodoc::testing::DocumentState::of(*model->divuzDocument());
  ASSERT_TRUE(model->undo());
  EXPECT_EQ(photodoc::testing::DocumentState::of(*model->divuzDocument()), before);
  ASSERT_TRUE(model->redo());
  EXPECT_EQ(photodoc::testing::DocumentState::of(*model->divuzDocument()), after);
  platform::drain_main_queue();
}

TEST(DivuzModelModeConversion, layer_thumbnails_show_the_converted_pixels) {
  platform::mark_main_thread();
  auto model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(16, 16, 72, 3, 1, 0xFFFFFF, &error)) << error;
  photodoc::PixelLayer& background = *model->divuzDocument()->background_layer();
  // Clearing green and blue turns the white background pure red, which no grey conversion can
  // leave unchanged.
  background.planes[1].fill(0);
  background.planes[2].fill(0);
  // Only the id is carried across the conversion. The thumbnail must be found under the same id
  // afterwards.
  const std::uint64_t id = background.id;
  const photodoc::RgbaBitmap red = model->thumbnails().layerThumbnail(id, 8, 8);
  ASSERT_FALSE(red.empty());
  EXPECT_EQ(red.pixels[0], 255);
  EXPECT_EQ(red.pixels[1], 0);

  ASSERT_TRUE(model->modes().convertToMode(1, {}, &error)) << error;
  // The same request as before the conversion: a thumbnail kept from then would still be 255, 0
  // and fail the equal-channel checks.
  const photodoc::RgbaBitmap grey = model->thumbnails().layerThumbnail(id, 8, 8);
  ASSERT_FALSE(grey.empty());
  EXPECT_EQ(grey.pixels[0], grey.pixels[1]);
  EXPECT_EQ(grey.pixels[1], grey.pixels[2]);
  platform::drain_main_queue();
}

}  // namespace

}  // namespace skiabridge

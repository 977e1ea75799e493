// The facade's adjustment job: the apply roads on a layer and on a targeted
// channel, their refusals, and what the previews show against what the
// commands then write.
#include "SkiaBridge/raster-facade/adjustments_job.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "testing/preview_canvas.h"
#include "platform/main_queue.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {
namespace {

// The model and canvas are made once per test, and open() replaces the document inside that model.
// Undo cursors are therefore compared with a value read after open(), not with a fixed number.
class AdjustmentsJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    canvas_ = std::make_shared<PreviewCanvas>();
  }
  // Preview results are delivered through the main queue; any still waiting run here, before the
  // model and canvas are destroyed.
  void TearDown() override { platform::drain_main_queue(); }
  // A 24 x 16 document whose red runs 0 ... 230 across, green 200, blue 255.
  void open(int mode) {
    std::string error;
    // 0x64C8FF is red 100, green 200, blue 255. In RGB the ramp below then replaces the red; in
    // other modes it goes into whichever plane comes first.
    ASSERT_TRUE(model_->files().newDocumentWithWidth(24, 16, 72, mode, 1, 0x64C8FF, &error)) << error;
    photodoc::PixelLayer& layer = *model_->divuzDocument()->background_layer();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) layer.planes[0].row(y)[x] = static_cast<std::uint8_t>(x * 10);
    model_->bindToSkiaView(canvas_);
  }
  AdjustmentsJob& job() { return model_->adjustments(); }
  // Reads the background layer's stored bytes, so an armed preview does not appear in them;
  // shown() is the counterpart that includes it.
  std::vector<std::uint8_t> planeBytes() const {
    std::vector<std::uint8_t> out;
    const photodoc::PixelLayer& layer = *model_->divuzDocument()->background_layer();
    for (const photodoc::Plane8& plane : layer.planes)
      for (int y = 0; y < plane.rows; ++y) out.insert(out.end(), plane.row(y), plane.row(y) + plane.cols);
    return out;
  }
  std::uint8_t at(int plane, int x, int y) const {
    return model_->divuzDocument()->background_layer()->planes[static_cast<std::size_t>(plane)].row(y)[x];
  }
  // Work done on other threads reports back through the main queue, which moves only when this
  // thread drains it, so sleeping alone would wait for nothing. The limit of 400 rounds of 5 ms is
  // about two seconds. The final call to done() also counts what the last round delivered.
  bool wait_for(const std::function<bool()>& done, int rounds = 400) {
    for (int i = 0; i < rounds && !done(); ++i) {
      platform::drain_main_queue();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  std::array<int, 3> shown(int x, int y) {
    photodoc::RgbaBitmap flat = photodoc::view_flatten_with_previews(canvas_->compositor, *model_->divuzDocument());
    // -1 cannot occur in a real pixel, so a missing bitmap stands out in a comparison of colours.
    if (flat.empty()) return {-1, -1, -1};
    // Four bytes per pixel: with a width of 24, the pixel at (20, 4) starts at 4 * (4 * 24 + 20) =
    // 464.
    const std::uint8_t* p = &flat.pixels[4 * (static_cast<std::size_t>(y) * flat.width + x)];
    return {p[0], p[1], p[2]};
  }

  std::shared_ptr<WexoDivuzModel> model_;
  std::shared_ptr<PreviewCanvas> canvas_;
  std::string error_;
};

TEST_F(AdjustmentsJobTest, tonal_commands_clamp_their_numbers_and_add_one_labelled_step) {
  struct Case {
    const char* label;
    std::function<bool(AdjustmentsJob&, std::string*)> run;
    int x;
    std::uint8_t red;
  };
  // Red at x is x * 10, which gives the expected values. Threshold 300 leaves even the 230 at x =
  // 23 black. Posterize sends 100 to 0 and 150 to 255. At x = 5 the curve turns 50 into 205, and
  // brightness 20 lifts it to 70.
  const Case cases[] = {
      // Level 0 acts as 1: everything but black turns white.
      {"Threshold", [](AdjustmentsJob& j, std::string* e) { return j.threshold(0, e); }, 1, 255},
      {"Threshold", [](AdjustmentsJob& j, std::string* e) { return j.threshold(300, e); }, 23, 0},
      // One level acts as two: 0 or 255.
      {"Posterize", [](AdjustmentsJob& j, std::string* e) { return j.posterize(1, e); }, 10, 0},
      {"Posterize", [](AdjustmentsJob& j, std::string* e) { return j.posterize(1, e); }, 15, 255},
      // The trailing 7 is dropped: (0, 255), (255, 0) inverts.
      {"Curves", [](AdjustmentsJob& j, std::string* e) { return j.curvesWithBands({{0, 255, 255, 0, 7}}, e); }, 5,
       205},
      {"Brightness/Contrast",
       [](AdjustmentsJob& j, std::string* e) { return j.brightnessContrast({20, 0, 128, -1}, e); }, 5, 70},
  };
  for (const Case& c : cases) {
    // A new document for each row, so no command works on what the previous one left.
    open(3);
    const std::int64_t before = model_->undoCursor();
    ASSERT_TRUE(c.run(job(), &error_)) << c.label << ": " << error_;
    EXPECT_EQ(model_->undoCursor(), before + 1) << c.label;
    EXPECT_EQ(model_->undoLabel(), c.label);
    EXPECT_EQ(at(0, c.x, 3), c.red) << c.label << " at " << c.x;
  }
  open(3);
  const std::int64_t before = model_->undoCursor();
  // Returns true although nothing was changed: a neutral setting is a success, not a refusal.
  ASSERT_TRUE(job().brightnessContrast({0, 0, -1, -1}, &error_)) << error_;
  EXPECT_EQ(model_->undoCursor(), before) << "a neutral setting adds no step";
}

TEST_F(AdjustmentsJobTest, refusals_give_one_sentence_and_leave_the_document_alone) {
  std::string error;
  // SetUp makes the model but opens no document, so this shows that the missing map is reported
  // before the document is looked for.
  EXPECT_FALSE(job().arbitraryMap(nullptr, &error));
  EXPECT_EQ(error, "Arbitrary Map: no map data.") << "before any other check, even without a document";

  open(1);  // Grayscale
  const std::vector<std::uint8_t> bytes = planeBytes();
  EXPECT_FALSE(job().hueSaturation({30, 0, 0, false, {}, {}, {}}, &error));
  EXPECT_EQ(error, "Hue/Saturation is available for RGB and Indexed documents");
  const std::int32_t levels[9] = {10, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(job().colorBalance(levels, false, &error));
  EXPECT_EQ(error, "Color Balance is available for RGB, CMYK and Indexed documents");
  EXPECT_FALSE(job().selectiveColor(nullptr, false, &error));
  EXPECT_EQ(error, "Selective Color: no values.");

  EXPECT_EQ(planeBytes(), bytes);

  open(3);
  // With Quick Mask on, the commands aim at a single channel, where an adjustment between colours
  // has no meaning.
  ASSERT_TRUE(model_->channelsAndMasks().toggleQuickMask(&error)) << error;
  const std::vector<std::uint8_t> rgb = planeBytes();
  // Read after the Quick Mask switch, so that a step added by the switch itself would not be
  // counted against the refused command.
  const std::int64_t before = model_->undoCursor();
  EXPECT_FALSE(job().colorBalance(levels, false, &error));
  EXPECT_EQ(error, "This adjustment changes colour and cannot be applied to a mask or channel.");
  EXPECT_EQ(planeBytes(), rgb);
  EXPECT_EQ(model_->undoCursor(), before);
}

TEST_F(AdjustmentsJobTest, a_channel_target_takes_the_composite_curve_alone) {
  open(3);
  std::string error;
  ASSERT_TRUE(model_->channelsAndMasks().toggleQuickMask(&error)) << error;
  const std::vector<std::uint8_t> layer = planeBytes();
  // The red band's curve would blacken everything; only the master acts.
  ASSERT_TRUE(job().curvesWithBands({{0, 255, 255, 0}, {0, 0, 255, 0}}, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Curves");
  EXPECT_EQ(planeBytes(), layer) << "the layer's pixels stay";
  // An empty Quick Mask channel holds one value: Equalize changes nothing.
  const std::int64_t before = model_->undoCursor();
  ASSERT_TRUE(job().equalizeUseSelectionOnly(false, &error)) << error;
  EXPECT_EQ(model_->undoCursor(), before);
}

// Each row gives the preview and the command the same numbers. What the preview showed is sampled
// first, then the command runs on the untouched document and its bytes are compared with the
// samples.
TEST_F(AdjustmentsJobTest, previews_show_what_the_command_then_writes_and_cancel_leaves_the_bytes) {
  struct Case {
    const char* name;
    int mode;
    std::function<bool(AdjustmentsJob&)> preview;
    std::function<bool(AdjustmentsJob&, std::string*)> apply;
  };
  photodoc::pixel_ops::HueSaturationParams hue{};
  hue.hue = 60;
  hue.saturation = -30;
  const Case cases[] = {
      {"curves", 3, [](AdjustmentsJob& j) { return j.previewCurvesWithBands({{0, 0, 128, 200, 255, 255}, {0, 40, 255, 255}}); },
       [](AdjustmentsJob& j, std::string* e) { return j.curvesWithBands({{0, 0, 128, 200, 255, 255}, {0, 40, 255, 255}}, e); }},
      {"brightness-contrast", 3, [](AdjustmentsJob& j) { return j.previewBrightnessContrast({30, 40, -1, -1}); },
       [](AdjustmentsJob& j, std::string* e) { return j.brightnessContrast({30, 40, -1, -1}, e); }},
      {"hue-saturation", 3, [hue](AdjustmentsJob& j) { return j.previewHueSaturation(hue, 0, 0, 24, 16); },
       [hue](AdjustmentsJob& j, std::string* e) { return j.hueSaturation(hue, e); }},
      {"levels-planes", 3,
       [](AdjustmentsJob& j) { return j.previewLevelsWithPlaneBands({{10, 100, 240, 0, 255, 150}, {0, 128, 255, 30, 255, 100}}); },
       [](AdjustmentsJob& j, std::string* e) {
         return j.levelsWithPlaneBands({{10, 100, 240, 0, 255, 150}, {0, 128, 255, 30, 255, 100}}, e);
       }},
      {"posterize", 3, [](AdjustmentsJob& j) { return j.previewPosterize(3); },
       [](AdjustmentsJob& j, std::string* e) { return j.posterize(3, e); }},
  };
  for (const Case& c : cases) {
    open(c.mode);
    const std::vector<std::uint8_t> bytes = planeBytes();
    ASSERT_TRUE(c.preview(job())) << c.name;
    // Some previews are armed within the call and others arrive from the queue; waiting covers
    // both.
    ASSERT_TRUE(wait_for([&] { return model_->tonal().previewArmed(); })) << c.name;
    // Surrogate jobs land on the main queue; give them their round.
    ASSERT_TRUE(wait_for([&] { return shown(20, 4) != std::array<int, 3>{200, 200, 255}; }, 200)) << c.name;
    std::vector<std::array<int, 3>> previewed;
    // The sampled columns have red 0, 70, 130 and 200.
    for (int x : {0, 7, 13, 20}) previewed.push_back(shown(x, 4));
    // The preview must go before the command runs, and the bytes are checked in between so that a
    // change made by previewing cannot be put down to the command.
    model_->tonal().clearPreview();
    EXPECT_EQ(planeBytes(), bytes) << c.name << ": a preview never writes";
    ASSERT_TRUE(c.apply(job(), &error_)) << c.name << ": " << error_;
    std::size_t i = 0;
    for (int x : {0, 7, 13, 20}) {
      const std::array<int, 3> applied = {at(0, x, 4), at(1, x, 4), at(2, x, 4)};
      // A difference of one level is allowed between the shown and the written value.
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(previewed[i][static_cast<std::size_t>(k)], applied[static_cast<std::size_t>(k)], 1)
            << c.name << " x " << x << " channel " << k;
      ++i;
    }
  }
}

TEST_F(AdjustmentsJobTest, plane_band_levels_reach_each_plane_once_and_refuse_bad_bands) {
  std::string error;
  open(5);  // Lab: the composite band reaches lightness only.
  const std::vector<std::uint8_t> lab = planeBytes();
  const std::int64_t before = model_->undoCursor();
  // The second band has its black, 200, above its gray, 100. One bad band refuses the whole call,
  // including the good band before it.
  EXPECT_FALSE(job().levelsWithPlaneBands({{0, 128, 255, 0, 255, 100}, {200, 100, 255, 0, 255, 100}}, &error));
  EXPECT_EQ(error, "Levels: invalid band values.");
  EXPECT_FALSE(job().levelsWithPlaneBands({}, &error));
  EXPECT_EQ(error, "Levels: no band values.");
  EXPECT_EQ(planeBytes(), lab);
  // Two bands are enough for a document with three planes; planes without a band are left alone.
  ASSERT_TRUE(job().levelsWithPlaneBands({{0, 128, 255, 0, 255, 100}, {0, 128, 255, 0, 255, 100}}, &error)) << error;
  EXPECT_EQ(model_->undoCursor(), before) << "identity bands add no step";
  const std::uint8_t a = at(1, 3, 3), b = at(2, 3, 3);
  // The bands are composite, lightness, a and b. The composite lifts the output low to 50, the two
  // empty bands change nothing, and b is limited to an output of 100.
  ASSERT_TRUE(job().levelsWithPlaneBands({{0, 128, 255, 50, 255, 100}, {}, {}, {0, 128, 255, 0, 100, 100}}, &error))
      << error;
  EXPECT_EQ(model_->undoCursor(), before + 1);
  EXPECT_EQ(model_->undoLabel(), "Levels");
  EXPECT_EQ(at(1, 3, 3), a) << "a stays";
  EXPECT_NE(at(2, 3, 3), b) << "b takes its own band";
  EXPECT_EQ(at(0, 0, 3), 50) << "lightness 0 lifts to the output low";

  open(3);
  ASSERT_TRUE(model_->channelsAndMasks().toggleQuickMask(&error)) << error;
  const std::vector<std::uint8_t> layer = planeBytes();
  // Band 1 has an output range of 0 to 0, which would blacken a plane, while band 0 is a plain
  // change of gamma.
  ASSERT_TRUE(job().levelsWithPlaneBands({{0, 128, 255, 0, 255, 200}, {0, 128, 255, 0, 0, 100}}, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Levels");
  EXPECT_EQ(planeBytes(), layer) << "a targeted channel takes band 0 alone";
}

TEST_F(AdjustmentsJobTest, plane_table_modes_clear_with_a_neutral_brightness_and_refuse_a_threshold_on_a_channel) {
  open(4);  // CMYK
  // A neutral setting is accepted, but it takes the preview away instead of arming one that shows
  // no change.
  EXPECT_TRUE(job().previewBrightnessContrast({0, 0, -1, -1}));
  EXPECT_FALSE(model_->tonal().previewArmed());
  EXPECT_TRUE(job().previewBrightnessContrast({40, 0, -1, -1}));
  EXPECT_TRUE(wait_for([&] { return model_->tonal().previewArmed(); })) << "the planes preview lands from its queue";
  const std::int32_t levels[9] = {0, 0, 0, 50, 0, 0, 0, 0, 0};
  EXPECT_TRUE(job().previewColorBalance(levels));
  model_->tonal().clearPreview();
  open(3);
  std::string error;
  ASSERT_TRUE(model_->channelsAndMasks().toggleQuickMask(&error)) << error;
  // A preview reports a target it cannot serve by returning false; it has no error text to fill.
  EXPECT_FALSE(job().previewThreshold(128));
  EXPECT_FALSE(job().previewHueSaturation({30, 0, 0, false, {}, {}, {}}, 0, 0, 24, 16));
}

// A grade of every wheel: global saturation, hue and temperature, so that
// the chroma stage runs; `step` moves the saturation.
std::array<double, 29> graded_wheels(int step) {
  // The array starts as zeros; entries 16 to 19 are then set to 1, and entry 19 is overwritten at
  // once.
  std::array<double, 29> v{};
  for (int k = 16; k < 20; ++k) v[static_cast<std::size_t>(k)] = 1;
  // Step 0 gives 1.3 and step 1 gives 1.5, so the two grades in the test differ in this one value.
  v[19] = 1.3 + 0.2 * step;
  v[20] = 0.12;
  v[21] = v[22] = 0.22;
  v[23] = 20;
  v[25] = 30;
  v[26] = 1;
  v[27] = 0.5;
  v[3] = 0.2;
  return v;
}

TEST_F(AdjustmentsJobTest, color_wheels_preview_grades_a_copy_off_the_frame_and_shows_the_last_graded_one_meanwhile) {
  open(3);
  // Makes the visible area as large as the 24 x 16 document.
  canvas_->visible[2] = 24;
  canvas_->visible[3] = 16;
  const photodoc::PreviewSlots& slots = canvas_->compositor.previews();
  ASSERT_TRUE(job().previewColorWheels(graded_wheels(0).data()));
  EXPECT_EQ(slots.content().filter, nullptr) << "the frame does not grade the layer as it draws";
  ASSERT_TRUE(wait_for([&] { return slots.content().image != nullptr; })) << "the graded copy lands";
  // Holding the pointer keeps the first copy alive. A later copy then cannot reuse its address,
  // which makes the comparison with `first` below reliable.
  const std::shared_ptr<const photodoc::ArgbImage> first = slots.content().image;
  const std::array<int, 3> first_shown = shown(20, 4);

  ASSERT_TRUE(job().previewColorWheels(graded_wheels(1).data()));
  // The test has not drained the main queue since the second call, so the new copy has had no
  // chance to land yet.
  EXPECT_EQ(slots.content().image, first) << "until the next copy lands, the last one stays on screen";
  EXPECT_EQ(shown(20, 4), first_shown);
  // Waits for a different image, not merely for some image, since the slot is already filled by
  // the first copy.
  ASSERT_TRUE(wait_for([&] { return slots.content().image != first; }));
  std::vector<std::array<int, 3>> previewed;
  for (int x : {0, 7, 13, 20}) previewed.push_back(shown(x, 4));
  model_->tonal().clearPreview();
  // Applies the second grade, the one sampled above; comparing with the first would test the wrong
  // saturation.
  ASSERT_TRUE(job().colorWheels(graded_wheels(1).data(), "", &error_)) << error_;
  std::size_t i = 0;
  for (int x : {0, 7, 13, 20}) {
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(previewed[i][static_cast<std::size_t>(k)], at(k, x, 4), 1) << "x " << x << " channel " << k;
    ++i;
  }
}

}  // namespace
}  // namespace skiabridge

// A window's image geometry commands, headless: the apply step, recording,
// the Rotate preview by undo, the Image Size and Canvas Size dialogs' roads
// and Crop.
#include "Brenlow/models/window-controller/WexoImageGeometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// Flattens the Background into one string that can be compared. The size goes in front, so a 40 by
// 30 image starts with "30x40:" and can't equal a turned one whose bytes happen to match. Only
// `cols` bytes of each row are copied, which keeps any row padding out of the comparison.
std::string background_bytes(skiabridge::WexoDivuzModel& model) {
  std::string bytes = std::to_string(model.rows()) + "x" + std::to_string(model.cols()) + ":";
  for (const photodoc::Plane8& plane : model.divuzDocument()->background_layer()->planes)
    for (std::int32_t r = 0; r < plane.rows; ++r) bytes.append(reinterpret_cast<const char*>(plane.row(r)), plane.cols);
  return bytes;
}

// Fixture that plays the window: the hooks capture `this` and read the members when called, so a
// test steers the commands by setting a flag or by swapping the document with `open()`, without
// building `geometry` again.
class ImageGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    open(600, 400);
    WexoImageGeometry::Hooks hooks;
    hooks.model = [this] { return model; };
    hooks.backgroundRGB = [this] { return background; };
    // Returning false tells the commands that a dialog is already up; `rotate` and `closedHook`
    // then keep their earlier values. The closing callback is stored because closing has to take a
    // live preview back.
    hooks.presentRotate = [this](std::shared_ptr<WexoRotateDialog> dialog, std::function<void()> closed) {
      if (dialogOpen) return false;
      dialogOpen = true;
      rotate = dialog;
      closedHook = std::move(closed);
      return true;
    };
    // The closing callback is ignored here and for Canvas Size, so `closeDialog` runs one only for
    // Rotate.
    hooks.presentImageSize = [this](std::shared_ptr<WexoImageSizeDialog> dialog, std::function<void()>) {
      if (dialogOpen) return false;
      dialogOpen = true;
      imageSize = dialog;
      return true;
    };
    hooks.presentCanvasSize = [this](std::shared_ptr<WexoCanvasSizeDialog> dialog, std::function<void()>) {
      if (dialogOpen) return false;
      dialogOpen = true;
      canvasSize = dialog;
      return true;
    };
    // The flag drops and `closedHook` is emptied before the callback runs. A callback that closes
    // the dialog again therefore returns at the first line, and the callback can't run twice.
    hooks.closeDialog = [this] {
      if (!dialogOpen) return;
      dialogOpen = false;
      ++closes;
      if (closedHook) std::exchange(closedHook, nullptr)();
    };
    hooks.reportError = [this](const std::string& text) { errors.push_back(text); };
    hooks.syncCanvasSize = [this] { ++syncs; };
    hooks.isRecording = [this] { return recording; };
    hooks.isPlaying = [this] { return playing; };
    // Keeps each step as one JSON object, so tests can compare the whole `args` and catch an extra
    // key as well as a wrong value.
    hooks.recordStep = [this](const std::string& tool, const nlohmann::json& args, const std::string& label, bool) {
      recorded.push_back({{"tool", tool}, {"args", args}, {"label", label}});
    };
    hooks.rotatePreviewOpen = {[this] { return previewOpen; }, [this](bool open) { previewOpen = open; }};
    geometry = WexoImageGeometry::create(std::move(hooks));
  }

  // Replaces the document with one holding a fixed pattern, `r * 3 + c` cut to a byte: row 1,
  // column 0 gives 3 and column 256 of row 0 wraps to 0. Flips and turns change such pixels
  // visibly, and two calls with the same size give the same bytes, which the rotation test relies
  // on.
  void open(std::int64_t width, std::int64_t height) {
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(width, height, 72, 3, 1, 0xFFFFFF, &error)) << error;
    photodoc::PixelLayer* bg = model->divuzDocument()->background_layer();
    for (photodoc::Plane8& plane : bg->planes)
      for (std::int32_t r = 0; r < plane.rows; ++r)
        for (std::int32_t c = 0; c < plane.cols; ++c) plane.row(r)[c] = static_cast<std::uint8_t>(r * 3 + c);
  }

  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoImageGeometry> geometry;
  std::uint32_t background = 0xFFFFFF;
  // One flag for all three dialogs, so opening any of them blocks the other two.
  bool dialogOpen = false;
  std::shared_ptr<WexoRotateDialog> rotate;
  std::shared_ptr<WexoImageSizeDialog> imageSize;
  std::shared_ptr<WexoCanvasSizeDialog> canvasSize;
  std::function<void()> closedHook;
  int closes = 0;
  int syncs = 0;
  bool recording = true;
  bool playing = false;
  // Read and written by the commands through `rotatePreviewOpen`; true while a preview rotation
  // sits on the document.
  bool previewOpen = false;
  std::vector<std::string> errors;
  std::vector<nlohmann::json> recorded;
};

TEST_F(ImageGeometryTest, flips_and_turns_apply_log_sync_and_record) {
  geometry->flipImage("");
  // An unknown row falls back to the horizontal flip, and its step is the one checked as
  // `recorded[1]`.
  geometry->flipImage("no-such-row");
  EXPECT_EQ(model->undoLabel(), "Flip Horizontal");
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[1]["args"]["action"], "flip_horizontal");
  geometry->flipImage("flip-vertical");
  EXPECT_EQ(recorded.back()["args"]["action"], "flip_vertical");

  geometry->rotateImage("rotate-90-cw");
  // A quarter turn swaps the sides, so 600 by 400 becomes 400 wide and 600 high.
  EXPECT_EQ(model->cols(), 400);
  EXPECT_EQ(model->rows(), 600);
  EXPECT_EQ(recorded.back()["args"]["action"], "rotate_90_cw");
  EXPECT_EQ(recorded.back()["label"], "Rotate 90° CW");
  // One sync for each command so far: three flips and one turn.
  EXPECT_EQ(syncs, 4);
  // The log is read only after the main queue has run its pending work; otherwise the newest line
  // could still be missing.
  platform::drain_main_queue();
  const auto& lines = utilities::WexoDebugLog::shared().lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("Rotate 90° CW \u2014 400 px \u00d7 600 px"), std::string::npos) << lines.back();

  // Playback still applies the turn, as the new undo label shows, but `recorded` stays at the four
  // steps made before it.
  playing = true;
  geometry->rotateImage("rotate-180");
  EXPECT_EQ(model->undoLabel(), "Rotate 180°");
  EXPECT_EQ(recorded.size(), 4u) << "nothing is recorded during playback";
  // Unlike flips, turns have no fallback: neither of these rows changes the document, so the label
  // of the 180° turn remains.
  geometry->rotateImage("rotate-free");
  geometry->rotateImage("rotate-sideways");
  EXPECT_EQ(model->undoLabel(), "Rotate 180°");
}

TEST_F(ImageGeometryTest, previews_are_undone_and_only_the_final_rotation_stays) {
  open(40, 30);
  const std::string original = background_bytes(*model);
  geometry->rotateImage("rotate-arbitrary");
  ASSERT_TRUE(rotate);
  rotate->setAngleText("10");
  rotate->setPreviewEnabled(true);
  EXPECT_TRUE(previewOpen);
  // The preview is a real history step, which is why it has to be undone before anything else is
  // applied.
  EXPECT_EQ(model->undoCursor(), 1);
  // A new angle makes the shown preview stale, so it is undone at once and the original bytes
  // return.
  rotate->setAngleText("20");
  EXPECT_FALSE(previewOpen);
  EXPECT_EQ(background_bytes(*model), original);
  rotate->setPreviewEnabled(true);
  rotate->ok();
  EXPECT_FALSE(dialogOpen);
  // Two previews and the final turn leave a single entry, because each preview was undone before
  // the next step took its place in the history.
  EXPECT_EQ(model->historyLabels(), (std::vector<std::string>{"Rotate"}));
  EXPECT_EQ(model->undoCursor(), 1);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["args"]["degrees"], 20.0);
  EXPECT_EQ(recorded[0]["args"]["interp"], "bicubic");
  const std::string once = background_bytes(*model);

  // Builds the same pattern again and rotates it once by 20 degrees, with 2 as the code for
  // bicubic. Equal bytes prove that OK started from the untouched pixels; a turn on top of a
  // preview would have resampled them twice.
  open(40, 30);
  std::string error;
  ASSERT_TRUE(model->geometry().rotateArbitrary(20, 2, 0xFFFFFF, &error));
  EXPECT_EQ(background_bytes(*model), once) << "the final step rotates the document as it was before the previews";
}

TEST_F(ImageGeometryTest, cancel_and_close_take_the_preview_back) {
  open(40, 30);
  const std::string original = background_bytes(*model);
  geometry->showRotateArbitrary();
  rotate->setAngleText("-33");
  rotate->setPreviewEnabled(true);
  ASSERT_TRUE(previewOpen);
  rotate->cancelOrReset();
  EXPECT_FALSE(dialogOpen);
  EXPECT_EQ(background_bytes(*model), original);
  EXPECT_EQ(model->undoCursor(), 0);

  // The cancel above cleared `dialogOpen`, so the hook accepts a second dialog.
  geometry->showRotateArbitrary();
  rotate->setAngleText("15");
  rotate->setPreviewEnabled(true);
  // Called directly, without the dialog's own cancel, so the callback alone must undo the preview.
  closedHook();  // the window's close button
  EXPECT_EQ(background_bytes(*model), original);
  EXPECT_TRUE(recorded.empty());
}

TEST_F(ImageGeometryTest, a_preview_that_cannot_be_undone_is_never_applied_twice) {
  open(40, 30);
  geometry->showRotateArbitrary();
  rotate->setAngleText("10");
  rotate->setPreviewEnabled(true);
  ASSERT_TRUE(previewOpen);
  model->history().clear();  // the preview's step is gone: it can no longer be undone
  // Taken after the history is cleared, while the pixels are still turned by 10 degrees. OK must
  // leave exactly these bytes, since rotating again would add a second turn to the first.
  const std::string previewed = background_bytes(*model);
  rotate->ok();
  EXPECT_EQ(background_bytes(*model), previewed);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Rotate: the preview could not be undone, so the rotation was not applied again.");
  // The dialog closes even though the rotation was refused, and no step is recorded for it.
  EXPECT_FALSE(dialogOpen);
  EXPECT_TRUE(recorded.empty());
}

TEST_F(ImageGeometryTest, a_refused_preview_reports_and_leaves_no_flag) {
  // A full turn counts as angle 0 and is refused. The flag must stay false, or a later cancel
  // would try to undo a step that was never made.
  geometry->previewRotateArbitrary(360);
  EXPECT_FALSE(previewOpen);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Rotate: angle is 0");
}

TEST_F(ImageGeometryTest, image_size_records_resampling_or_the_resolution_alone) {
  geometry->showImageSize();
  ASSERT_TRUE(imageSize);
  imageSize->ok();
  EXPECT_FALSE(dialogOpen) << "an untouched OK closes quietly";
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(model->undoCursor(), 0);
  // With `false` as the fourth value nothing is resampled, so the sizes 200 and 300 have no effect
  // on the 600 by 400 document. Only the resolution counts, and 72 is what it has already.
  geometry->applyImageSize({200, 300, 72, false, 5});
  EXPECT_TRUE(errors.empty()) << "the resolution it has already";
  EXPECT_EQ(model->undoCursor(), 0);

  geometry->showImageSize();
  ASSERT_TRUE(imageSize);
  // 600 × 400 pixels in 3 channels are 720000 bytes; divided by 1024 that is 703.125, shown as
  // 703.1K.
  EXPECT_EQ(imageSize->currentSizeLine(), "Current Size: 703.1K (703.1K with layers)");
  geometry->showCanvasSize();
  EXPECT_FALSE(canvasSize) << "a second dialog only brings the first forward";
  // Only the width is edited; the height follows in proportion, from 400 to 200 as the width
  // halves.
  imageSize->editWidth("300");
  imageSize->setInterpRaw(4);
  imageSize->ok();
  EXPECT_FALSE(dialogOpen);
  EXPECT_EQ(model->cols(), 300);
  EXPECT_EQ(model->rows(), 200);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["args"], (nlohmann::json{{"resample", true}, {"width", 300}, {"height", 200},
                                                 {"interp", "lanczos"}, {"dpi", 72.0}}));
  // Changing the resolution alone records no width, height or interpolation, so playing the step
  // back can't resize another document.
  geometry->applyImageSize({200, 300, 150, false, 5});
  EXPECT_EQ(model->dpi(), 150);
  EXPECT_EQ(recorded.back()["args"], (nlohmann::json{{"resample", false}, {"dpi", 150.0}}));
  // Several codes share one name, and even a negative one yields a name that can be recorded.
  for (std::int64_t code : {2, 5, -1}) EXPECT_STREQ(WexoImageGeometry::interpName(code), "bicubic");
}

TEST_F(ImageGeometryTest, canvas_size_records_size_and_anchor_and_an_untouched_ok_closes_quietly) {
  // Set before the dialog opens, because the dialog takes its fill colour through the hook.
  background = 0x00FF00;
  geometry->showCanvasSize();
  ASSERT_TRUE(canvasSize);
  EXPECT_EQ(canvasSize->backgroundRGB(), 0x00FF00u);
  canvasSize->ok();
  EXPECT_FALSE(dialogOpen);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(model->undoCursor(), 0);

  geometry->showCanvasSize();
  canvasSize->setWidthText("610");
  canvasSize->setAnchor(0);
  canvasSize->ok();
  EXPECT_EQ(model->cols(), 610);
  // The canvas grows from 600 to 610 columns and column 605 must be one of the new ones. Plane 1
  // holds the middle byte of 0x00FF00, so the fill reads 0xFF there.
  EXPECT_EQ(model->divuzDocument()->background_layer()->planes[1].row(0)[605], 0xFF);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["args"], (nlohmann::json{{"width", 610}, {"height", 400}, {"anchor", 0}}));
}

TEST_F(ImageGeometryTest, crop_takes_the_selection_bounds_and_does_nothing_without_one) {
  // No selection is not an error here: no step, no message and no record.
  geometry->cropToSelection();
  EXPECT_EQ(model->undoCursor(), 0);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(recorded.empty());
  // The bounds run top, left, bottom, right: 110 − 10 gives 100 rows and 70 − 20 gives 50 columns.
  // The record turns the order round, with x = 20 from the left and y = 10 from the top.
  model->divuzDocument()->selection.bounds = {10, 20, 110, 70};
  geometry->cropToSelection();
  EXPECT_EQ(model->rows(), 100);
  EXPECT_EQ(model->cols(), 50);
  EXPECT_EQ(recorded[0]["args"], (nlohmann::json{{"x", 20.0}, {"y", 10.0}, {"width", 50.0}, {"height", 100.0}}));
}

}  // namespace

}  // namespace brenlow

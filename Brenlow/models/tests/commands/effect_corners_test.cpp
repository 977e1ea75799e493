// The Effect Corners dialog's rules and the Image ▸ Effects and Edit ▸
// Transform commands, headless: corner texts, the debounced preview, the
// preview by undo and its final apply as one step, and the layer transforms
// of the active layer or its targeted mask.
#include "Brenlow/models/dialogs/WexoEffectCornersDialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoImageGeometry.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {
namespace {

using std::chrono::milliseconds;

// Builds one dialog and records what its four callbacks deliver: preview, reset, apply and cancel.
// The callbacks capture this, so a harness must stay where it was built; a copied or moved one
// would leave them writing to the old object.
struct CornersHarness {
  std::vector<std::vector<double>> previews, applied;
  int resets = 0, cancels = 0;
  std::shared_ptr<WexoEffectCornersDialog> dialog;

  explicit CornersHarness(const WexoEffectCornersDialog::SourceRect& rect = {10, 20, 100, 50}) {
    dialog = WexoEffectCornersDialog::create(
        "Skew", rect,
        {[this](const WexoEffectCornersValues& v) { previews.push_back(v.corners); }, [this] { ++resets; },
         [this](const WexoEffectCornersValues& v) { applied.push_back(v.corners); }, [this] { ++cancels; }});
  }
};

// The corners run top left, top right, bottom right, bottom left. From x 10, y 20, width 100 and
// height 50 the far edges come out as 10 + 100 = 110 and 20 + 50 = 70.
TEST(EffectCornersDialog, fields_start_from_the_source_rectangle_and_reset_to_it) {
  platform::mark_main_thread();
  CornersHarness h;
  EXPECT_EQ(h.dialog->xs(), (std::array<std::string, 4>{"10", "110", "110", "10"}));
  EXPECT_EQ(h.dialog->ys(), (std::array<std::string, 4>{"20", "20", "70", "70"}));
  // Fractions are cut toward zero after the far edge has been summed: -3.7 + 10.2 = 6.5 gives 6,
  // where cutting both parts first would give -3 + 10 = 7.
  CornersHarness fractional({-3.7, 2.9, 10.2, 0.5});
  EXPECT_EQ(fractional.dialog->xs(), (std::array<std::string, 4>{"-3", "6", "6", "-3"}));
  EXPECT_EQ(fractional.dialog->ys(), (std::array<std::string, 4>{"2", "2", "3", "3"}));

  h.dialog->setX(1, "140");
  h.dialog->setOptionHeld(true);
  h.dialog->cancelOrReset();
  EXPECT_EQ(h.dialog->xs()[1], "110");
  EXPECT_EQ(h.cancels, 0);
  h.dialog->setOptionHeld(false);
  h.dialog->cancelOrReset();
  EXPECT_EQ(h.cancels, 1);
}

TEST(EffectCornersDialog, ok_passes_y_then_x_and_refuses_what_is_not_a_number) {
  platform::mark_main_thread();
  struct Case {
    const char* text;
    bool accepted;
    double value;
  };
  // Blanks around a number are allowed. The texts inf and nan, which C's number parsers accept,
  // must be refused, as must 1e400, which is beyond the range of a double.
  for (const Case& c : {Case{" 12.5 ", true, 12.5}, Case{"-4", true, -4}, Case{"1e2", true, 100},
                        Case{"", false, 0}, Case{"abc", false, 0}, Case{"inf", false, 0}, Case{"nan", false, 0},
                        Case{"1e400", false, 0}, Case{"1,5", false, 0}}) {
    SCOPED_TRACE(c.text);
    CornersHarness h;
    h.dialog->setY(2, c.text);
    h.dialog->ok();
    if (!c.accepted) {
      EXPECT_TRUE(h.applied.empty());
      EXPECT_EQ(h.dialog->validationMessage(), std::string(WexoEffectCornersDialog::kNotNumbers));
      h.dialog->setY(0, "21");
      EXPECT_FALSE(h.dialog->validationMessage().has_value()) << "an edit clears the message";
      continue;
    }
    ASSERT_EQ(h.applied.size(), 1u);
    // Corner n has its y at index 2n and its x at 2n + 1, so the edited y of corner 2 lands at
    // index 4.
    EXPECT_EQ(h.applied[0], (std::vector<double>{20, 10, 20, 110, c.value, 110, 70, 10}));
  }
}

TEST(EffectCornersDialog, the_preview_follows_the_last_edit_after_the_delay) {
  platform::mark_main_thread();
  platform::ManualTimerClock clock;
  CornersHarness h;
  h.dialog->setX(0, "zz");
  h.dialog->setPreviewEnabled(true);
  EXPECT_FALSE(h.dialog->previewEnabled()) << "no preview of bad texts";
  EXPECT_TRUE(h.previews.empty());
  h.dialog->setX(0, "12");
  h.dialog->setPreviewEnabled(true);
  ASSERT_EQ(h.previews.size(), 1u);

  h.dialog->setX(1, "120");
  clock.advance(milliseconds(300));
  // The second edit restarts the wait. At 600 ms nothing has fired and at 700 ms the preview has,
  // so the delay is above 300 ms and at most 400 ms; a timer left from the first edit would have
  // fired by 600 ms.
  h.dialog->setX(1, "130");
  clock.advance(milliseconds(300));
  EXPECT_EQ(h.previews.size(), 1u) << "each edit moves the preview later";
  clock.advance(milliseconds(100));
  ASSERT_EQ(h.previews.size(), 2u);
  EXPECT_EQ(h.previews[1][3], 130);

  h.dialog->setX(2, "bad");
  clock.advance(milliseconds(500));
  EXPECT_EQ(h.previews.size(), 2u) << "a bad text is silent during the preview";
  EXPECT_FALSE(h.dialog->validationMessage().has_value());

  // A good edit schedules a preview again, and turning the preview off must drop it as well as
  // call reset.
  h.dialog->setX(2, "111");
  h.dialog->setPreviewEnabled(false);
  clock.advance(milliseconds(500));
  EXPECT_EQ(h.previews.size(), 2u);
  EXPECT_EQ(h.resets, 1);
  // This gives the third preview at once. The edit after it schedules a fourth, which ok must
  // cancel, or it would arrive after the final apply.
  h.dialog->setPreviewEnabled(true);
  h.dialog->setX(3, "9");
  h.dialog->ok();
  clock.advance(milliseconds(500));
  EXPECT_EQ(h.previews.size(), 3u) << "OK cancels the pending preview";
  EXPECT_EQ(h.applied.size(), 1u);
}

class ImageEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(60, 40, 72, 3, 1, 0xFFFFFF, &error)) << error;
    layer = model->layers().newLayer("A", "normal", 255, &error);
    auto& pixels = static_cast<photodoc::PixelLayer&>(*model->divuzDocument()->layers.find(layer));
    pixels.alpha->fill_rect({10, 10, 30, 40}, 255);
    for (photodoc::Plane8& plane : pixels.planes) plane.fill_rect({10, 10, 30, 40}, 90);
    WexoImageGeometry::Hooks hooks;
    hooks.model = [this] { return model; };
    hooks.backgroundRGB = [] { return 0xFFFFFFu; };
    // False tells the caller that a dialog is already open; the first one stays and the new one is
    // ignored.
    hooks.presentEffectCorners = [this](std::shared_ptr<WexoEffectCornersDialog> d, std::function<void()> closed) {
      if (dialog) return false;
      dialog = d;
      closedHook = std::move(closed);
      return true;
    };
    hooks.closeDialog = [this] {
      if (!dialog) return;
      // The dialog is released and the hook emptied before the hook runs. A close from inside the
      // hook then finds no dialog and returns, and the hook cannot run twice.
      dialog.reset();
      ++closes;
      if (closedHook) std::exchange(closedHook, nullptr)();
    };
    hooks.reportError = [this](const std::string& text) { errors.push_back(text); };
    hooks.rotatePreviewOpen = WexoBinding<bool>::stored(false);
    hooks.effectPreviewOpen = {[this] { return previewOpen; }, [this](bool open) { previewOpen = open; }};
    geometry = WexoImageGeometry::create(std::move(hooks));
  }

  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoImageGeometry> geometry;
  std::uint64_t layer = 0;
  std::shared_ptr<WexoEffectCornersDialog> dialog;
  std::function<void()> closedHook;
  int closes = 0;
  bool previewOpen = false;
  std::vector<std::string> errors;
};

// A preview is a real step in the history, so the count is the proof: on gives steps + 1, off and
// on again must not give steps + 2, and OK must replace the preview's step, not add to it.
TEST_F(ImageEffectsTest, previews_are_undone_and_ok_leaves_one_step) {
  const std::size_t steps = model->historyLabels().size();
  geometry->showImageEffect("skew");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->title(), "Skew");
  // The layer's bounds: a new layer covers the canvas.
  EXPECT_EQ(dialog->xs(), (std::array<std::string, 4>{"0", "60", "60", "0"}));
  dialog->setX(1, "70");
  dialog->setX(2, "70");
  dialog->setPreviewEnabled(true);
  EXPECT_TRUE(previewOpen);
  EXPECT_EQ(model->historyLabels().size(), steps + 1);
  dialog->setPreviewEnabled(false);
  dialog->setPreviewEnabled(true);
  EXPECT_EQ(model->historyLabels().size(), steps + 1);
  // ok closes the dialog, and the close hook releases the fixture's pointer. This second owner
  // keeps the object alive until ok has returned.
  const std::shared_ptr<WexoEffectCornersDialog> shown = dialog;
  shown->ok();
  EXPECT_FALSE(dialog);
  EXPECT_EQ(model->historyLabels().size(), steps + 1);
  EXPECT_EQ(model->undoLabel(), "Skew");
  EXPECT_FALSE(previewOpen);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ImageEffectsTest, closing_takes_the_preview_back_and_refusals_are_reported) {
  const std::int64_t cursor = model->undoCursor();
  geometry->showImageEffect("perspective");
  ASSERT_TRUE(dialog);
  dialog->setX(1, "70");
  dialog->setPreviewEnabled(true);
  ASSERT_TRUE(previewOpen) << (errors.empty() ? "" : errors[0]);
  geometry->showImageEffect("distort");
  EXPECT_EQ(dialog->title(), "Perspective") << "a second row only brings the open dialog forward";
  // Plays a window that closes without closeDialog: the closed hook alone has to undo the preview,
  // back to the cursor from before the effect.
  std::exchange(closedHook, nullptr)();
  EXPECT_FALSE(previewOpen);
  EXPECT_EQ(model->undoCursor(), cursor);

  // closeDialog did not run, so the pointer is still set and presentEffectCorners would refuse the
  // next dialog.
  dialog.reset();
  geometry->showImageEffect("perspective");
  const std::shared_ptr<WexoEffectCornersDialog> shown = dialog;
  // Corner 1 moves to x 0, where corner 0 already is. The texts are good numbers, so the refusal
  // comes at apply and not from the dialog.
  shown->setX(1, "0");
  shown->ok();
  EXPECT_FALSE(dialog) << "the window closes after a refused apply too";
  ASSERT_EQ(errors.size(), 1u) << errors[0];
  EXPECT_EQ(errors[0], "Perspective: degenerate corners (top edge has no width)");
  EXPECT_EQ(model->undoCursor(), cursor);

  geometry->showImageEffect("twirl");
  EXPECT_FALSE(dialog);
  std::string error;
  ASSERT_NE(model->layers().newGroup("G", &error), 0u) << error;
  geometry->showImageEffect("skew");
  EXPECT_FALSE(dialog);
  EXPECT_EQ(errors.back(), "Skew: the selection does not touch the active layer");
}

TEST_F(ImageEffectsTest, layer_transform_rows_turn_the_layer_or_its_targeted_mask) {
  geometry->transformLayer("transform-rotate-90-cw");
  EXPECT_EQ(model->undoLabel(), "Rotate 90\u00b0 CW");
  // A quarter turn swaps the sides: the layer covered the 60 by 40 canvas, so its 40 rows become
  // 60.
  const auto& pixels = static_cast<const photodoc::PixelLayer&>(*model->divuzDocument()->layers.find(layer));
  EXPECT_EQ(pixels.planes[0].rows, 60);
  const std::size_t steps = model->historyLabels().size();
  geometry->transformLayer("transform-sideways");
  EXPECT_EQ(model->historyLabels().size(), steps);
  model->divuzDocument()->layers.find(layer)->visible = false;
  geometry->transformLayer("transform-flip-horizontal");
  EXPECT_EQ(model->historyLabels().size(), steps);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), "Flip Horizontal: The layer is hidden.");
  model->divuzDocument()->layers.find(layer)->visible = true;

  std::string error;
  // The mask is made from a selection that is then dropped, so the selection cannot limit the
  // flip. addMask leaves the mask as the paint target, and that sends the flip to the mask.
  ASSERT_TRUE(model->selection().selectRect({5, 5, 20, 10}, 0, 0, false, &error)) << error;
  ASSERT_TRUE(model->channelsAndMasks().addMask(layer, 2, &error)) << error;
  ASSERT_TRUE(model->selection().deselect(&error)) << error;
  ASSERT_EQ(model->channelsAndMasks().activePaintTarget(), 1);
  // Copies the whole buffer, because a pointer would show the bytes after the flip on both sides.
  // Equal bytes prove that the layer's own pixels stayed put.
  const std::string before = std::string(reinterpret_cast<const char*>(pixels.planes[0].data),
                                         static_cast<std::size_t>(pixels.planes[0].stride) * pixels.planes[0].rows);
  geometry->transformLayer("transform-flip-vertical");
  EXPECT_EQ(model->undoLabel(), "Flip Vertical");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pixels.planes[0].data),
                        static_cast<std::size_t>(pixels.planes[0].stride) * pixels.planes[0].rows),
            before);
}

}  // namespace
}  // namespace brenlow

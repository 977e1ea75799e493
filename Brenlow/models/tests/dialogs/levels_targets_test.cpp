// Levels on a targeted mask or alpha channel, through the command on a real
// facade's canvas: the live frame is the one OK leaves, and the band being
// edited (a Lab or Multichannel channel's own) is the one that acts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoLevelsDialog.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/preview_canvas.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Compares three states of a small canvas: before Levels, with the preview armed, and after OK
// with the preview cleared. Each case makes a fresh document, targets a layer mask or an alpha
// channel, and opens the dialog through the command. All bands but one get a high output of 90 and
// the chosen one gets 200, so the result shows which band acted. The frame after OK must equal the
// previewed one, and one stored sample is checked by number.
constexpr int kSide = 8;

// Sets only the hooks these cases use. Nothing is recorded, and presentLevels accepts each dialog,
// replacing the one held before.
class LevelsTargetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    WexoAdjustCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    hooks.presentLevels = [this](std::shared_ptr<WexoLevelsDialog> d, std::function<void()>) {
      dialog = std::move(d);
      return true;
    };
    hooks.defaults = [this]() -> platform::UserDefaults& { return defaults; };
    commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  }
  void TearDown() override { platform::drain_main_queue(); }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  std::shared_ptr<skiabridge::PreviewCanvas> canvas = std::make_shared<skiabridge::PreviewCanvas>();
  std::shared_ptr<WexoAdjustCommands> commands;
  std::shared_ptr<WexoLevelsDialog> dialog;
};

TEST_F(LevelsTargetsTest, the_preview_of_a_targeted_mask_or_channel_is_what_ok_writes_with_the_edited_band) {
  struct Case {
    const char* name;
    int mode;
    bool mask;  // else an alpha channel shown alone
    // Index into dialog->bands(). In RGB and Lab, band 0 is the composite or Lightness, so 1 is
    // Red or a, and 2 is Green or b.
    std::int64_t band;
  };
  const Case cases[] = {
      {"RGB mask, red band", 3, true, 1},
      {"RGB alpha channel, composite band", 3, false, 0},
      {"Lab alpha channel, a band", 5, false, 1},
      {"Multichannel alpha channel, second band", 6, false, 1},
      {"Lab mask, b band", 5, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // Mode 6 is not created directly: the document starts as RGB and is converted below, which
    // gives it three channels.
    ASSERT_TRUE(model->files().newDocumentWithWidth(kSide, kSide, 72, c.mode == 6 ? 3 : c.mode, 1, 0x000000, &error))
        << error;
    // A Multichannel document of three channels, from RGB.
    if (c.mode == 6) {
      ASSERT_TRUE(model->modes().convertToMode(6, {}, &error)) << error;
      ASSERT_EQ(model->channelCount(), 3);
    }
    model->bindToSkiaView(canvas);
    // Without this a dialog left from the previous case would satisfy the check after
    // showLevels().
    dialog.reset();
    photodoc::DivuzDocument& doc = *model->divuzDocument();
    std::uint64_t masked = 0;
    if (c.mask) {
      // A copy of other values over the background: the mask is what shows.
      masked = model->layers().duplicateLayer(doc.background_layer()->id, nullptr, &error);
      ASSERT_NE(masked, 0u) << error;
      auto* top = dynamic_cast<photodoc::PixelLayer*>(doc.layers.find(masked));
      ASSERT_TRUE(top);
      // Filled with 255 over a background made from 0x000000, so a change in the mask's strength
      // changes the frame.
      for (photodoc::Plane8& plane : top->planes)
        for (int y = 0; y < plane.rows; ++y)
          for (int x = 0; x < plane.cols; ++x) plane.row_to_write(y)[x] = 255;
      ASSERT_TRUE(model->channelsAndMasks().addMask(masked, 0, &error)) << error;
      model->channelsAndMasks().setMaskTargeted(true);
      // Target 1 is the layer mask and 2, in the other branch, an alpha channel. Levels acts on
      // whichever is targeted, so this must hold before the dialog opens.
      ASSERT_EQ(model->channelsAndMasks().activePaintTarget(), 1);
    } else {
      ASSERT_TRUE(model->channelsAndMasks().newAlphaChannel("Alpha 1", &error)) << error;
      photodoc::Plane8& alpha = doc.alpha_channels[0].plane;
      // The largest sample is 7 * 30 + 7 = 217, so no value wraps and the columns stay distinct.
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) alpha.row(y)[x] = static_cast<std::uint8_t>(x * 30 + y);
      // The channel just added is the last row of the list.
      model->channelsAndMasks().setActiveChannel(model->channelsAndMasks().channels().back().row);
      ASSERT_EQ(model->channelsAndMasks().activePaintTarget(), 2);
      ASSERT_EQ(canvas->compositor.shown_alpha_channel(), 0) << "the channel is on screen";
    }
    const std::vector<std::uint8_t> before = canvas->frame(doc);

    commands->showLevels();
    ASSERT_TRUE(dialog);
    ASSERT_GT(dialog->bands().size(), static_cast<std::size_t>(c.band));
    dialog->setPreviewEnabled(true);
    // Every other band would write something else: only the edited one acts.
    for (std::int64_t b = 0; b < static_cast<std::int64_t>(dialog->bands().size()); ++b) {
      if (b == c.band) continue;
      dialog->selectBand(b);
      dialog->setValue(90, LevelsControlField::high);
    }
    // The band selected last is the one that acts on the target, so the chosen band is selected
    // again after the loop has visited the others.
    dialog->selectBand(c.band);
    dialog->setValue(200, LevelsControlField::high);
    ASSERT_TRUE(model->tonal().previewArmed());
    // Taken while the preview is still armed; this is the frame OK has to reproduce.
    const std::vector<std::uint8_t> previewed = canvas->frame(doc);
    EXPECT_NE(previewed, before) << "the preview shows on the target";

    dialog->confirm();
    EXPECT_EQ(model->undoLabel(), "Levels");
    // Makes sure the next frame is drawn from the stored mask or channel and not from a preview
    // still lying over it.
    model->tonal().clearPreview();
    EXPECT_EQ(canvas->frame(doc), previewed) << "the frame OK leaves";
    if (c.mask) {
      // The new mask is 255 everywhere, and a high output of 200 maps 255 to 200. A band set to 90
      // would have left 90.
      EXPECT_EQ(doc.layers.find(masked)->mask->value_at(3, 3), 200) << "the edited band, not the composite's";
    } else {
      // Row 3, column 4 holds 4 * 30 + 3 = 123. Scaled to 200 that is 96.47, and the added 127
      // makes the integer division round to nearest: 96. A band set to 90 would give 43.
      EXPECT_EQ(doc.alpha_channels[0].plane.row(3)[4], (123 * 200 + 127) / 255) << "the edited band";
    }
  }
}

}  // namespace
}  // namespace brenlow

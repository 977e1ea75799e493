// Image ▸ Equalize headless over a real facade: without a selection of part
// of the image it equalizes at once; with one it asks, and the answer
// decides whether only the area changes.
#include "Brenlow/models/dialogs/WexoEqualizeDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/values/WexoDivuzRect.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {
namespace {

class EqualizeCommandTest : public ::testing::Test {
 protected:
  // Runs before each test and is also called by hand inside the case loop below, so it must leave
  // a new grey ramp and a new command object each time.
  void SetUp() override {
    platform::mark_main_thread();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(16, 4, 72, 1, 1, 0x808080, &error)) << error;
    // Grey levels 100 … 115 across: equalizing spreads them over 0 … 255.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 16; ++x) layer().planes[0].row(y)[x] = static_cast<std::uint8_t>(100 + x);
    // The hooks take the window's place: the dialog lands in the fixture, where a test can answer
    // it, and open records whether it was closed again. They capture this, so the fixture has to
    // outlive the commands.
    WexoAdjustCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    hooks.presentEqualize = [this](std::shared_ptr<WexoEqualizeDialog> d, auto) {
      dialog = std::move(d);
      open = true;
      return true;
    };
    hooks.closeDialog = [this] { open = false; };
    commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  }
  // Runs what is still queued while the fixture's members exist, since queued work could reach
  // them through the hooks.
  void TearDown() override { platform::drain_main_queue(); }
  photodoc::PixelLayer& layer() { return *model->divuzDocument()->background_layer(); }
  std::uint8_t at(int x, int y) { return layer().planes[0].row(y)[x]; }

  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  std::shared_ptr<WexoAdjustCommands> commands;
  std::shared_ptr<WexoEqualizeDialog> dialog;
  bool open = false;
};

TEST_F(EqualizeCommandTest, without_a_partial_selection_it_equalizes_at_once) {
  const std::int64_t cursor = model->undoCursor();
  // The answer depends on the command name alone, so it is true here although no dialog appears
  // without a selection.
  ASSERT_TRUE(WexoAdjustCommands::opensDialog("equalize"));
  commands->dispatch("equalize");
  EXPECT_FALSE(dialog);
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "Equalize");
  // The brightest column starts at 100 + 15 = 115 and must reach the top of the range.
  EXPECT_EQ(at(15, 0), 255);
}

TEST_F(EqualizeCommandTest, the_answer_decides_whether_only_the_area_changes) {
  struct Case {
    bool wholeImage;
    bool cancel;
    bool outsideChanges;
  };
  for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
    SCOPED_TRACE(std::to_string(c.wholeImage) + (c.cancel ? " cancelled" : ""));
    // gtest has already run SetUp once, but an earlier case may have equalized the pixels, so each
    // case rebuilds the ramp.
    SetUp();
    std::string error;
    // The area covers columns 0 to 7, which puts x = 3 inside and x = 12 outside. The undo cursor
    // is read only after this, so a step made by selecting would not be counted.
    ASSERT_TRUE(model->selection().selectRect({0, 0, 8, 4}, 0, 0, false, &error)) << error;
    const std::int64_t cursor = model->undoCursor();
    // Drops the previous case's dialog, so that the assertion after the dispatch can only pass
    // with a new one.
    dialog.reset();
    commands->dispatch("equalize");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->configuration().title, "Equalize");
    EXPECT_FALSE(dialog->applyWholeImage()) << "Selected Area Only comes first";
    dialog->setApplyWholeImage(c.wholeImage);
    if (c.cancel) dialog->cancel();
    else dialog->ok();
    EXPECT_FALSE(open);
    EXPECT_EQ(model->undoCursor(), cursor + (c.cancel ? 0 : 1));
    // Column 12 starts at 100 + 12 = 112, so any other value means that the change went past the
    // selection.
    EXPECT_EQ(at(12, 0) != 112, c.outsideChanges) << "a pixel outside the area";
    if (!c.cancel) EXPECT_NE(at(3, 0), 103) << "the area itself changes";
  }
}

}  // namespace
}  // namespace brenlow

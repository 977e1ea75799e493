// The Beta Tools and Hatch palettes offscreen: the hatch switch starts off
// with no controls shown, ticking it writes the switch and shows them at
// once, no relaunch is offered for these tools, and the Hatch palette works
// only with a document window and a motif.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <memory>

#include "Brenlow/models/hatches/WexoBetaTools.h"
#include "Brenlow/models/hatches/WexoHatchStore.h"
#include "Brenlow/palettes/beta_tools/WexoBetaToolsPaletteView.h"
#include "Brenlow/palettes/hatch/WexoHatchPaletteView.h"
#include "Brenlow/tests/palette_fixture.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

class HatchPalettes : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    platform::UserDefaults::shared().remove(kBetaHatchFillKey);
    WexoBetaToolsState::shared().reload();
    WexoHatchStore::shared().def.set(WexoHatchDef{});
  }
  void TearDown() override {
    platform::UserDefaults::shared().remove(kBetaHatchFillKey);
    WexoBetaToolsState::shared().reload();
    PaletteFixture::TearDown();
  }
  static void drain() {
    platform::drain_main_queue();
    settle();
  }
};

TEST_F(HatchPalettes, the_hatch_switch_shows_its_controls_and_no_relaunch_is_offered) {
  WexoBetaToolsPaletteView view(*manager_);
  view.resize(320, 900);
  view.show();
  drain();
  auto* toggle = view.findChild<QCheckBox*>("WexoBetaToggle.WexoBetaHatchFill");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(view.findChild<QCheckBox*>("WexoBetaToggle.WexoBetaSkiaParagraphTool"), nullptr)
      << "the information row has no switch";
  auto* controls = view.findChild<QWidget*>("WexoHatchFillControls");
  ASSERT_NE(controls, nullptr);
  EXPECT_FALSE(toggle->isChecked());
  EXPECT_FALSE(controls->isVisible());
  EXPECT_FALSE(view.findChild<QPushButton*>("WexoBetaRelaunch")->isVisible());

  toggle->click();
  drain();
  EXPECT_TRUE(platform::UserDefaults::shared().get_bool(kBetaHatchFillKey, false));
  EXPECT_TRUE(controls->isVisible());
  EXPECT_FALSE(view.findChild<QPushButton*>("WexoHatchFillApply")->isEnabled()) << "no motif yet";
  toggle->click();
  drain();
  EXPECT_FALSE(controls->isVisible());

  // A switch turned on elsewhere shows ticked the next time the palette is drawn.
  WexoBetaToolsState::shared().setOn(kBetaHatchFillKey, true);
  drain();
  EXPECT_TRUE(toggle->isChecked());
}

TEST_F(HatchPalettes, the_hatch_palette_needs_a_document_window_and_apply_a_motif) {
  WexoHatchPaletteView view(*manager_);
  view.show();
  drain();
  EXPECT_FALSE(view.isEnabled()) << "no document window";
  open_document();
  drain();
  EXPECT_TRUE(view.isEnabled());
  auto* apply = view.findChild<QPushButton*>("WexoHatchApply");
  ASSERT_NE(apply, nullptr);
  EXPECT_FALSE(apply->isEnabled());
  view.model().chooseFigure("dots", false);
  drain();
  EXPECT_TRUE(apply->isEnabled());
  EXPECT_EQ(WexoHatchStore::shared().def().preset, "dots");
}

}  // namespace
}  // namespace brenlow

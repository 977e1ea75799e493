// The Sample palette: its pickers, the caption of the chosen background and
// the appearance it gives its window.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>

#include "Brenlow/palettes/WexoSamplePaletteRoot.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/app_appearance.h"

namespace brenlow {
namespace {

// Drives one palette root inside a plain window: clicks on its two pickers must change the root's
// state, its caption and the window's own Qt palette. The window is the root's parent and deletes
// it, so the test does not.
TEST(SamplePalette, PickersCaptionAndAppearance) {
  ensure_qt_test_application();
  QWidget window;
  auto* root = new WexoSamplePaletteRoot(&window);
  window.show();

  // No glass look here: four materials.
  std::vector<std::string> labels;
  for (QAbstractButton* b : root->material_picker()->buttons()) labels.push_back(b->text().toStdString());
  EXPECT_EQ(labels, (std::vector<std::string>{"Popover", "Sidebar", "HUD", "Under"}));
  EXPECT_EQ(root->caption()->text().toStdString(), ".popover");
  EXPECT_EQ(root->material(), WexoSampleMaterial::popover);
  EXPECT_EQ(root->theme(), WexoSampleTheme::system);

  // Button ids follow the order of the labels above, counted from 0, so 2 is HUD.
  root->material_picker()->button(2)->click();
  EXPECT_EQ(root->material(), WexoSampleMaterial::hud);
  EXPECT_EQ(root->caption()->text().toStdString(), ".hudWindow");

  root->theme_picker()->button(1)->click();
  // Each lightness is read straight after its click, so the window's palette must change within
  // the click; 128 is the middle of the 0 to 255 range.
  const int light = window.palette().color(QPalette::Window).lightness();
  root->theme_picker()->button(2)->click();
  const int dark = window.palette().color(QPalette::Window).lightness();
  EXPECT_EQ(root->theme(), WexoSampleTheme::dark);
  EXPECT_GT(light, 128);
  EXPECT_LT(dark, 128);
  EXPECT_EQ(window.palette().color(QPalette::Window), wexo_dark_palette().color(QPalette::Window));
}

}  // namespace
}  // namespace brenlow

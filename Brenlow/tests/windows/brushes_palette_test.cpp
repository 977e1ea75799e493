// The Brushes palette in its window: the vector face beside no window with
// the no-brush cell, the presets and the active brush's settings, and the
// raster face beside a raster window with the built-in tips and the sliders.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "Brenlow/models/brushes/WexoBrushesStore.h"
#include "Brenlow/models/brushes/WexoDivuzBrushBridge.h"
#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/brush/WexoBrushesPaletteView.h"
#include "Brenlow/palettes/brush/WexoDivuzBrushGridView.h"
#include "Brenlow/palettes/brush/WexoDivuzBrushesFace.h"
#include "Brenlow/tests/palette_fixture.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"

namespace brenlow {
namespace {

class BrushesPalette : public PaletteFixture {
 protected:
  WexoBrushesPaletteView* view() {
    QWidget* panel = manager_->findPalettePanel("Brushes");
    if (!panel) return nullptr;
    for (QWidget* child : panel->findChildren<QWidget*>())
      if (auto* found = dynamic_cast<WexoBrushesPaletteView*>(child)) return found;
    return nullptr;
  }
  void TearDown() override {
    WexoBrushesStore::shared().select(std::nullopt);
    PaletteFixture::TearDown();
  }
};

TEST_F(BrushesPalette, the_vector_face_lists_the_presets_and_shows_the_active_brushs_settings) {
  ASSERT_TRUE(manager_->isSelfManaged("Brushes"));
  ASSERT_TRUE(manager_->performMenuAction("x_toggle_brushes_palette"));
  settle();
  ASSERT_TRUE(view());
  EXPECT_EQ(view()->face(), WexoBrushesFace::vector);
  WexoBrushesPaletteFace* face = view()->vectorFace();
  ASSERT_TRUE(face->isVisible());
  QToolButton* none = face->findChild<QToolButton*>("brush-cell-none");
  ASSERT_TRUE(none);
  for (const WexoBrushDef& def : WexoBrushDef::builtInPresets())
    EXPECT_TRUE(face->findChild<QToolButton*>(QString::fromStdString("brush-cell-" + def.id))) << def.id;
  EXPECT_FALSE(face->findChild<QSlider*>("brush-setting-Size"));

  face->findChild<QToolButton*>("brush-cell-preset.scatter2")->click();
  settle();
  EXPECT_EQ(WexoBrushesStore::shared().active_id, "preset.scatter2");
  ASSERT_TRUE(face->findChild<QSlider*>("brush-setting-Size"));
  // A brush with scatter settings opens the section.
  EXPECT_TRUE(face->scatterOpen());
  EXPECT_TRUE(face->findChild<QSlider*>("brush-setting-\u00B1 Angle"));
  EXPECT_FALSE(face->findChild<QSlider*>("brush-setting-Step"));

  face->findChild<QToolButton*>("brush-cell-none")->click();
  settle();
  EXPECT_FALSE(WexoBrushesStore::shared().active_id);
  EXPECT_FALSE(face->findChild<QSlider*>("brush-setting-Size"));
  ASSERT_TRUE(manager_->performMenuAction("x_toggle_brushes_palette"));
  EXPECT_FALSE(manager_->isPaletteVisible("Brushes"));
}

TEST_F(BrushesPalette, the_raster_face_shows_the_built_in_tips_beside_a_raster_window) {
  WexoDivuzBrushBridge::shared();
  Document* doc = open_document();
  std::string error;
  ASSERT_TRUE(doc->doc_gui->ensure_divuz_model().files().newDocumentWithWidth(64, 64, 72, 3, 0, 0xFFFFFF, &error))
      << error;
  manager_->setActiveDoc(doc->doc_gui);
  manager_->showPalette("Brushes");
  settle();
  ASSERT_TRUE(view());
  view()->refresh();
  settle();
  EXPECT_EQ(view()->face(), WexoBrushesFace::raster);
  WexoDivuzBrushesFace* face = view()->rasterFace();
  EXPECT_TRUE(face->isVisible());
  const auto& rects = face->grid()->layoutModel().rects();
  EXPECT_GE(rects.size(), 24u);
  EXPECT_EQ(WexoDivuzBrushesStore::shared().builtIns.size(), 24u);
}

}  // namespace
}  // namespace brenlow

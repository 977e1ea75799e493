// The Brushes palette in its window: the vector face beside no window with
// the no-brush cell, the presets and the active brush's settings, and the
// raster face beside a raster window with the built-in tips and the sliders.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "Brenlow/models/brushes/WexoBrushesStore.h"
#include "Brenlow/models/brushes/WexoDivuzBrushBridge.h"
#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/palettes/brush/WexoBrushesPaletteView.h"
#include "Brenlow/palettes/brush/WexoBrushesPaletteWindow.h"
#include "Brenlow/palettes/brush/WexoDivuzBrushGridView.h"
#include "Brenlow/palettes/brush/WexoDivuzBrushesFace.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"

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
  WexoBrushesPaletteWindow* window() {
    return manager_->findChild<WexoBrushesPaletteWindow*>("WexoBrushesPaletteWindow");
  }
  bool stored_visible() { return defaults_->get_bool(palette_visible_key("Brushes"), false); }
  // The palette shown, refreshed, beside the active window of a new 64 × 64
  // raster document.
  void show_beside_a_raster_window() {
    WexoDivuzBrushBridge::shared();
    Document* doc = open_document();
    std::string error;
    ASSERT_TRUE(
        doc->doc_gui->raster().ensure_divuz_model().files().newDocumentWithWidth(64, 64, 72, 3, 0, 0xFFFFFF, &error))
        << error;
    manager_->setActiveDoc(doc->doc_gui);
    manager_->showPalette("Brushes");
    settle();
    ASSERT_TRUE(view());
    view()->refresh();
    settle();
  }
};

TEST_F(BrushesPalette, a_palette_open_at_the_last_quit_returns_when_the_first_window_becomes_main) {
  manager_.reset();
  defaults_->set(palette_visible_key("Brushes"), true);
  manager_ = std::make_unique<WexoPaletteManager>(*defaults_);
  settle();
  ASSERT_TRUE(window());
  // Nothing shows before a window is main.
  EXPECT_FALSE(manager_->isPaletteVisible("Brushes"));
  Document* doc = open_document();
  if (window()->restorePending()) window()->windowBecameMain(doc->windowController());
  settle();
  EXPECT_FALSE(window()->restorePending());
  EXPECT_TRUE(manager_->isPaletteVisible("Brushes"));
  // Once only: hidden by the user, the next main window leaves it hidden.
  manager_->hidePalette("Brushes");
  window()->windowBecameMain(doc->windowController());
  settle();
  EXPECT_FALSE(manager_->isPaletteVisible("Brushes"));
  EXPECT_FALSE(stored_visible());
}

TEST_F(BrushesPalette, it_steps_aside_while_an_open_panel_has_the_keyboard) {
  ASSERT_TRUE(window());
  manager_->showPalette("Brushes");
  settle();
  ASSERT_TRUE(manager_->isPaletteVisible("Brushes"));
  auto* panel = new QFileDialog(nullptr, "Open");
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->show();
  window()->windowBecameKey(panel);
  EXPECT_TRUE(window()->hiddenForOpenPanel());
  EXPECT_FALSE(manager_->isPaletteVisible("Brushes"));
  // Hiding it meanwhile changes nothing stored: it still comes back next launch.
  manager_->hidePalette("Brushes");
  EXPECT_TRUE(stored_visible());
  panel->reject();
  settle();
  EXPECT_FALSE(window()->hiddenForOpenPanel());
  EXPECT_TRUE(manager_->isPaletteVisible("Brushes"));

  // A palette the user hid stays hidden when a save panel closes.
  manager_->hidePalette("Brushes");
  EXPECT_FALSE(stored_visible());
  panel->show();
  window()->windowBecameKey(panel);
  EXPECT_FALSE(window()->hiddenForOpenPanel());
  panel->reject();
  settle();
  EXPECT_FALSE(manager_->isPaletteVisible("Brushes"));
  delete panel;
}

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
  show_beside_a_raster_window();
  if (HasFatalFailure()) return;
  EXPECT_EQ(view()->face(), WexoBrushesFace::raster);
  WexoDivuzBrushesFace* face = view()->rasterFace();
  EXPECT_TRUE(face->isVisible());
  const auto& rects = face->grid()->layoutModel().rects();
  EXPECT_GE(rects.size(), 24u);
  EXPECT_EQ(WexoDivuzBrushesStore::shared().builtIns.size(), 24u);
}


// Opened for the first time beside Tools, the palette takes its slot beside
// it instead of covering it.
TEST_F(BrushesPalette, a_first_opening_stands_beside_tools_without_covering_it) {
  Document* doc = open_document();
  manager_->showPalette("Tools", doc->windowController());
  for (int i = 0; i < 4; ++i) settle();
  manager_->showPalette("Brushes", doc->windowController());
  for (int i = 0; i < 4; ++i) settle();
  const WexoRect tools = window_frame(manager_->panel("Tools"));
  QWidget* brushes = manager_->findPalettePanel("Brushes");
  ASSERT_TRUE(brushes && brushes->isVisible());
  const WexoRect frame = window_frame(brushes);
  const WexoRect common = frame.intersection(tools);
  EXPECT_FALSE(common.width > 0 && common.height > 0) << "covers Tools";
  EXPECT_DOUBLE_EQ(frame.minX(), tools.maxX() + 12);
  EXPECT_DOUBLE_EQ(frame.maxY(), tools.maxY());
}

// The raster face's grid follows the palette's height: a taller palette shows
// more rows of tips, a shorter one scrolls them, and the status line under
// the grid stays whole inside the palette either way.
TEST_F(BrushesPalette, the_raster_grid_follows_the_palettes_height_and_keeps_the_status_line) {
  show_beside_a_raster_window();
  if (HasFatalFailure()) return;
  WexoDivuzBrushesFace* face = view()->rasterFace();
  ASSERT_TRUE(face->isVisible());
  QWidget* panel = manager_->findPalettePanel("Brushes");
  auto* scroll = qobject_cast<QScrollArea*>(face->grid()->parentWidget()->parentWidget());
  ASSERT_TRUE(scroll);
  QLabel* status = face->statusLabel();
  const int first = scroll->height();
  const int first_panel = panel->height();
  EXPECT_EQ(first, 158);

  struct Case {
    const char* name;
    int grow;  // points added to the palette's first height
  };
  for (const Case& c : {Case{"taller", 240}, Case{"shorter", -60}, Case{"back", 0}}) {
    SCOPED_TRACE(c.name);
    panel->setMinimumHeight(0);
    panel->resize(panel->width(), first_panel + c.grow);
    settle();
    EXPECT_EQ(scroll->height() - first, c.grow);
    const QRect line(status->mapTo(panel, QPoint(0, 0)), status->size());
    EXPECT_TRUE(panel->rect().contains(line)) << "status line cut";
  }
}

}  // namespace
}  // namespace brenlow

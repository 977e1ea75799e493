// The Spray palette: its value texts, the rows that come and go with the
// shape and direction, the options group opened for custom settings, Reset
// and Randomize, the window fitting the group as it opens and closes, the
// Size slider following a size set elsewhere, the
// preview in drawn pixels, and the raster window's note with its roads.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "Brenlow/models/tool-options/WexoSprayStore.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/WexoSprayPaletteView.h"
#include "Brenlow/tests/palette_fixture.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Gives each test a fresh store over the fixture's defaults. Tests build their own view on it,
// except the last one, which uses the view inside the manager's panel.
class SprayPalette : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    // The number source is fixed to make seeds repeatable: 1233 from it becomes the seed 1234 that
    // the first test reads. The base SetUp runs first because defaults_ comes from it.
    store_ = std::make_unique<WexoSprayStore>(*defaults_, [] { return 1233u; });
  }
  void TearDown() override {
    PaletteFixture::TearDown();
    store_.reset();
  }
  std::string value(const WexoSprayPaletteView& view, const char* row) {
    return view.valueLabel(row)->text().toStdString();
  }
  // Opens a 300 by 200 raster document in a real window and makes it the active one. The raster
  // model is created before the window controllers, so the window comes up as a raster window.
  Document* open_raster() {
    auto* document = new Document();
    docs_.emplace_back(document);
    std::string error;
    EXPECT_TRUE(document->doc_gui->raster().ensure_divuz_model().files().newDocumentWithWidth(300, 200, 72, 3, 1,
                                                                                              0xFFFFFF, &error))
        << error;
    document->makeWindowControllers();
    document->showWindows();
    // The editor loads asynchronously; making the document active waits for up to five seconds
    // until it has its data.
    EXPECT_TRUE(run_events_until([&] { return document->doc_gui->document().boot().editor_data_loaded; }, 5000ms));
    manager_->setActiveDoc(document->doc_gui);
    settle();
    return document;
  }
  // Repaints first so that the grab shows the store's present values.
  QImage preview_pixels(WexoSprayPaletteView& view) {
    view.preview()->repaint();
    return view.preview()->grab().toImage();
  }
  std::unique_ptr<WexoSprayStore> store_;
};

TEST_F(SprayPalette, value_texts_and_conditional_rows) {
  WexoSprayPaletteView view(*manager_, *store_);
  view.show();
  settle();
  EXPECT_FALSE(view.rasterNote()->isVisible());
  EXPECT_TRUE(view.settings()->isEnabled());
  EXPECT_EQ(value(view, "Size"), "15");
  EXPECT_EQ(value(view, "Density"), "20");
  EXPECT_EQ(value(view, "Seed"), "1234");
  EXPECT_FALSE(view.optionsOpen());
  // isVisible() is false for anything inside a hidden parent, so the group must be open before a
  // missing row can be blamed on shape or direction.
  view.setOptionsOpen(true);
  struct Case {
    std::function<void()> set;
    const char* row;
    const char* text;
  };
  // Each case writes the store and reads the label, covering the formats: plain numbers without
  // needless decimals, degrees, a fraction as a percentage (0.5 becomes 50%), and a seed without
  // digit grouping.
  const Case cases[] = {
      {[&] { store_->set_dot_size(0.25); }, "Dot Size", "0.25"},
      {[&] { store_->set_dot_size(12); }, "Dot Size", "12"},
      {[&] { store_->set_spread(90); }, "Spread", "90°"},
      {[&] { store_->set_edge_fade(0.5); }, "Edge Fade", "50%"},
      {[&] { store_->set_opacity(1); }, "Opacity", "100%"},
      {[&] { store_->set_seed(1234567); }, "Seed", "1234567"},
  };
  for (const Case& c : cases) {
    c.set();
    settle();
    EXPECT_EQ(value(view, c.row), c.text) << c.row;
  }
  // The group is open, so these rows are hidden by the default shape and direction. Spread's label
  // already took its 90° above: labels are updated even while their row is hidden.
  EXPECT_FALSE(view.row("Rotate")->isVisible());
  EXPECT_FALSE(view.row("Spread")->isVisible());
  // Emits the signal a combo box sends for a user's choice. Setting the index from code would not
  // emit it.
  view.menu("Shape")->activated(4);  // "Star"
  view.menu("Direction")->activated(1);  // "Up"
  settle();
  EXPECT_EQ(store_->shape(), "star");
  EXPECT_EQ(store_->direction(), "up");
  EXPECT_TRUE(view.row("Rotate")->isVisible());
  EXPECT_TRUE(view.row("Spread")->isVisible());

  // A value outside the list leaves the picker without a choice.
  store_->set_origin("sideways");
  settle();
  // The unknown value must also survive in the store: showing no choice may not write a
  // replacement back.
  EXPECT_EQ(view.menu("Origin")->currentIndex(), -1);
  EXPECT_EQ(store_->origin(), "sideways");
}

TEST_F(SprayPalette, options_open_for_custom_settings_and_reset_keeps_size_and_seed) {
  // Density is changed from its default and yet leaves the group closed. The view lives in its own
  // scope so that the next one is built after the opacity changes.
  store_->set_density(50);
  {
    WexoSprayPaletteView view(*manager_, *store_);
    view.show();
    settle();
    EXPECT_FALSE(view.optionsOpen());  // density is no option
  }
  // Opacity does count as an option, so a view built from here on starts with the group open.
  store_->set_opacity(0.5);
  WexoSprayPaletteView view(*manager_, *store_);
  view.show();
  settle();
  EXPECT_TRUE(view.optionsOpen());
  // Size is moved off its default first; otherwise keeping it through Reset could not be told from
  // resetting it.
  store_->set_size(40);
  const std::int64_t seed = store_->seed();
  view.button("Reset")->click();
  settle();
  EXPECT_FALSE(store_->has_custom_options());
  EXPECT_EQ(value(view, "Size"), "40");
  EXPECT_EQ(store_->seed(), seed);
  EXPECT_EQ(value(view, "Opacity"), "100%");
  view.button("Randomize")->click();
  settle();
  // The number source always gives 1233, so the seed need not differ from before. The test
  // therefore asks that label and store agree, and that Randomize leaves the opacity alone.
  EXPECT_EQ(value(view, "Seed"), std::to_string(store_->seed()));
  EXPECT_EQ(store_->opacity(), 1);

  // A brush size written elsewhere moves the Size slider.
  defaults_->set("WexoSpraySize", 120.0);
  settle();
  EXPECT_EQ(store_->size(), 120);
  EXPECT_EQ(value(view, "Size"), "120");
  const QSlider* size = view.slider("Size");
  // The slider has 1000 positions over sizes 2 to 400, a span of 398. Size 120 gives 118 / 398 ×
  // 1000 = 296.5, and the tolerance of 1 leaves room for rounding.
  EXPECT_NEAR(size->value(), (120.0 - 2) / 398 * 1000, 1);
  // Dragging the slider assigns the store.
  view.slider("Density")->setValue(1000);
  EXPECT_EQ(store_->density(), 100);
}

TEST_F(SprayPalette, the_preview_is_seed_stable_in_drawn_pixels) {
  WexoSprayPaletteView view(*manager_, *store_);
  view.show();
  settle();
  store_->set_seed(42);
  settle();
  const QImage first = preview_pixels(view);
  const QImage again = preview_pixels(view);
  // Compares whole images, so a single dot that moved between two paints of the same seed would
  // fail here.
  EXPECT_EQ(first, again);
  // Ink is drawn inside the disc, and none beyond it at the far left.
  const QColor base = view.preview()->palette().color(QPalette::Base);
  int inked = 0;
  for (int x = 0; x < first.width(); ++x) {
    for (int y = 0; y < first.height(); ++y) {
      if (QColor(first.pixel(x, y)) != base) ++inked;
    }
  }
  EXPECT_GT(inked, 200);
  // Samples one pixel, 40 to the left of the centre on the middle row, so the preview must be at
  // least 80 pixels wide.
  const int cx = first.width() / 2;
  EXPECT_EQ(QColor(first.pixel(cx - 40, first.height() / 2)), base);
  store_->set_seed(43);
  settle();
  EXPECT_NE(preview_pixels(view), first);
}

TEST_F(SprayPalette, a_raster_window_shows_the_note_and_its_roads) {
  WexoSprayPaletteView view(*manager_, *store_);
  view.show();
  settle();
  // Opened after the view, which has to switch to its raster face by following the active document
  // and not just by looking once when built.
  Document* raster = open_raster();
  settle();
  EXPECT_TRUE(view.rasterFront());
  EXPECT_TRUE(view.rasterNote()->isVisible());
  EXPECT_FALSE(view.settings()->isEnabled());
  // Buttons are looked up by their visible text, so rewording the label breaks this lookup.
  QPushButton* pen = view.button("Draw Paths with the Pen (P)");
  ASSERT_TRUE(pen);
  EXPECT_TRUE(pen->isEnabled());
  // Set beforehand so that the click has something to clear: choosing the pen must end direct
  // selection as well as change the tool.
  raster->doc_gui->tools().set_direct_select(true);
  pen->click();
  settle();
  EXPECT_FALSE(raster->doc_gui->tools().is_direct_select());
  EXPECT_EQ(raster->doc_gui->palettes().current_tool(), wexo_tool::tool_path);
  EXPECT_TRUE(view.button("Place Vector Artwork… (Ctrl+K)")->isEnabled());

  // The window closing: the vector face again, enabled.
  raster->close();
  settle();
  manager_->setActiveDoc(nullptr);
  settle();
  EXPECT_FALSE(view.rasterFront());
  EXPECT_FALSE(view.rasterNote()->isVisible());
  EXPECT_TRUE(view.settings()->isEnabled());
}

TEST_F(SprayPalette, its_window_fits_the_options_group_opening_and_closing) {
  manager_->showPalette("Spray");
  settle();
  WexoPalettePanel* panel = manager_->findPalettePanel("Spray");
  ASSERT_TRUE(panel);
  WexoSprayPaletteView* view = nullptr;
  // Here the manager built the view, so it has to be found by its type among the panel's children.
  for (QWidget* child : panel->findChildren<QWidget*>())
    if (auto* found = dynamic_cast<WexoSprayPaletteView*>(child)) view = found;
  ASSERT_TRUE(view);
  auto* disclosure = view->findChild<QToolButton*>("wexo.spray.options");
  ASSERT_TRUE(disclosure);
  // Brings the group to a known closed state, since the measurement below is the height to come
  // back to.
  if (view->optionsOpen()) {
    disclosure->click();
    settle();
  }
  const int closed = panel->height();
  disclosure->click();
  // The window may grow some event loop turns after the click, so the height is polled. Over 100
  // pixels of growth rules out a mere layout adjustment.
  ASSERT_TRUE(run_events_until([&] { return panel->height() > closed + 100; }, 2000ms)) << panel->height();
  // Closed again, the window gives the group's height back.
  disclosure->click();
  EXPECT_TRUE(run_events_until([&] { return std::abs(panel->height() - closed) <= 2; }, 2000ms))
      << panel->height() << " against " << closed;
}

}  // namespace
}  // namespace brenlow

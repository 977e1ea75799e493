// The Arbitrary Map, Histogram and Color Table dialogs on screen: pointer
// strokes on the map editor reach the model as pencil segments, hovering
// the histogram graph fills the level column, and a drag across the colour
// grid opens the range prompt. With KORVI_ADJUST_SHOTS set to a folder the
// dialogs are written there as PNG (and the screen, where `import` runs).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <string>
#include <memory>

#include "Brenlow/dialogs/adjust/WexoArbitraryMapDialogWidget.h"
#include "Brenlow/dialogs/adjust/WexoHistogramDialogWidget.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/controls/WexoAppColorWell.h"
#include "Brenlow/controls/WexoColorPickerWidget.h"
#include "Brenlow/controls/WexoColorPickerWindow.h"
#include "Brenlow/dialogs/modes/WexoColorTableDialogWidget.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"

namespace brenlow {
namespace {

// Puts each dialog widget over a model that the test also holds, sends it mouse events at computed
// pixel positions, and checks both the model and the labels. Some steps go the other way and
// change the model first, then look at the widget. shoot() takes part only when its folder
// variable is set: it waits for the window to be exposed and drawn before grabbing it, and it
// ignores the result of the screen capture, so a machine without that tool still passes.
void shoot(QWidget& widget, const char* name) {
  const char* folder = std::getenv("KORVI_ADJUST_SHOTS");
  if (!folder) return;
  widget.raise();
  widget.activateWindow();
  (void)QTest::qWaitForWindowExposed(&widget);
  QTest::qWait(400);
  widget.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
  const std::string screen = "import -window root '" + std::string(folder) + "/" + name + "-screen.png' 2>/dev/null";
  [[maybe_unused]] const int ignored = std::system(screen.c_str());
}

// Turns map levels into widget pixels: a margin of 7, then 312 units for levels 0 to 255, all
// times the view's scale. Output is flipped because widget y grows downwards. At scale 1, input
// 128 and output 64 give x = 7 + 156.6 and y = 7 + 233.7, cut to (163, 240). The cut can shift a
// level slightly, so checks that go through a point need some tolerance.
QPoint editor_point(WexoArbitraryMapEditorView* view, double input, double output) {
  const double k = view->designScale();
  return QPoint(static_cast<int>((7 + input / 255.0 * 312) * k), static_cast<int>((7 + (255 - output) / 255.0 * 312) * k));
}

TEST(MapHistogramTableWidgets, strokes_on_the_map_editor_draw_the_selected_band) {
  ensure_qt_test_application();
  WexoArbitraryMapConfiguration c;
  c.maps = WexoAdjArbitraryMaps::identity();
  c.showsColorBands = true;
  c.previousCanvasPoint = {0, 255};
  int previews = 0;
  // Only the first closure is supplied, and it counts previews; the other three stay null because
  // this test does not use them.
  auto model = std::make_shared<WexoArbitraryMapDialog>(
      c, WexoArbitraryMapDialog::Closures{[&](const WexoArbitraryMapValues&) { ++previews; }, nullptr, nullptr, nullptr});
  WexoArbitraryMapDialogWidget widget(model);
  widget.show();
  ASSERT_EQ(widget.channelPopup()->count(), 4);
  widget.channelPopup()->setCurrentIndex(1);
  // Qt sends activated() only for a choice made by the user, not for setCurrentIndex(), so the
  // test emits it to make the dialog switch bands.
  emit widget.channelPopup()->activated(1);
  EXPECT_EQ(model->current().selectedBand, ArbitraryMapPanelBand::red);
  WexoArbitraryMapEditorView* view = widget.editorView();
  // A falling red line, then a hump drawn freehand.
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, editor_point(view, 0, 255));
  // Eighteen points along the falling diagonal, where output is 255 - input. Level 10 should
  // therefore end near 245 and level 245 near 10, which the loose limits below allow for.
  for (int x = 0; x <= 255; x += 15) QTest::mouseMove(view, editor_point(view, x, 255 - x));
  QTest::mouseMove(view, editor_point(view, 255, 0));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, editor_point(view, 255, 0));
  // Only a lower bound, so the test does not depend on exactly how many moves become segments.
  EXPECT_GT(previews, 5);
  const std::vector<std::uint8_t>& red = model->current().maps.red;
  EXPECT_GT(red[10], 200);
  EXPECT_LT(red[245], 50);
  // The stroke was drawn with red selected, so the master curve must still be the identity.
  EXPECT_EQ(model->current().maps.master, WexoAdjArbitraryMaps::identity().master);
  // Hovering fills the readout.
  const QPointF over = editor_point(view, 128, 64);
  // No button is held, which makes this a hover and not another stroke. sendEvent() delivers it
  // before returning, so the model can be read on the next line.
  QMouseEvent hover(QEvent::MouseMove, over, view->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &hover);
  EXPECT_TRUE(model->current().xLevel.has_value());
  EXPECT_NEAR(static_cast<double>(*model->current().xLevel), 128, 2);
  shoot(widget, "arbitrary-map");
}

TEST(MapHistogramTableWidgets, hovering_the_histogram_fills_the_level_column) {
  ensure_qt_test_application();
  WexoHistogramConfiguration c;
  c.channelTitles = {"Gray", "Red", "Green", "Blue"};
  for (int b = 0; b < 4; ++b) {
    std::vector<std::uint32_t> bins(256);
    // Each band is a bell curve with its peak of 1000 at level 60 × (b + 1), that is 60, 120, 180
    // and 240. In band 0, level 90 is 30 away from the peak, so it gets 1000 × exp(-900 / 900),
    // cut to 367.
    for (int v = 0; v < 256; ++v)
      bins[static_cast<std::size_t>(v)] = static_cast<std::uint32_t>(1000 * std::exp(-((v - 60.0 * (b + 1)) * (v - 60.0 * (b + 1))) / 900.0));
    c.histograms.bands.push_back(bins);
  }
  c.showsBandControls = true;
  int closes = 0;
  auto model = std::make_shared<WexoHistogramDialog>(c, [&] { ++closes; });
  WexoHistogramDialogWidget widget(model);
  widget.show();
  ASSERT_EQ(widget.bandRows().size(), 4u);
  ASSERT_EQ(widget.valueLabels().size(), 7u);
  EXPECT_TRUE(widget.valueLabels()[4]->text().isEmpty());
  // The graph spreads 256 levels over 356 pixels. The extra half level aims at the middle of
  // column 60, x = 84.1, so that rounding cannot land on a neighbour.
  const QPointF over(60.5 / 256 * 356, 70);
  QMouseEvent hover(QEvent::MouseMove, over, widget.graph()->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget.graph(), &hover);
  EXPECT_EQ(model->hoveredLevel(), 60);
  EXPECT_EQ(widget.valueLabels()[4]->text().toStdString(), "60");
  // Level 60 is the peak of the first band, so the count is exactly 1000.
  EXPECT_EQ(widget.valueLabels()[5]->text().toStdString(), "1000");
  EXPECT_FALSE(widget.valueLabels()[6]->text().isEmpty());
  shoot(widget, "histogram");
  widget.bandRows()[2]->click();
  EXPECT_EQ(model->selectedBand(), 2);
  EXPECT_TRUE(widget.valueLabels()[4]->text().isEmpty()) << "a new channel clears the level";
}

TEST(MapHistogramTableWidgets, a_drag_across_the_grid_opens_the_range_prompt) {
  ensure_qt_test_application();
  WexoColorTableDialog::Inputs in;
  in.initial = skiabridge::ModesAndProfiles::presetTable("Spectrum");
  in.initialPreset = "Spectrum";
  in.presetNames = skiabridge::ModesAndProfiles::presetTableNames();
  auto model = std::make_shared<WexoColorTableDialog>(std::move(in));
  WexoColorTableDialogWidget widget(model);
  widget.show();
  EXPECT_FALSE(widget.rangePrompt()->isVisibleTo(&widget));
  EXPECT_EQ(widget.presetPopup()->currentText().toStdString(), "Spectrum");
  // Centre of a cell in a grid of 16 columns with 22-pixel cells. Cell 20 is column 4, row 1, at
  // (99, 33); cell 90 is column 10, row 5, at (231, 121).
  const auto cell = [](int i) { return QPoint(i % 16 * 22 + 11, i / 16 * 22 + 11); };
  QTest::mousePress(widget.grid(), Qt::LeftButton, Qt::NoModifier, cell(20));
  QTest::mouseMove(widget.grid(), cell(40));
  // The drag passes cell 40 first, so the expected range 20 to 90 shows that the end follows the
  // pointer while the start stays at the pressed cell.
  QTest::mouseMove(widget.grid(), cell(90));
  QTest::mouseRelease(widget.grid(), Qt::LeftButton, Qt::NoModifier, cell(90));
  ASSERT_EQ(model->rangePrompt(), (WexoColorTableRange{20, 90}));
  EXPECT_TRUE(widget.rangePrompt()->isVisibleTo(&widget));
  shoot(widget, "color-table");
  model->setRangeFrom(0x000000);
  model->setRangeTo(0xFFFFFF);
  model->applyRange();
  // The range was applied on the model directly, so the widget is refreshed by hand before its
  // prompt and popup are checked.
  widget.refresh();
  EXPECT_FALSE(widget.rangePrompt()->isVisibleTo(&widget));
  // The edited table is no longer the Spectrum preset, so the popup must stop naming it.
  EXPECT_EQ(widget.presetPopup()->currentText().toStdString(), "Custom");
}


TEST(MapHistogramTableWidgets, the_entry_editor_and_range_wells_use_the_application_picker) {
  ensure_qt_test_application();
  WexoColorTableDialog::Inputs in;
  in.initial = skiabridge::ModesAndProfiles::presetTable("Spectrum");
  in.initialPreset = "Spectrum";
  in.presetNames = skiabridge::ModesAndProfiles::presetTableNames();
  auto model = std::make_shared<WexoColorTableDialog>(std::move(in));
  WexoColorTableDialogWidget widget(model);
  widget.show();
  // Read once, before both cases. Cancel has to run first: after OK the entry keeps the new
  // colour, and a restored entry would no longer equal this value.
  const std::uint32_t before = model->table().color(5);
  const QPoint cell(5 * 22 + 11, 11);
  struct Case {
    const char* what;
    bool ok;
  } cases[] = {{"Cancel restores the entry", false}, {"OK keeps the pick", true}};
  for (const Case& c : cases) {
    QTest::mouseClick(widget.grid(), Qt::LeftButton, Qt::NoModifier, cell);
    // Gives the picker up to 200 ms to appear, in steps of 10 ms, and goes on as soon as it is
    // there.
    for (int i = 0; i < 20 && !widget.entryPicker(); ++i) QTest::qWait(10);
    // A QPointer turns null when its window is deleted, so the later check proves that the picker
    // is gone and not just hidden.
    QPointer<WexoColorPickerWindow> window = widget.entryPicker();
    ASSERT_TRUE(window) << c.what;
    EXPECT_EQ(window->windowTitle().toStdString(), model->entryEditorTitle());
    WexoColorPickerVM& picker = window->picker().model();
    ASSERT_TRUE(picker.commitHex("123456"));
    // The pick reaches the table before OK or Cancel, so Cancel has to put the old colour back,
    // not merely drop the new one.
    EXPECT_EQ(model->table().color(5), 0x123456u) << "live: " << c.what;
    // The picker belongs to the window, which may be deleted from here on, so it is not used after
    // this line.
    c.ok ? picker.ok() : picker.cancel();
    for (int i = 0; i < 20 && window; ++i) QTest::qWait(10);
    EXPECT_FALSE(window) << "the picker closes: " << c.what;
    EXPECT_EQ(model->table().color(5), c.ok ? 0x123456u : before) << c.what;
    EXPECT_FALSE(model->singleOpen());
  }

  // The range prompt's wells open the picker in their popover.
  QTest::mousePress(widget.grid(), Qt::LeftButton, Qt::NoModifier, QPoint(11, 11));
  // A drag from cell 0 to cell 3 opens the range prompt; without it the wells would not be on
  // screen.
  QTest::mouseMove(widget.grid(), QPoint(3 * 22 + 11, 11));
  QTest::mouseRelease(widget.grid(), Qt::LeftButton, Qt::NoModifier, QPoint(3 * 22 + 11, 11));
  ASSERT_TRUE(widget.rangePrompt()->isVisibleTo(&widget));
  widget.firstWell()->openPicker();
  ASSERT_NE(widget.firstWell()->picker(), nullptr);
  ASSERT_TRUE(widget.firstWell()->picker()->model().commitHex("654321"));
  widget.firstWell()->picker()->model().ok();
  QTest::qWait(20);
  EXPECT_EQ(model->rangeFrom(), 0x654321u);
}

}  // namespace
}  // namespace brenlow

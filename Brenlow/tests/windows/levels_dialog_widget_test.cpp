// The Levels dialog on screen: the strip renderer's picture (box, bars,
// ramp, handles), the strip's pointer geometry and drags, and the dialog
// widget's fields and strips reaching its model. With KORVI_ADJUST_SHOTS
// set to a folder the dialog is written there as PNG.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Brenlow/dialogs/adjust/WexoAdjustDialogWidgets.h"
#include "Brenlow/dialogs/kit/WexoClassicColumnButton.h"
#include "Brenlow/dialogs/kit/WexoClassicNumberFieldWidget.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoLevelsSkiaRenderer.h"
#include "Brenlow/views/WexoLevelsSkiaStrip.h"

namespace brenlow {
namespace {

// Unpremultiplied enough for opaque pixels: red, green, blue, alpha.
std::array<int, 4> rgba(const PanelSurface& s, int x, int y) {
  const std::uint32_t p = s.pixel(x, y);
  return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255), int(p >> 24)};
}

TEST(LevelsRenderer, histogram_box_ramp_and_handles) {
  std::vector<std::uint32_t> bins(300, 0);
  bins[128] = 10;
  bins[255] = 5;
  bins[299] = 1000;  // past 256: not counted in the scale
  auto s = WexoLevelsSkiaRenderer::stripWithHistogram(bins, false, 266, 40, 20, {0, 128, 255, 300}, {0, 0.5, 1},
                                                      {1, 1, 1}, 10, 8, 1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->pixel_width(), 266);
  EXPECT_EQ(s->pixel_height(), 40);
  EXPECT_EQ(rgba(*s, 100, 10), (std::array<int, 4>{56, 56, 56, 255})) << "the dark box";
  // Bin 128 at full height at x = 5 + 128 / 255 * 256: white at alpha 138
  // over the box; bin 255 at half height.
  EXPECT_GT(rgba(*s, 133, 3)[0], 140);
  EXPECT_EQ(rgba(*s, 100, 3)[0], 56);
  EXPECT_EQ(rgba(*s, 5, 10)[0], 84) << "the border: white at alpha 36";
  EXPECT_EQ(rgba(*s, 2, 10)[3], 0) << "the inset stays clear";
  EXPECT_EQ(rgba(*s, 100, 22), (std::array<int, 4>{84, 84, 84, 255})) << "the handle lane";
  // The gray handle (white 0.5) sits at x = 5 + 128 / 255 * 256.
  const auto gray = rgba(*s, 133, 29);
  EXPECT_NEAR(gray[0], 128, 12);
  EXPECT_EQ(rgba(*s, 5, 29)[0], 0) << "the black handle";
  EXPECT_GT(rgba(*s, 261, 29)[0], 200) << "the white handle at the right end";

  // The ramp: black first column, white last, no histogram.
  auto g = WexoLevelsSkiaRenderer::stripWithHistogram(bins, true, 266, 30, 15, {}, {}, {}, 10, 8, 1);
  ASSERT_TRUE(g);
  EXPECT_NEAR(rgba(*g, 6, 8)[0], 0, 1);
  EXPECT_EQ(rgba(*g, 260, 8)[0], 255);
  EXPECT_NEAR(rgba(*g, 133, 8)[0], 128, 2);
  // A single value draws no bars; a narrow strip keeps a 1-point track.
  auto one = WexoLevelsSkiaRenderer::stripWithHistogram({500}, false, 6, 30, 15, {}, {}, {}, 11.25, 8, 2);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->pixel_width(), 12);
  EXPECT_EQ(rgba(*one, 0, 10)[3], 0) << "inset by half the width";
  EXPECT_EQ(rgba(*one, 6, 10)[3], 255);
}

TEST(LevelsStrip, pointer_geometry_and_drags) {
  ensure_qt_test_application();
  WexoLevelsSkiaStrip strip(false, 126.25, 11.25, 8.75);
  std::vector<std::pair<LevelsControlField, std::int32_t>> updates;
  int ended = 0;
  strip.update = [&](LevelsControlField f, std::int32_t v) { updates.push_back({f, v}); };
  strip.onEnded = [&] { ++ended; };
  // No handles: drags do nothing.
  strip.dragChanged(100, 330);
  strip.dragEnded();
  EXPECT_TRUE(updates.empty());
  EXPECT_EQ(ended, 0);

  EXPECT_EQ(strip.levelValue(5.625, 330), 0);
  EXPECT_EQ(strip.levelValue(324.375, 330), 255);
  EXPECT_EQ(strip.levelValue(-40, 330), 0);
  EXPECT_EQ(strip.levelValue(400, 330), 255);
  EXPECT_EQ(strip.levelValue(165, 330), 128);
  EXPECT_EQ(strip.levelValue(3, 0), 0);

  strip.setHandles({{LevelsControlField::black, 0}, {LevelsControlField::gray, 128}, {LevelsControlField::white, 255}});
  EXPECT_EQ(strip.nearestHandle(0, 330)->field, LevelsControlField::black);
  // Halfway between black and gray: the earlier handle wins.
  const double half = 5.625 + 318.75 * 64 / 255.0;
  EXPECT_EQ(strip.nearestHandle(half, 330)->field, LevelsControlField::black);
  // A press takes the nearest handle, which then follows past the others.
  strip.dragChanged(300, 330);
  strip.dragChanged(20, 330);
  strip.dragEnded();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].first, LevelsControlField::white);
  EXPECT_EQ(updates[1].first, LevelsControlField::white);
  EXPECT_EQ(updates[1].second, strip.levelValue(20, 330));
  EXPECT_EQ(ended, 1);

  WexoLevelsSkiaStrip output(true, 15, 11.25, 8.75);
  output.setHandles({{LevelsControlField::low, 128}, {LevelsControlField::high, 128}});
  EXPECT_EQ(output.nearestHandle(200, 330)->field, LevelsControlField::low) << "meeting handles: low first";
  EXPECT_EQ(output.accessibleName().toStdString(), "Output levels gradient");
  EXPECT_EQ(strip.accessibleName().toStdString(), "Levels histogram");
}

TEST(LevelsDialogWidget, fields_and_strips_reach_the_model) {
  ensure_qt_test_application();
  WexoLevelsConfiguration config = *WexoAdjustCommands::levelsConfiguration(4, 4);
  WexoAdjHistogramSet histograms;
  histograms.bands.assign(5, std::vector<std::uint32_t>(256, 0));
  for (int v = 0; v < 256; ++v)
    histograms.bands[0][static_cast<std::size_t>(v)] =
        static_cast<std::uint32_t>(std::max(0, 400 - (v - 110) * (v - 110) / 40) + (v * 37) % 60);
  std::vector<WexoLevelsValues> previews;
  auto model = std::make_shared<WexoLevelsDialog>(
      config, histograms,
      WexoLevelsDialog::Closures{[&](const WexoLevelsValues& v) { previews.push_back(v); }, nullptr, nullptr, nullptr});
  WexoLevelsDialogWidget widget(model);
  widget.show();
  EXPECT_EQ(widget.channelPopup()->count(), 5);
  EXPECT_TRUE(widget.channelPopup()->isEnabled());
  EXPECT_EQ(widget.field(1)->text().toStdString(), "1.00");
  widget.field(0)->setFocus();
  widget.field(0)->setText("30");
  emit widget.field(0)->editingFinished();
  EXPECT_EQ(model->bands()[0].blackLevel, 30);
  ASSERT_FALSE(previews.empty());
  EXPECT_EQ(previews.back().inputLow, 30);
  // Dragging the white handle reloads the White field.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(280, 20), QPointF(280, 20), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget.inputStrip(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(280, 20), QPointF(280, 20), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(widget.inputStrip(), &release);
  EXPECT_EQ(model->bands()[0].whiteLevel, widget.inputStrip()->levelValue(280, 330));
  EXPECT_EQ(widget.field(2)->text().toStdString(), std::to_string(model->bands()[0].whiteLevel));
  EXPECT_EQ(widget.inputStrip()->handles()[2].value, model->bands()[0].whiteLevel);
  widget.field(1)->setText("1.6");
  emit widget.field(1)->editingFinished();
  model->setOptionHeld(true);
  widget.refresh();
  EXPECT_EQ(widget.cancelButton()->text().toStdString(), "Reset");
  model->setOptionHeld(false);
  widget.refresh();
  if (const char* folder = std::getenv("KORVI_ADJUST_SHOTS"))
    widget.grab().save(QString::fromStdString(std::string(folder) + "/levels.png"));
}

std::shared_ptr<WexoLevelsDialog> levels_dialog(WexoLevelsDialog::Closures closures) {
  WexoLevelsConfiguration config = *WexoAdjustCommands::levelsConfiguration(4, 4);
  WexoAdjHistogramSet histograms;
  histograms.bands.assign(5, std::vector<std::uint32_t>(256, 1));
  return std::make_shared<WexoLevelsDialog>(config, histograms, std::move(closures));
}

// Shows the widget as the active window and types 45 as its black point,
// leaving the field still being edited.
void type_black_point(WexoLevelsDialogWidget& widget) {
  widget.show();
  widget.activateWindow();
  QCoreApplication::processEvents();
  ASSERT_TRUE(widget.isActiveWindow());
  widget.field(0)->setFocus();
  widget.field(0)->setText("45");
  emit widget.field(0)->textEdited("45");
}

// OK does not take the focus: text typed in a field and not yet ended is
// what OK applies, and the field's own end as the window closes applies
// nothing more.
TEST(LevelsDialogWidget, ok_applies_the_text_still_being_typed) {
  ensure_qt_test_application();
  std::vector<WexoLevelsValues> applied;
  auto model = levels_dialog({nullptr, nullptr, [&](const WexoLevelsValues& v) { applied.push_back(v); }, nullptr});
  WexoLevelsDialogWidget widget(model);
  type_black_point(widget);
  widget.okButton()->click();
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].inputLow, 45);
  widget.field(0)->clearFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(applied.size(), 1u);
  EXPECT_EQ(model->bands()[0].blackLevel, 45);
}

// A dialog closed with a field still being typed in: the field ends its
// editing while the dialog widget is whole (the sanitizer catches a call
// into a half-destroyed one), and the typed number reaches the dialog.
TEST(LevelsDialogWidget, a_field_being_typed_in_ends_before_its_dialog_is_destroyed) {
  ensure_qt_test_application();
  auto model = levels_dialog({});
  {
    WexoLevelsDialogWidget widget(model);
    type_black_point(widget);
  }
  EXPECT_EQ(model->bands()[0].blackLevel, 45);
}

}  // namespace
}  // namespace brenlow

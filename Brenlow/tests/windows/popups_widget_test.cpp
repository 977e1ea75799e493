// The blend-mode and channel pop-ups on screen.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <vector>

#include "Brenlow/controls/WexoBlendModePopupWidget.h"
#include "Brenlow/controls/WexoChannelPopupWidget.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {

namespace {

// Tests two pop-ups that read and write their selection through a getter and setter pair given in
// the config, so the test's local variables act as the model. Hovering in the open blend-mode list
// reports keys without writing, and activating an entry writes. The channel pop-up also answers to
// Alt with a digit while another field has the focus. refresh() reads the selection again after a
// change from outside.
TEST(BlendModePopupWidget, it_lists_titles_reports_the_hovered_key_and_writes_the_pick) {
  ensure_qt_test_application();
  std::string key = "dissolve";
  std::vector<std::optional<std::string>> hovered;
  WexoBlendModePopup::Config config;
  config.selection = {[&] { return key; }, [&](std::string k) { key = k; }};
  config.width = 140;
  config.onHighlight = [&](const std::optional<std::string>& k) { hovered.push_back(k); };
  QWidget window;
  auto* popup = new WexoBlendModePopupWidget(config, &window);
  window.show();
  // Dissolve is listed while it is the current mode; after another pick, refresh() brings the list
  // down to 16.
  ASSERT_EQ(popup->count(), 17);
  EXPECT_EQ(popup->itemText(0), "Normal");
  EXPECT_EQ(popup->itemText(16), "Dissolve");
  EXPECT_EQ(popup->currentIndex(), 16);
  EXPECT_EQ(popup->width(), 140);
  EXPECT_EQ(popup->toolTip(), QString::fromUtf8("Blend Mode \u2014 how this layer composites with the layers below it."));

  popup->showPopup();
  run_events_for(std::chrono::milliseconds(20));
  popup->view()->setCurrentIndex(popup->model()->index(1, 0));
  popup->view()->setCurrentIndex(popup->model()->index(2, 0));
  popup->hidePopup();
  // Counted from the end, because opening the list may report a highlight of its own before the
  // two set here.
  ASSERT_GE(hovered.size(), 3u);
  EXPECT_EQ(hovered[hovered.size() - 3], "multiply");
  EXPECT_EQ(hovered[hovered.size() - 2], "screen");
  // Closing the list reports no key, which ends the preview, and the selection is still untouched.
  EXPECT_EQ(hovered.back(), std::nullopt);
  EXPECT_EQ(key, "dissolve");

  popup->setCurrentIndex(3);
  // Setting the index from code does not emit activated, which Qt keeps for the user's choice, so
  // it is emitted by hand.
  emit popup->activated(3);
  EXPECT_EQ(key, "overlay");
  popup->refresh();
  EXPECT_EQ(popup->count(), 16);
  EXPECT_EQ(popup->currentIndex(), 3);
}

TEST(ChannelPopupWidget, alt_digits_pick_entries_from_anywhere_in_the_window) {
  ensure_qt_test_application();
  int picked = 0;
  WexoChannelPopup::Config config;
  config.titles = {"RGB", "Red", "Green", "Blue", "Alpha 1", "Alpha 2", "Alpha 3"};
  config.selectionIndex = {[&] { return picked; }, [&](int i) { picked = i; }};
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* popup = new WexoChannelPopupWidget(config, &window);
  auto* field = new QLineEdit(&window);
  column->addWidget(popup);
  column->addWidget(field);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus(Qt::OtherFocusReason);
  // The digit minus 2 is the index: Alt+2 picks the first entry and Alt+8 index 6, the last of
  // seven.
  QTest::keyClick(field, Qt::Key_8, Qt::AltModifier);
  EXPECT_EQ(picked, 6);
  EXPECT_EQ(popup->currentIndex(), 6);
  EXPECT_TRUE(field->text().isEmpty());
  // Alt+9 would be index 7, past the end, so the selection stays.
  QTest::keyClick(field, Qt::Key_9, Qt::AltModifier);
  EXPECT_EQ(picked, 6);
  // Alt+3 alone would pick index 1; with Shift added it must not count.
  QTest::keyClick(field, Qt::Key_3, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(picked, 6);
  popup->setEnabled(false);
  QTest::keyClick(field, Qt::Key_2, Qt::AltModifier);
  EXPECT_EQ(picked, 6);
  // An index outside the list keeps the shown entry.
  picked = 12;
  popup->refresh();
  EXPECT_EQ(popup->currentIndex(), 6);
}

TEST(ChannelMenuImage, one_cached_swatch_per_title_with_its_stripes) {
  ensure_qt_test_application();
  const QIcon* rgb = channelMenuImage("RGB");
  ASSERT_NE(rgb, nullptr);
  // The same pointer comes back for other case and outer blanks, so titles are normalised before
  // the cache is searched.
  EXPECT_EQ(channelMenuImage("  rgb\t"), rgb);
  EXPECT_EQ(channelMenuImage("Rgb"), rgb);
  EXPECT_EQ(channelMenuImage("Alpha 1"), nullptr);
  EXPECT_EQ(channelMenuImage("Gray 2"), nullptr);
  QImage swatch = rgb->pixmap(QSize(14, 14)).toImage();
  ASSERT_FALSE(swatch.isNull());
  // The pixmap can be larger than 14 pixels on a dense screen, so the probe points are scaled to
  // its real width.
  const double scale = swatch.width() / 14.0;
  const QColor left = swatch.pixelColor(int(3 * scale), int(7 * scale));
  const QColor right = swatch.pixelColor(int(11 * scale), int(7 * scale));
  EXPECT_GT(left.red(), 200);
  EXPECT_LT(left.green(), 60);
  EXPECT_GT(right.blue(), 200);
}

}  // namespace

}  // namespace brenlow

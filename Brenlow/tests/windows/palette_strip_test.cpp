// The palettes' one-line strips: full width, 32 points high, 8 points in
// from both edges, controls at the regular size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "Brenlow/controls/control_size.h"
#include "Brenlow/palettes/palette_strip.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

// Shows a bare palette with a strip footer and measures what the layout made of it. The loop asks
// paletteStrip for a row on the same footer twice, first adding a label, a stretch and a
// small-sized button, then a button at least 60 high that must not stretch the strip. Geometry is
// read after the window is exposed and pending events have run, so the layout is done by then.
TEST(PaletteStrip, a_footer_spans_the_palette_8_points_in_and_is_32_high_whatever_its_content) {
  ensure_qt_test_application();
  QWidget palette;
  auto* column = new QVBoxLayout(&palette);
  column->setContentsMargins(0, 0, 0, 0);
  auto* footer = new QWidget(&palette);
  auto* tall = new QPushButton(QStringLiteral("Tall"));
  tall->setMinimumHeight(60);
  for (QWidget* content : {static_cast<QWidget*>(nullptr), static_cast<QWidget*>(tall)}) {
    QHBoxLayout* row = paletteStrip(footer);
    ASSERT_NE(row, nullptr);
    if (!content) {
      row->addWidget(new QLabel(QStringLiteral("3 items"), footer));
      row->addStretch(1);
      auto* button = new QPushButton(QStringLiteral("New"), footer);
      apply_control_size(button, WexoControlSize::small);
      row->addWidget(button);
    } else {
      row->addWidget(content);
    }
  }
  column->addWidget(footer);
  column->addStretch(1);
  palette.resize(300, 200);
  palette.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
  QApplication::processEvents();
  EXPECT_EQ(footer->geometry(), QRect(0, 0, 300, 32));
  auto* label = footer->findChild<QLabel*>();
  // The tall button joined the row in the second round, after New, so the first button found is
  // the one given the small size.
  auto* button = footer->findChildren<QPushButton*>().value(0);
  ASSERT_TRUE(label && button);
  EXPECT_EQ(label->geometry().left(), 8);
  // QRect::right() is left plus width minus 1, so a strip 300 wide with 8 free at the edge ends at
  // 291.
  EXPECT_EQ(footer->layout()->contentsRect().right(), 300 - 8 - 1);
  EXPECT_EQ(tall->geometry().right(), 300 - 8 - 1);
  // The small button placed in the strip is drawn at the regular size.
  EXPECT_EQ(button->font().pixelSize(), QApplication::font(button).pixelSize());
  EXPECT_EQ(QFontInfo(button->font()).pixelSize(), QFontInfo(QApplication::font(button)).pixelSize());
}

}  // namespace
}  // namespace brenlow

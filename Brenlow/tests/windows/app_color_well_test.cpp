// The application's colour well: a swatch of the bound colour that opens the
// colour picker in a popup under it; live picks and OK reach the binding,
// Cancel restores the colour of the opening, a click elsewhere keeps the
// last pick, and the swatch shows opaque sRGB.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

#include <cmath>
#include <string>
#include <vector>

#include "Brenlow/controls/WexoAppColorWell.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

// Clicks the colour well, works the picker in its popup through the picker's model, and checks
// both the swatch and what the binding was told. Bound starts the well at a known orange and logs
// each reported colour as hex. A closed popup is deleted later by Qt, so the tests call
// drop_closed() before they expect popover() to be null.
struct QtApp {
  QtApp() { ensure_qt_test_application(); }
};

// QtApp is a base because bases are built before members: the application must exist before the
// well.
struct Bound : QtApp {
  Bound() : well("Shadow Color", "wexo.test.colorwell") {
    // Set before the first colour, so an empty log also proves that setColor() does not report.
    well.onColorChanged = [this](const WexoColorValue& c) { reported.push_back(hexRGB(c.r, c.g, c.b)); };
    // Half of 255 is 127.5, which rounds to 128, or hex 80: the swatch reads #FF8000.
    well.setColor({1, 0.5, 0});
    well.show();
  }
  // Processing events does not reliably deliver deferred deletes outside a running event loop, so
  // they are sent by type.
  static void drop_closed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  WexoAppColorWell well;
  std::vector<std::string> reported;
};

}  // namespace

TEST(AppColorWell, the_popup_opens_on_the_swatch_colour_and_reports_live_and_final_picks) {
  Bound b;
  b.well.click();
  ASSERT_NE(b.well.picker(), nullptr);
  QWidget* popup = b.well.popover();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->windowFlags().testFlag(Qt::Popup));
  EXPECT_TRUE(popup->isVisible());
  EXPECT_GE(popup->y(), b.well.mapToGlobal(QPoint(0, b.well.height())).y() - 1) << "under the swatch";
  EXPECT_EQ(b.well.picker()->model().currentHex(), "#FF8000");
  EXPECT_FALSE(b.well.picker()->model().cmykOverride());
  bool titled = false;
  for (QLabel* label : popup->findChildren<QLabel*>()) titled = titled || label->text() == "Shadow Color";
  EXPECT_TRUE(titled) << "the picker shows the well's title";

  b.well.picker()->model().commitHex("336699");
  EXPECT_EQ(b.well.hexText(), "#336699");
  b.well.picker()->model().commitHex("00FF00");
  b.well.picker()->model().ok();
  b.drop_closed();
  EXPECT_EQ(b.well.popover(), nullptr);
  EXPECT_EQ(b.well.hexText(), "#00FF00");
  // Two live picks and then OK, which reports the final colour again although it has not changed.
  EXPECT_EQ(b.reported, (std::vector<std::string>{"#336699", "#00FF00", "#00FF00"}));
}

TEST(AppColorWell, cancel_restores_the_opening_colour_and_a_click_elsewhere_keeps_the_pick) {
  Bound b;
  b.well.click();
  b.well.picker()->model().commitHex("336699");
  b.well.picker()->model().cancel();
  b.drop_closed();
  EXPECT_EQ(b.well.popover(), nullptr);
  EXPECT_EQ(b.well.hexText(), "#FF8000");
  EXPECT_EQ(b.reported.back(), "#FF8000") << "the binding hears the restore";

  // The picker opens a second time on the restored orange, so keeping #112233 cannot be mistaken
  // for a restore.
  b.well.click();
  b.well.picker()->model().commitHex("112233");
  b.well.popover()->close();  // what a click outside a popup does
  b.drop_closed();
  EXPECT_EQ(b.well.popover(), nullptr);
  EXPECT_EQ(b.well.hexText(), "#112233");
}

TEST(AppColorWell, the_swatch_shows_the_bound_colour_clamped_to_opaque_srgb) {
  Bound b;
  // 1.5 is cut to 1 and -0.25 raised to 0. NaN compares false with everything, so it needs care in
  // a clamp; here it must come out as 0.
  b.well.setColor({1.5, -0.25, std::nan("")});
  EXPECT_EQ(b.well.hexText(), "#FF0000");
  EXPECT_EQ(b.well.accessibleDescription().toStdString(), "#FF0000");
  EXPECT_EQ(b.well.toolTip().toStdString(), "Choose a color with the app's color picker");
  EXPECT_EQ(b.well.size(), QSize(44, 18));
  const QImage shot = b.well.grab().toImage();
  // The centre is taken from the picture's own size, which may exceed 44 by 18 on a scaled screen.
  // name() gives lower-case hex, unlike hexText().
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2).name().toStdString(), "#ff0000");
  EXPECT_TRUE(b.reported.empty()) << "a colour from the binding is not reported back";
  b.well.click();
  EXPECT_EQ(b.well.picker()->model().currentHex(), "#FF0000") << "the clamped colour seeds the picker";
}

}  // namespace brenlow

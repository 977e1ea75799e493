// The swatch list: chips, badges and header bands in drawn pixels, clicks
// and double clicks, menus, keys, and drags whose target survives new items.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <string>
#include <vector>

#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoSwatchesListHost.h"
#include "Brenlow/views/WexoSwatchesListView.h"

namespace brenlow {
namespace {

// The id also forms the label, so "a" reads "Swatch a". Kind, badge and gradient keep their
// defaults until a test sets them.
WexoSwatchRowItem swatch(const std::string& id, std::uint32_t argb) {
  WexoSwatchRowItem item;
  item.swatchId = id;
  item.label = "Swatch " + id;
  item.argb = argb;
  return item;
}

WexoSwatchRowItem header(const std::string& group) {
  WexoSwatchRowItem item;
  item.isHeader = true;
  item.groupName = group;
  // A fixed count, whatever number of rows a test puts under the header.
  item.groupCount = 2;
  return item;
}

// The delegate writes each callback into one ordered log. Tests compare the whole log, so an
// extra, missing or misplaced callback fails as well as a wrong one.
class SwatchesList : public ::testing::Test {
 protected:
  SwatchesList() {
    // The pixel positions below rely on this width, for example the badge's left edge at 200 - 8 -
    // 11 = 181.
    view.resize(200, 300);
    WexoSwatchesListDelegate d;
    d.didClickSwatch = [this](const std::string& id) { calls.push_back("click " + id); };
    d.didDoubleClickSwatch = [this](const std::string& id) { calls.push_back("double " + id); };
    d.didToggleGroup = [this](const std::string& g) { calls.push_back("toggle " + g); };
    d.didDoubleClickGroup = [this](const std::string& g) { calls.push_back("double group " + g); };
    d.didRightPressSwatch = [this](const std::string& id) { calls.push_back("right " + id); };
    d.menuForSwatch = [this](const std::string& id) -> QMenu* {
      calls.push_back("menu " + id);
      // The request is logged, but with no menu returned there is nothing to pop up and hold the
      // test.
      return nullptr;
    };
    d.moveSwatchBefore = [this](const std::string& id, const std::string& before) {
      calls.push_back("move " + id + " before " + before);
    };
    d.moveSwatchIntoGroup = [this](const std::string& id, const std::string& g) {
      calls.push_back("move " + id + " into " + g);
    };
    d.deleteSelection = [this] { calls.push_back("delete"); };
    d.selectAll = [this] { calls.push_back("all"); };
    d.cancelSelection = [this] { calls.push_back("cancel"); };
    view.setDelegate(d);
  }
  QImage picture() { return view.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
  // The left button is named as the cause of each event, while buttons gives what is held
  // afterwards: left for a press or drag, none for a release.
  void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, view.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &e);
  }
  void click(QPointF at) {
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
  }
  void key(int code, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, code, mods);
    QApplication::sendEvent(&view, &e);
  }

  // Members are built in declaration order and a QWidget needs the application to exist, so this
  // must stay above view.
  bool app_ = (ensure_qt_test_application(), true);
  WexoSwatchesListView view;
  std::vector<std::string> calls;
};

TEST_F(SwatchesList, chips_badges_and_marks_in_pixels) {
  WexoSwatchRowItem none = swatch("n", 0);
  none.isNone = true;
  none.badge = 3;
  WexoSwatchRowItem rgb = swatch("r", 0xFF2040C0);
  rgb.badge = 2;
  rgb.usage = 7;
  WexoSwatchRowItem cmyk = swatch("c", 0xFF00A000);
  cmyk.badge = 1;
  cmyk.isTint = true;
  WexoSwatchRowItem ramp = swatch("g", 0);
  // The optional needs a value before its stops can be set.
  ramp.gradient = WexoSwatchGradientSpec{};
  ramp.gradient->stops = {{0xFFFF0000, 0}, {0xFF0000FF, 1}};
  view.setItems({header("Brand"), none, rgb, cmyk, ramp});
  const QImage list = picture();
  // grab() returns device pixels, so on a scaled screen the image is wider than 200. Points are
  // multiplied by this factor before they are read.
  const double scale = list.width() / 200.0;
  auto at = [&](const QImage& image, double x, double y) { return image.pixel(int(x * scale), int(y * scale)) | 0xFF000000u; };
  // Rows start under the 20-point band; chips at (8, row + 4), 16 square.
  EXPECT_EQ(at(list, 10, 26), 0xFFFFFFFFu) << "the None chip is white";
  EXPECT_GT(qRed(at(list, 16, 32)), 200) << "crossed by a red line";
  EXPECT_LT(qGreen(at(list, 16, 32)), 200);
  // Rows are 24 points high, so they start at 20, 44, 68 and 92. Adding 12 reaches the middle of
  // the chip, here at 56.
  EXPECT_EQ(at(list, 16, 44 + 12), 0xFF2040C0u);
  EXPECT_EQ(at(list, 10, 78), 0xFF00A000u);
  // This chip spans 8 to 24 across and 72 to 88 down, so the point lies just inside its bottom
  // right corner.
  EXPECT_EQ(at(list, 22.5, 86.5), 0xFFFFFFFFu) << "a tint shows its white corner";
  EXPECT_GT(qRed(at(list, 9.5, 104)), qBlue(at(list, 9.5, 104))) << "the ramp starts red";
  EXPECT_GT(qBlue(at(list, 22.5, 104)), qRed(at(list, 22.5, 104))) << "and ends blue";
  // Badges at the right: stripes red, green, blue; the CMYK badge's top is cyan.
  const double badgeLeft = 200 - 8 - 11;
  // The three samples fall at 182.5, 186.5 and 190.5, one in each stripe, at the middle height of
  // the row.
  EXPECT_EQ(at(list, badgeLeft + 1.5, 44 + 12), 0xFFFF0000u);
  EXPECT_EQ(at(list, badgeLeft + 5.5, 44 + 12), 0xFF00A651u);
  EXPECT_EQ(at(list, badgeLeft + 9.5, 44 + 12), 0xFF0000FFu);
  // Row 68 has its middle at 80, so 76 reads the upper part of the badge.
  EXPECT_EQ(at(list, badgeLeft + 5.5, 68 + 8), 0xFF00AEEFu);

  view.setMode(1);
  // Cell 0 is the header and cell 1 the None swatch, so cell 2 is the blue one. The expected left
  // edge comes to about 28.89.
  EXPECT_EQ(view.layout().cells[2].chip.x, 8 + (184.0 - 32) / 9 + 4);
  const QImage grid = picture();
  EXPECT_EQ(at(grid, view.layout().cells[2].chip.x + 8, view.layout().cells[2].chip.y + 8), 0xFF2040C0u);
  // The sum is 56 points.
  EXPECT_EQ(view.contentHeight(), 8 + 24 + 16 + 4 - 4 + 8);
}

TEST_F(SwatchesList, clicks_menus_and_keys_reach_the_delegate) {
  view.setItems({header("Brand"), swatch("a", 0xFF000000), swatch("b", 0xFFFFFFFF)});
  click({100, 30});
  // A click is reported on release, so this press adds nothing by itself, and the release after
  // the double-click must not add a second "click a".
  mouse(QEvent::MouseButtonPress, {100, 30}, Qt::LeftButton);
  mouse(QEvent::MouseButtonDblClick, {100, 30}, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {100, 30}, Qt::NoButton);
  click({100, 10});
  // Pressed on "a" (20 to 44) and released on "b" (44 to 68), which counts as a click on neither.
  mouse(QEvent::MouseButtonPress, {100, 30}, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {100, 50}, Qt::NoButton);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(100, 50), view.mapToGlobal(QPoint(100, 50)));
  QApplication::sendEvent(&view, &menu);
  key(Qt::Key_Backspace);
  key(Qt::Key_A, Qt::ControlModifier);
  // Without Control the letter does nothing, so "all" appears once in the log.
  key(Qt::Key_A);
  key(Qt::Key_Escape);
  EXPECT_EQ(calls, (std::vector<std::string>{"click a", "double a", "toggle Brand", "right b", "menu b",
                                             "delete", "all", "cancel"}));
}

TEST_F(SwatchesList, a_drag_keeps_its_target_across_new_items) {
  view.setItems({swatch("a", 0xFF000000), swatch("b", 0xFF111111), header("Brand"), swatch("c", 0xFF222222)});
  mouse(QEvent::MouseButtonPress, {100, 10}, Qt::LeftButton);
  // Two points from the press is too short to start a drag; the next move, 24 points away, lands
  // on "b" and starts it.
  mouse(QEvent::MouseMove, {100, 12}, Qt::LeftButton);
  EXPECT_FALSE(view.dragging()) << "under four points it is still a press";
  mouse(QEvent::MouseMove, {100, 34}, Qt::LeftButton);
  ASSERT_TRUE(view.dragging());
  // New items arrive mid-drag with "b" elsewhere: the target follows the id.
  view.setItems({swatch("x", 0xFF000000), swatch("a", 0xFF000000), header("Brand"), swatch("b", 0xFF111111)});
  // Height 34 now belongs to "a" itself, so "before b" in the log can only come from the target
  // kept since the move.
  mouse(QEvent::MouseButtonRelease, {100, 34}, Qt::NoButton);
  EXPECT_FALSE(view.dragging());

  // In the new order "a" spans 24 to 48 and the header 48 to 68, so this drag drops "a" on the
  // band.
  mouse(QEvent::MouseButtonPress, {100, 34}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {100, 58}, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {100, 58}, Qt::NoButton);

  mouse(QEvent::MouseButtonPress, {100, 10}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {100, 60}, Qt::LeftButton);
  key(Qt::Key_Escape);
  EXPECT_FALSE(view.dragging());
  // After Escape the release over the header must log neither a move nor a toggle.
  mouse(QEvent::MouseButtonRelease, {100, 60}, Qt::NoButton);

  view.setReorderEnabled(false);
  mouse(QEvent::MouseButtonPress, {100, 10}, Qt::LeftButton);
  // Thirty points is well past the drag distance, so it is the disabled reordering that prevents
  // the drag.
  mouse(QEvent::MouseMove, {100, 40}, Qt::LeftButton);
  EXPECT_FALSE(view.dragging());
  mouse(QEvent::MouseButtonRelease, {100, 40}, Qt::NoButton);
  EXPECT_EQ(calls, (std::vector<std::string>{"move a before b", "move a into Brand"}));
}

TEST(SwatchesListHost, the_list_fills_the_visible_width_and_at_least_its_height) {
  ensure_qt_test_application();
  WexoSwatchesListHost host;
  host.resize(200, 120);
  // Shown before measuring, so the viewport has its real size when the list is fitted to it.
  host.show();
  std::vector<WexoSwatchRowItem> few(2, swatch("a", 0xFF000000));
  std::vector<std::string> clicks;
  WexoSwatchesListDelegate d;
  d.didClickSwatch = [&](const std::string& id) { clicks.push_back(id); };
  host.updateList(0, true, few, d);
  EXPECT_EQ(host.list().width(), host.viewport()->width());
  // Two rows of 24 points need 48, far less than the 120-point host, so the viewport sets the
  // height.
  EXPECT_EQ(host.list().height(), host.viewport()->height()) << "short content still fills the area";
  host.updateList(2, false, std::vector<WexoSwatchRowItem>(40, swatch("b", 0xFF000000)), d);
  EXPECT_EQ(host.list().mode(), 2);
  // Widget heights are whole numbers, so the content height is rounded up and its last fraction is
  // not cut off.
  EXPECT_EQ(host.list().height(), static_cast<int>(std::ceil(host.list().contentHeight())));
  EXPECT_GT(host.list().height(), host.viewport()->height());
}

}  // namespace
}  // namespace brenlow

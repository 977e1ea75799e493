// The welcome window steps aside for anything else: keys, clicks outside
// it, menus, an arriving document; a show during the fade wins.

#include "Brenlow/doc-manager/WexoSplashWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Tests share one splash window, so SetUp replaces its hooks and TearDown takes it down again. No
// recent paths are offered, which keeps the content independent of the machine.
class SplashWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    // Read through the fixture, so a test can change the answer by flipping documents_open_.
    splash().has_documents = [this] { return documents_open_; };
    splash().open_recent_paths = [] { return std::vector<std::string>(); };
  }
  void TearDown() override {
    // The shared window outlives the test; without this a splash left up would leak into the next
    // one.
    splash().dismissPanel("test over", true);
    run_events_for(20ms);
  }
  static WexoSplashWindow& splash() { return WexoSplashWindow::shared(); }
  // Differs from isPresented() during the fade: a dismissal clears isPresented() at once, while
  // the window stays visible until the fade ends. It is also false when no window has been built
  // yet.
  static bool visible() { return splash().window() && splash().window()->isVisible(); }
  bool documents_open_ = false;
};

TEST_F(SplashWindow, shows_only_without_documents_and_dismisses_for_keys_clicks_and_menus) {
  documents_open_ = true;
  splash().showAtLaunchIfNeeded();
  EXPECT_FALSE(splash().isPresented()) << "a document is open";
  documents_open_ = false;
  {
    // A camera file's develop window is a document on its way.
    QDialog develop;
    develop.setModal(true);
    develop.show();
    // The modal state has to be in force before the splash is asked to show, or the check below
    // would pass or fail by timing.
    ASSERT_TRUE(run_events_until([] { return QApplication::activeModalWidget() != nullptr; }, 2s));
    splash().showAtLaunchIfNeeded();
    EXPECT_FALSE(splash().isPresented()) << "a modal window is up";
  }

  QWidget outside;
  outside.show();
  QMenu menu("Edit");
  menu.addAction("Undo");
  // `reason` is the exact text the splash records for that dismissal, so it tells which path took
  // the window down and not merely that it went.
  struct Case {
    const char* name;
    std::function<void()> act;
    std::string reason;
  };
  const Case cases[] = {
      {"key", [] {
         // Sent straight to the splash window, so the case does not depend on keyboard focus.
         QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
         QApplication::sendEvent(splash().window(), &key);
       },
       "key a mods=0"},
      {"click outside", [&] {
         // Delivered to another widget: the splash has to notice a press that is not addressed to
         // it.
         QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
         QApplication::sendEvent(&outside, &press);
       },
       "mouse down outside the splash"},
      {"menu", [&] { menu.popup(QPoint(10, 10)); }, "menu opened 'Edit'"},
      {"document", [] { WexoSplashWindow::documentArrived("photo.jpg"); }, "document arrived: photo.jpg"},
  };
  // Each round starts with a new launch show, so it also proves that the previous dismissal does
  // not block the next show.
  for (const Case& c : cases) {
    splash().showAtLaunchIfNeeded();
    ASSERT_TRUE(splash().isPresented()) << c.name;
    EXPECT_TRUE(visible());
    c.act();
    // Checked with no event loop turn after act(): the state changes immediately, and the fade is
    // waited for separately below.
    EXPECT_FALSE(splash().isPresented()) << c.name;
    EXPECT_EQ(splash().last_dismiss_reason(), c.reason);
    EXPECT_TRUE(run_events_until([] { return !visible(); }, 2s)) << c.name << ": faded out";
    // popup() does not block and leaves the menu open; it must be gone before the next round shows
    // the splash. For the other cases this does nothing.
    menu.hide();
  }

  splash().showFromMenu();
  QMouseEvent inside(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
  QApplication::sendEvent(splash().window(), &inside);
  EXPECT_TRUE(splash().isPresented()) << "a click inside keeps it";
}

// The welcome window has no menu bar of its own: the menu's chords typed in
// it still run their items, Ctrl+Q among them.
TEST_F(SplashWindow, a_menu_chord_typed_in_it_runs_the_menu_item) {
  std::unique_ptr<WexoMenuBuilder> own;
  // Reuses the application's builder if there is one. Otherwise `own` keeps a temporary one alive
  // until the end of the test.
  if (!WexoMenuBuilder::current()) own = std::make_unique<WexoMenuBuilder>();
  WexoMenuBuilder& menus = *WexoMenuBuilder::current();
  menus.build_main_menu();
  // The window carrying the menus is hidden while the welcome window shows.
  QMainWindow host;
  menus.install_menu_bar(&host);
  int quits = 0;
  // The builder may outlive this test, and the replacement handler refers to the local `quits`, so
  // the old handler is kept and put back at the end.
  const std::function<void()> before = menus.on_quit;
  menus.on_quit = [&quits] { ++quits; };

  splash().showAtLaunchIfNeeded();
  ASSERT_TRUE(splash().isPresented());
  QApplication::setActiveWindow(splash().window());
  // The key must not be typed before the splash is really the active window, since activation can
  // arrive some event loop turns later.
  ASSERT_TRUE(run_events_until([] { return QApplication::activeWindow() == splash().window(); }, 2s));
  QTest::keyClick(splash().window(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(run_events_until([&quits] { return quits == 1; }, 2s)) << "Ctrl+Q in the welcome window quits; "
                                                                      << splash().last_dismiss_reason();
  // Running a menu item by its chord takes the splash down as well.
  EXPECT_FALSE(splash().isPresented());

  // A plain key only dismisses it.
  splash().showFromMenu();
  QApplication::setActiveWindow(splash().window());
  QTest::keyClick(splash().window(), Qt::Key_Q);
  // Nothing is expected to happen, so there is no condition to wait for; the pause gives a wrong
  // quit time to show up before the count is checked.
  run_events_for(50ms);
  EXPECT_EQ(quits, 1);
  menus.on_quit = before;
}

TEST_F(SplashWindow, a_show_during_the_fade_ends_visible) {
  splash().showAtLaunchIfNeeded();
  // Starts a fade that the next line interrupts: the show comes before the event loop has run, so
  // the first fade cannot have finished.
  WexoSplashWindow::dismiss("first");
  splash().showFromMenu();
  run_events_for(400ms);
  EXPECT_TRUE(visible()) << "the stale fade completion does nothing";
  EXPECT_TRUE(splash().isPresented());
  WexoSplashWindow::dismiss("again");
  EXPECT_TRUE(run_events_until([] { return !visible(); }, 2s));
  // The window is already hidden here, so the recorded reason must stay that of the dismissal
  // which really took it down.
  WexoSplashWindow::dismiss("and again");
  EXPECT_EQ(splash().last_dismiss_reason(), "again") << "a dismissal of a hidden window does nothing";
}

TEST_F(SplashWindow, unbuilt_tool_cards_are_disabled_with_their_reason) {
  // The cards ask the application's menu builder which commands are built.
  std::unique_ptr<WexoMenuBuilder> own;
  if (!WexoMenuBuilder::current()) own = std::make_unique<WexoMenuBuilder>();
  splash().showFromMenu();
  int cards = 0, disabled = 0;
  for (QPushButton* button : splash().window()->findChildren<QPushButton*>()) {
    // The window has other buttons too; the object name prefix picks out the tool cards.
    if (!button->objectName().startsWith("wexo.splash.tool.")) continue;
    ++cards;
    if (!button->isEnabled()) {
      ++disabled;
      // A disabled card must explain itself in its tool tip; enabled cards are not checked for
      // one.
      EXPECT_TRUE(button->toolTip().contains("not available")) << button->objectName().toStdString();
    }
  }
  EXPECT_EQ(cards, 8);
  // Asks for at least one enabled card, not an exact number, so building another command does not
  // break the test.
  EXPECT_GT(cards - disabled, 0) << "Image Size and Canvas Size are built";
}

}  // namespace
}  // namespace brenlow

// Appearance and relaunch, the application actions of the Settings panes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

#include "Brenlow/windowing/app_appearance.h"
#include "Brenlow/windowing/app_style.h"
#include "Brenlow/app_relaunch.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// The choice is checked in three places: the stored preference, the application's style and
// palette, and the palette of a window that was already open. The style name is noted before the
// first change, because choosing dark switches the style to Fusion and going back to system must
// restore it.
TEST(AppAppearance, dark_and_light_use_korvis_palettes_and_system_the_desktops_or_korvis_own) {
  ensure_qt_test_application();
  QPalette desktop = QApplication::palette();
  QString desktop_style = app_style_name();
  QMainWindow window;
  window.show();

  setAppAppearance(utilities::WexoAppAppearance::dark);
  EXPECT_EQ(platform::UserDefaults::shared().get_string("WexoPrefAppearance", ""), "dark");
  EXPECT_EQ(app_style_name().toLower(), "fusion");
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
  // The application palette is read straight after the call, but the open window is read after a
  // turn of the event loop, so that the change can reach it.
  run_events_for(20ms);
  EXPECT_LT(window.palette().color(QPalette::Window).lightness(), 80) << "open windows change at once";

  setAppAppearance(utilities::WexoAppAppearance::light);
  EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 180);

  setAppAppearance(utilities::WexoAppAppearance::system);
  // Going back to system removes the key instead of storing a third word, so an absent key means
  // system.
  EXPECT_FALSE(platform::UserDefaults::shared().contains("WexoPrefAppearance"));
  EXPECT_EQ(app_style_name().toLower(), desktop_style.toLower());
  // The test platform states no look of its own, so "system" is Korvi's.
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), wexo_dark_palette().color(QPalette::Window));
  run_events_for(20ms);
  EXPECT_EQ(window.palette().color(QPalette::Window), wexo_dark_palette().color(QPalette::Window))
      << "a window of its own, as Settings is, matches the palettes and dialogs";
}

// Changing one role is enough: breeze is the bare palette with another Highlight, and it counts as
// a stated look. Only the palette equal to the bare style's is expected to give false.
TEST(AppAppearance, a_desktop_states_a_look_when_its_palette_is_not_the_bare_styles) {
  ensure_qt_test_application();
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  const QPalette bare = fusion->standardPalette();
  QPalette breeze = bare;
  breeze.setColor(QPalette::Highlight, QColor(61, 174, 233));
  struct Case {
    const char* name;
    QPalette desktop;
    bool stated;
  } cases[] = {
      {"the bare style's", bare, false}, {"a desktop theme's", breeze, true}, {"Korvi's dark", wexo_dark_palette(), true}};
  for (const Case& c : cases) EXPECT_EQ(desktop_states_a_look(c.desktop, bare), c.stated) << c.name;
}

// Ignoring the close event keeps the window open, as a window does when its user cancels closing
// it.
class StubbornWindow : public QMainWindow {
 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST(AppRelaunch, a_new_instance_starts_only_after_the_quit_went_ahead) {
  ensure_qt_test_application();
  int started = 0;
  // The first callable answers whether the quit went ahead and the second starts the new instance.
  // Both calls share one counter, so the final count of 1 shows that the refused quit started
  // nothing.
  relaunchApplication([] { return false; }, [&] { ++started; });
  relaunchApplication([] { return true; }, [&] { ++started; });
  EXPECT_EQ(started, 0) << "nothing happens before the main queue runs";
  run_events_for(50ms);
  EXPECT_EQ(started, 1);
}

// The window must be shown before the quit is requested, since the test needs an open window whose
// refusal makes the request return false.
TEST(AppRelaunch, a_window_that_stays_open_refuses_the_quit) {
  ensure_qt_test_application();
  StubbornWindow window;
  window.show();
  run_events_for(20ms);
  EXPECT_FALSE(request_application_quit());
  EXPECT_TRUE(window.isVisible());
}

}  // namespace

}  // namespace brenlow

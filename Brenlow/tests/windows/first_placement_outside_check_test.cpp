// A palette placed before it is first shown lands where it was placed under
// a real window manager: Qt offsets a window's first mapping by the frame
// the manager says it would draw, so a frameless palette restored from its
// saved frame came up a title bar lower at every launch. Tab and Tab again
// bring every palette back where it was, as the X server has it and as Qt
// believes it. The checks run in a child of this program on an X server of
// its own with openbox, since the offscreen platform of the other tests has
// no window manager to place a window that maps.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/WexoChildWindows.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "Brenlow/windowing/window_frame_autosave.h"
#include "Brenlow/windowing/window_levels.h"
#include "korvi_build_paths.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

constexpr const char* kChildSwitch = "KORVI_FIRST_PLACEMENT_ON_X";

// Where the X server has the window, not where Qt believes it is.
std::string absolute_origin(const QWidget& window) {
  std::string output;
  if (!korvi::testing::run_program_output({"xwininfo", "-id", std::to_string(window.winId())}, &output))
    return "xwininfo failed";
  std::string origin;
  for (const char* field : {"Absolute upper-left X:", "Absolute upper-left Y:"}) {
    const std::size_t at = output.find(field);
    if (at == std::string::npos) return output;
    origin += std::to_string(std::atoi(output.c_str() + at + std::string(field).size())) + ",";
  }
  return origin;
}

// Whether the window manager manages the window now: it sets WM_STATE to
// Normal once it has framed a mapped window, and takes it away once it has
// let an unmapped one go.
bool managed(const QWidget& window) {
  std::string output;
  korvi::testing::run_program_output({"xprop", "-id", std::to_string(window.winId()), "WM_STATE"}, &output);
  return output.find("window state: Normal") != std::string::npos;
}

// The window manager must be managing the screen before a window maps.
bool window_manager_runs(std::string* answer) {
  for (int i = 0; i < 100; ++i) {
    korvi::testing::run_program_output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, answer);
    if (answer->find("window id") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Runs the checks `filter` names in a child of this program on an X server
// of its own, with openbox managing it or none, and expects `passed` in
// what the child wrote.
void expect_child_passes(bool openbox, const std::string& filter, const std::string& passed) {
  std::vector<std::string> argv{std::string(KORVI_SOURCE_DIR) + "/testing/xvfb-exec", "-s", "-screen 0 1600x1000x24"};
  if (openbox) argv.insert(argv.end(), {"bash", "-c", "openbox >/dev/null 2>&1 & exec \"$@\"", "bash"});
  argv.insert(argv.end(), {"env", std::string(kChildSwitch) + "=1", "KORVI_TEST_ON_SCREEN=1", "QT_QPA_PLATFORM=xcb",
                           std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + filter});
  std::string output, error;
  EXPECT_TRUE(korvi::testing::run_program_output(argv, &output, {}, &error)) << error << output;
  EXPECT_NE(output.find(passed), std::string::npos) << output;
}

TEST(FirstPlacementOutsideCheck, palettes_keep_their_places_under_openbox_when_first_shown_and_after_tab) {
  for (const char* program : {"xwininfo", "xprop", "openbox", "Xvfb"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  // A check the child skipped would pass as well.
  expect_child_passes(true, "FirstPlacementOnX.*:TabRoundTripOnX.*", "[  PASSED  ] 6 tests.");
}

// On a loaded machine the window manager's answer to a shown window can
// come well past a second after the show: here the process is held up for
// 1.5 s right after it, and reads the answer only then. The frame restored
// is still the frame saved, decorations included.
TEST(FirstPlacementOnX, a_decorated_window_whose_placement_comes_late_still_takes_its_saved_frame) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server of its own";
  std::string wm;
  ASSERT_TRUE(window_manager_runs(&wm)) << "openbox did not start: " << wm;
  ensure_qt_test_application();
  const std::string name = "FirstPlacementOnX late";
  platform::UserDefaults::shared().set(window_frame_key(name), rect_string({240, 300, 320, 180}));
  QWidget window(nullptr, Qt::Tool);
  window.setAttribute(Qt::WA_ShowWithoutActivating);
  set_window_level(&window, wexo_level::floating);
  ASSERT_TRUE(set_frame_autosave_name(&window, name));
  window.show();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(run_events_until([&] { return managed(window) && window.windowHandle()->isExposed(); },
                               std::chrono::seconds(10)));
  run_events_for(std::chrono::milliseconds(500));
  ASSERT_GT(window.geometry().top(), window.frameGeometry().top()) << "openbox draws a title bar";
  EXPECT_EQ(window.frameGeometry().size(), QSize(320, 180));
  platform::UserDefaults::shared().remove(window_frame_key(name));
}

// On an X server with no window manager nobody places a shown window
// again: the app's own move right after the show is not taken for the
// manager's placement and undone.
TEST(FirstPlacementOutsideCheck, windows_keep_their_places_without_a_window_manager) {
  for (const char* program : {"xwininfo", "Xvfb"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  expect_child_passes(false, "NoWindowManagerOnX.*", "[  PASSED  ] 1 test.");
}

TEST(NoWindowManagerOnX, a_palette_moved_right_after_it_shows_stays_where_it_was_moved) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server of its own";
  ensure_qt_test_application();
  WexoPalettePanel palette("Tools");
  set_window_frame(&palette, design_rect_from_qt(QRect(16, 200, 67, 300)));
  palette.show();
  ASSERT_TRUE(run_events_until([&] { return palette.windowHandle() && palette.windowHandle()->isExposed(); },
                               std::chrono::seconds(5)));
  EXPECT_EQ(absolute_origin(palette), "16,200,");
  // As a parent window's move carries its attached palettes along.
  palette.move(16, 230);
  run_events_for(std::chrono::milliseconds(300));
  EXPECT_EQ(absolute_origin(palette), "16,230,");
  EXPECT_EQ(palette.frameGeometry().topLeft(), QPoint(16, 230));
}

TEST(FirstPlacementOnX, a_restored_frame_is_where_the_palette_shows_and_a_later_move_stays) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server of its own";
  std::string wm;
  ASSERT_TRUE(window_manager_runs(&wm)) << "openbox did not start: " << wm;
  ensure_qt_test_application();
  // As at launch: the document window is up, and the palette is attached to it before it shows.
  QWidget document;
  document.resize(600, 400);
  document.show();
  ASSERT_TRUE(run_events_until([&] { return document.windowHandle() && document.windowHandle()->isExposed(); },
                               std::chrono::seconds(5)));
  WexoPalettePanel palette("Tools");
  set_window_frame(&palette, design_rect_from_qt(QRect(16, 200, 67, 300)));
  WexoChildWindows::shared().add_child(&document, &palette);
  palette.show();
  ASSERT_TRUE(run_events_until([&] { return palette.windowHandle() && palette.windowHandle()->isExposed(); },
                               std::chrono::seconds(5)));
  // Past the window manager's placement.
  run_events_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(absolute_origin(palette), "16,200,");
  EXPECT_EQ(palette.frameGeometry().topLeft(), QPoint(16, 200));
  palette.move(40, 260);
  run_events_for(std::chrono::milliseconds(300));
  EXPECT_EQ(absolute_origin(palette), "40,260,");
  WexoChildWindows::shared().remove_child(&palette);
}

// The Errors window and the floating dialogs save their frames with the
// decorations and restore them before they are first shown, when Qt does
// not know the decorations yet.
TEST(FirstPlacementOnX, a_decorated_window_comes_back_at_each_launch_where_it_was_saved) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server of its own";
  std::string wm;
  ASSERT_TRUE(window_manager_runs(&wm)) << "openbox did not start: " << wm;
  ensure_qt_test_application();
  const std::string name = "FirstPlacementOnX decorated";
  platform::UserDefaults::shared().remove(window_frame_key(name));
  std::vector<std::string> launches;
  for (int launch = 0; launch < 3; ++launch) {
    // Made as the Errors window is: a floating utility window named before it shows.
    QWidget window(nullptr, Qt::Tool);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    set_window_level(&window, wexo_level::floating);
    window.resize(320, 180);
    if (!set_frame_autosave_name(&window, name)) window.move(240, 300);
    window.show();
    ASSERT_TRUE(run_events_until([&] { return window.windowHandle() && window.windowHandle()->isExposed(); },
                                 std::chrono::seconds(5)));
    run_events_for(std::chrono::milliseconds(1500));
    const QRect frame = window.frameGeometry();
    ASSERT_GT(window.geometry().top(), frame.top()) << "openbox draws a title bar";
    launches.push_back(absolute_origin(window) + " " + std::to_string(window.width()) + "x" +
                       std::to_string(window.height()) + " frame " + std::to_string(frame.x()) + "," +
                       std::to_string(frame.y()));
  }
  EXPECT_EQ(launches[1], launches[0]);
  EXPECT_EQ(launches[2], launches[0]);
  platform::UserDefaults::shared().remove(window_frame_key(name));
}

// The Errors window steps aside from a palette over its saved place before
// it first shows, attached to the document window. Moved then, it still
// takes the saved frame's size less the decorations, and its frame (not its
// client) goes where it was moved: it had kept the frame's size as its
// client's, a title bar taller at each launch, and sat a title bar high.
TEST(FirstPlacementOnX, a_decorated_window_moved_before_it_first_shows_keeps_the_saved_size) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server of its own";
  std::string wm;
  ASSERT_TRUE(window_manager_runs(&wm)) << "openbox did not start: " << wm;
  ensure_qt_test_application();
  QWidget document;
  document.resize(600, 400);
  document.show();
  ASSERT_TRUE(run_events_until([&] { return document.windowHandle() && document.windowHandle()->isExposed(); },
                               std::chrono::seconds(5)));
  const std::string name = "FirstPlacementOnX moved";
  platform::UserDefaults::shared().set(window_frame_key(name), rect_string(design_rect_from_qt(QRect(150, 150, 642, 385))));
  QWidget window(nullptr, Qt::Tool);
  window.setAttribute(Qt::WA_ShowWithoutActivating);
  set_window_level(&window, wexo_level::floating);
  window.resize(640, 360);
  ASSERT_TRUE(set_frame_autosave_name(&window, name));
  WexoChildWindows::shared().add_child(&document, &window);
  set_window_origin(&window, design_point_from_qt(QPoint(560, 111 + 385)));
  window.show();
  // Until Qt has the decorations and the frame has its size and place, on
  // a loaded machine too.
  run_events_until(
      [&] {
        return managed(window) && window.windowHandle()->isExposed() &&
               window.geometry().top() > window.frameGeometry().top() &&
               window.frameGeometry() == QRect(560, 111, 642, 385);
      },
      std::chrono::seconds(10));
  const auto where = [&] {
    const QRect g = window.geometry(), f = window.frameGeometry();
    return "client " + std::to_string(g.width()) + "x" + std::to_string(g.height()) + "+" + std::to_string(g.x()) + "+" +
           std::to_string(g.y()) + " frame " + std::to_string(f.width()) + "x" + std::to_string(f.height()) + "+" +
           std::to_string(f.x()) + "+" + std::to_string(f.y()) + " on X " + absolute_origin(window);
  };
  ASSERT_GT(window.geometry().top(), window.frameGeometry().top()) << "openbox draws a title bar: " << where();
  EXPECT_EQ(window.frameGeometry().size(), QSize(642, 385)) << where();
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(560, 111)) << where();
  EXPECT_EQ(absolute_origin(window), std::to_string(window.geometry().x()) + "," + std::to_string(window.geometry().y()) + ",");
  WexoChildWindows::shared().remove_child(&window);
  platform::UserDefaults::shared().remove(window_frame_key(name));
}

// A resizable dialog that remembers its size restores it from its saved
// frame before it shows, and opened again it is as large as it was.
TEST(FirstPlacementOnX, a_dialog_that_remembers_its_size_opens_as_large_as_it_was) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server of its own";
  std::string wm;
  ASSERT_TRUE(window_manager_runs(&wm)) << "openbox did not start: " << wm;
  ensure_qt_test_application();
  const std::string name = WexoFloatingDialog::autosaveName("Remembered", true);
  platform::UserDefaults::shared().set(window_frame_key(name), rect_string({5, 5, 300, 500}));
  std::vector<int> heights;
  for (int opening = 0; opening < 3; ++opening) {
    WexoFloatingDialog::Options options;
    options.title = "Remembered";
    options.resizable = true;
    options.remembersSize = true;
    options.focusesFirstField = false;
    auto dialog = WexoFloatingDialog::make(new QLabel("Radius"), options);
    dialog->show();
    run_events_for(std::chrono::milliseconds(1500));
    const QWidget* window = dialog->window();
    ASSERT_GT(window->geometry().top(), window->frameGeometry().top()) << "openbox draws a title bar";
    heights.push_back(window->frameGeometry().height());
    dialog->close();
    run_events_for(std::chrono::milliseconds(300));
  }
  EXPECT_EQ(heights, (std::vector<int>{500, 500, 500}));
  platform::UserDefaults::shared().remove(window_frame_key(name));
}

class TabRoundTripOnX : public PaletteFixture {
 protected:
  void SetUp() override {
    if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server of its own";
    std::string wm;
    ASSERT_TRUE(window_manager_runs(&wm)) << "openbox did not start: " << wm;
    PaletteFixture::SetUp();
  }

  bool press_tab(QWidget* window) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    return manager_->handleTabKey(&event, window);
  }

  // Each palette's origin, the X server's and Qt's, past the window manager's
  // placement and the deferred placement passes. A loaded machine can hold
  // the manager's placement past the app's own bound: the origins are read
  // once every shown palette is framed and they hold still (ten seconds at
  // most), not after a fixed time.
  std::map<std::string, std::string> origins(const std::vector<std::string>& names) {
    run_events_for(std::chrono::milliseconds(1500));
    std::map<std::string, std::string> at = read_origins(names);
    for (int i = 0; i < 40; ++i) {
      const std::map<std::string, std::string> before = at;
      run_events_for(std::chrono::milliseconds(250));
      at = read_origins(names);
      if (at == before && all_settled(names)) break;
    }
    return at;
  }

  // Every palette as the window manager has it: a shown one framed and
  // exposed, a hidden one let go.
  bool all_settled(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      const WexoPalettePanel* panel = manager_->panel(name);
      if (!panel) continue;
      const bool shown = panel->isVisible();
      if (shown && !(panel->windowHandle() && panel->windowHandle()->isExposed())) return false;
      if (managed(*panel) != shown) return false;
    }
    return true;
  }

  bool wait_settled(const std::vector<std::string>& names) {
    return run_events_until([&] { return all_settled(names); }, std::chrono::seconds(10));
  }

  std::map<std::string, std::string> read_origins(const std::vector<std::string>& names) {
    std::map<std::string, std::string> at;
    for (const std::string& name : names) {
      const WexoPalettePanel* panel = manager_->panel(name);
      if (!panel || !panel->isVisible()) {
        at[name] = "hidden";
        continue;
      }
      const QPoint qt = panel->frameGeometry().topLeft();
      at[name] = absolute_origin(*panel) + " qt " + std::to_string(qt.x()) + "," + std::to_string(qt.y());
    }
    return at;
  }
};

TEST_F(TabRoundTripOnX, every_palette_tab_brings_back_keeps_its_frame) {
  // As the window shows at launch: the document window up, the palettes over it.
  Document* doc = open_document(QRect(300, 120, 900, 700));
  QWidget* window = doc->windowController();
  ASSERT_TRUE(run_events_until([&] { return window->windowHandle() && window->windowHandle()->isExposed(); },
                               std::chrono::seconds(5)));
  const std::vector<std::string> names{"Tools", "Layers", "Swatches", "Info"};
  for (const std::string& name : names) manager_->showPalette(name, window);
  const std::map<std::string, std::string> before = origins(names);
  make_key(window);

  ASSERT_TRUE(press_tab(window));
  for (const std::string& name : names) EXPECT_FALSE(manager_->panel(name)->isVisible()) << name;
  // Shown again before the window manager has let them go, they would be
  // framed anew wherever it is then.
  EXPECT_TRUE(wait_settled(names)) << "the window manager still holds a hidden palette";
  make_key(window);
  ASSERT_TRUE(press_tab(window));
  EXPECT_EQ(origins(names), before);
}

}  // namespace
}  // namespace brenlow

// The Errors window: reports from any thread, repeats, Copy, Clear and
// showing while Korvi is inactive. With KORVI_TEST_ON_SCREEN=1 and
// KORVI_DIALOGS_LOOK_MS set, the window stays up that long with two entries,
// so that its Copy button can be clicked from outside.
#include <QApplication>
#include <QClipboard>
#include <QWindow>
#include <QGuiApplication>
#include <QMainWindow>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/windowing/WexoAppFrontmostGate.h"
#include "Brenlow/windowing/WexoChildWindows.h"
#include "Brenlow/windowing/palette_host.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "Brenlow/windowing/window_order.h"
#include "korvi_build_paths.h"
#include "platform/main_queue.h"
#include "testing/programs.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

class ErrorWindow : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    window().clear_all();
    window().hide();
  }
  static WexoErrorWindow& window() { return WexoErrorWindow::shared(); }
  static std::string shown_text() { return window().text_view()->toPlainText().toStdString(); }
};

TEST_F(ErrorWindow, reports_from_a_background_thread_follow_earlier_ones_in_order) {
  // Main-thread reports are listed at once; a worker's wait for the main queue.
  WexoErrorWindow::report("first");
  std::thread worker([] {
    for (int i = 0; i < 3; ++i) WexoErrorWindow::report("from worker " + std::to_string(i));
  });
  worker.join();
  WexoErrorWindow::report("last");
  EXPECT_TRUE(run_events_until([] { return window().log().entry_count() == 5; }, 2s));
  const std::string text = shown_text();
  EXPECT_LT(text.find("first"), text.find("from worker 0"));
  EXPECT_LT(text.find("from worker 0"), text.find("from worker 1"));
  EXPECT_LT(text.find("from worker 1"), text.find("from worker 2"));
  EXPECT_LT(text.find("last"), text.find("from worker 0"));
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(window().windowTitle(), "Errors");
}

TEST_F(ErrorWindow, copy_puts_exactly_the_shown_text_on_the_clipboard) {
  WexoErrorWindow::report("Export failed: the disk is full");
  WexoErrorWindow::report("Export failed: the disk is full");
  WexoErrorWindow::report("Save failed");
  if (const char* look = std::getenv("KORVI_DIALOGS_LOOK_MS")) run_events_for(std::chrono::milliseconds(std::atoi(look)));
  window().copy_all();
  const std::string copied = QGuiApplication::clipboard()->text().toStdString();
  EXPECT_EQ(copied, shown_text());
  EXPECT_EQ(copied, window().log().text());
  EXPECT_EQ(window().log().entry_count(), 2u);
  window().clear_all();
  EXPECT_EQ(shown_text(), "");
  WexoErrorWindow::report("Save failed");
  EXPECT_EQ(window().log().entry_count(), 1u);
}

TEST_F(ErrorWindow, a_report_while_inactive_waits_to_come_forward) {
  WexoAppActivation::shared().set_active_for_testing(false);
  WexoErrorWindow::report("Upload failed");
  EXPECT_EQ(window().log().entry_count(), 1u);
  EXPECT_FALSE(window().isVisible());
  EXPECT_TRUE(WexoAppFrontmostGate::isDeferred(&window()));
  WexoAppActivation::shared().set_active_for_testing(true);
  EXPECT_TRUE(window().isVisible());
}

// Shown without the focus, a parentless window goes behind the document
// window under openbox: it comes up attached to the window it concerns.
TEST_F(ErrorWindow, a_report_comes_up_in_front_of_the_window_it_concerns) {
  QWidget document;
  document.resize(400, 300);
  document.show();
  QApplication::setActiveWindow(&document);
  WexoErrorWindow::report("Print: No printer is installed.");
  ASSERT_TRUE(window().isVisible());
  EXPECT_EQ(WexoChildWindows::shared().parent_of(&window()), &document);
  ASSERT_TRUE(window().windowHandle());
  EXPECT_EQ(window().windowHandle()->transientParent(), document.windowHandle());

  // A palette of the window was active: the report still belongs above it.
  QWidget palette(nullptr, Qt::Tool);
  palette.show();
  WexoChildWindows::shared().add_child(&document, &palette);
  window().hide();
  QApplication::setActiveWindow(&palette);
  WexoErrorWindow::report("Print: The page could not be printed.");
  EXPECT_EQ(WexoChildWindows::shared().parent_of(&window()), &document);
  WexoChildWindows::shared().remove_child(&palette);
  WexoChildWindows::shared().remove_child(&window());

  // Between a closed dialog and the next activation nothing is active: the
  // document window in front is the one concerned.
  QMainWindow main;
  main.show();
  wexo_note_window_activated(&main);
  QApplication::setActiveWindow(nullptr);
  window().hide();
  WexoErrorWindow::report("Print: The PDF file could not be written.");
  EXPECT_EQ(WexoChildWindows::shared().parent_of(&window()), &main);
  EXPECT_EQ(window().windowHandle()->transientParent(), main.windowHandle());
  WexoChildWindows::shared().remove_child(&window());
}

bool window_exposed() {
  const QWindow* handle = WexoErrorWindow::shared().windowHandle();
  return handle && handle->isExposed();
}

class StandInPalette : public QWidget, public WexoPaletteWindow {
 public:
  StandInPalette() : QWidget(nullptr, Qt::Tool) {}
};

bool frames_overlap(const QWidget& a, const QWidget& b) {
  const WexoRect common = window_frame(&a).intersection(window_frame(&b));
  return common.width > 0 && common.height > 0;
}

// A failure comes up in front of the document beside the palettes; the
// Window row hides it again and brings it back where it was.
TEST_F(ErrorWindow, a_report_covers_no_palette_and_the_window_row_toggles_it) {
  // Sized for the offscreen screen of 800 × 600.
  const QSize size = window().size();
  window().resize(300, 200);
  QMainWindow document;
  document.setGeometry(50, 50, 700, 500);
  document.show();
  // Palettes over the document's middle and where the window stood.
  StandInPalette middle, former;
  middle.setGeometry(300, 200, 200, 150);
  former.setGeometry(window().geometry());
  middle.show();
  former.show();
  QApplication::setActiveWindow(&document);

  WexoErrorWindow::report("Clone Stamp: set a source first (Alt-click or Ctrl-click)");
  ASSERT_TRUE(window().isVisible());
  EXPECT_FALSE(frames_overlap(window(), middle));
  EXPECT_FALSE(frames_overlap(window(), former));
  EXPECT_TRUE(frames_overlap(window(), document));

  const QRect shown = window().geometry();
  window().toggle_shown();
  EXPECT_FALSE(window().isVisible());
  window().toggle_shown();
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(window().geometry(), shown);
  WexoChildWindows::shared().remove_child(&window());
  window().resize(size);
}

// Runs on an X server of its own with openbox, which gives the keyboard to
// a window that maps above the focused one unless that window takes none;
// the offscreen platform activates every window it shows.
constexpr const char* kOnXSwitch = "KORVI_ERROR_WINDOW_ON_X";

TEST(ErrorWindowOutsideCheck, a_report_leaves_the_keyboard_to_the_document_under_openbox) {
  for (const char* program : {"openbox", "Xvfb", "xdotool"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  const std::vector<std::string> argv{std::string(KORVI_SOURCE_DIR) + "/testing/xvfb-exec",
                                      "-s",
                                      "-screen 0 1600x1000x24",
                                      "bash",
                                      "-c",
                                      "openbox >/dev/null 2>&1 & exec \"$@\"",
                                      "bash",
                                      "env",
                                      std::string(kOnXSwitch) + "=1",
                                      "KORVI_TEST_ON_SCREEN=1",
                                      "QT_QPA_PLATFORM=xcb",
                                      std::filesystem::read_symlink("/proc/self/exe").string(),
                                      "--gtest_filter=ErrorWindowOnX.*"};
  std::string output, error;
  EXPECT_TRUE(korvi::testing::run_program_output(argv, &output, {}, &error)) << error << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

TEST(ErrorWindowOnX, keys_typed_after_a_report_reach_the_focused_field) {
  if (std::getenv(kOnXSwitch) == nullptr) GTEST_SKIP() << "runs on an X server of its own";
  std::string wm;
  for (int i = 0; i < 100 && wm.find("window id") == std::string::npos; ++i) {
    korvi::testing::run_program_output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &wm);
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_NE(wm.find("window id"), std::string::npos) << "openbox did not start: " << wm;
  ensure_qt_test_application();
  WexoAppActivation::shared().set_active_for_testing(true);
  QMainWindow document;
  auto* canvas = new QLineEdit(&document);
  document.setCentralWidget(canvas);
  document.setGeometry(100, 100, 900, 700);
  document.show();
  ASSERT_TRUE(run_events_until([&] { return QApplication::activeWindow() == &document; }, 10s));
  canvas->setFocus();
  wexo_note_window_activated(&document);

  // As after a stroke: the report comes while the button is held.
  ASSERT_TRUE(korvi::testing::run_program({"xdotool", "mousemove", "550", "450", "mousedown", "1"}));
  run_events_for(300ms);
  WexoErrorWindow::report("Clone Stamp: set a source first (Alt-click or Ctrl-click)");
  ASSERT_TRUE(run_events_until([] { return window_exposed(); }, 10s));
  ASSERT_TRUE(korvi::testing::run_program({"xdotool", "mouseup", "1"}));
  // Past the window manager's answer to the new window.
  run_events_for(1500ms);
  EXPECT_EQ(QApplication::activeWindow(), &document);
  ASSERT_TRUE(korvi::testing::run_program({"xdotool", "type", "--delay", "30", "bd"}));
  EXPECT_TRUE(run_events_until([&] { return canvas->text() == "bd"; }, 5s)) << canvas->text().toStdString();
  WexoChildWindows::shared().remove_child(&WexoErrorWindow::shared());
}

TEST_F(ErrorWindow, the_list_keeps_the_newest_2000_entries_and_says_so) {
  for (int i = 0; i < 2005; ++i) WexoErrorWindow::report("failure " + std::to_string(i));
  EXPECT_EQ(window().log().entry_count(), 2000u);
  EXPECT_EQ(shown_text().rfind("5 older entries were dropped", 0), 0u);
  EXPECT_EQ(shown_text(), window().log().text());
}

}  // namespace

}  // namespace brenlow

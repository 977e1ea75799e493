// The Errors window: reports from any thread, repeats, Copy, Clear and
// showing while Korvi is inactive. With KORVI_TEST_ON_SCREEN=1 and
// KORVI_DIALOGS_LOOK_MS set, the window stays up that long with two entries,
// so that its Copy button can be clicked from outside.
#include <QApplication>
#include <QClipboard>
#include <QWindow>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <cstdlib>
#include <thread>

#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/windowing/WexoAppFrontmostGate.h"
#include "Brenlow/windowing/WexoChildWindows.h"
#include "Brenlow/windowing/window_order.h"
#include "platform/main_queue.h"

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

TEST_F(ErrorWindow, the_list_keeps_the_newest_2000_entries_and_says_so) {
  for (int i = 0; i < 2005; ++i) WexoErrorWindow::report("failure " + std::to_string(i));
  EXPECT_EQ(window().log().entry_count(), 2000u);
  EXPECT_EQ(shown_text().rfind("5 older entries were dropped", 0), 0u);
  EXPECT_EQ(shown_text(), window().log().text());
}

}  // namespace

}  // namespace brenlow

// Tab and Tab again under a real window manager: every palette comes back
// where it was, as the X server has it and as Qt believes it. The check runs
// in a child of this program on an X server of its own with openbox, since
// the offscreen platform of the other tests has no window manager to place
// a window that maps again.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "korvi_build_paths.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

constexpr const char* kChildSwitch = "KORVI_TAB_ROUND_TRIP_ON_X";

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

TEST(TabRoundTripOutsideCheck, every_palette_comes_back_to_its_place_under_openbox) {
  for (const char* program : {"xwininfo", "xprop", "openbox", "Xvfb"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  std::string output, error;
  const bool passed = korvi::testing::run_program_output(
      {std::string(KORVI_SOURCE_DIR) + "/testing/xvfb-exec", "-s", "-screen 0 1600x1000x24", "bash", "-c",
       "openbox >/dev/null 2>&1 & exec \"$@\"", "bash", "env", std::string(kChildSwitch) + "=1",
       "KORVI_TEST_ON_SCREEN=1", "QT_QPA_PLATFORM=xcb", std::filesystem::read_symlink("/proc/self/exe").string(),
       "--gtest_filter=TabRoundTripOnX.*"},
      &output, {}, &error);
  EXPECT_TRUE(passed) << error << output;
  // A check the child skipped would pass as well.
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

class TabRoundTripOnX : public PaletteFixture {
 protected:
  void SetUp() override {
    if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server of its own";
    // The window manager must be managing the screen before any window maps.
    std::string wm;
    for (int i = 0; i < 100; ++i) {
      korvi::testing::run_program_output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &wm);
      if (wm.find("window id") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(wm.find("window id"), std::string::npos) << "openbox did not start: " << wm;
    PaletteFixture::SetUp();
  }

  bool press_tab(QWidget* window) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    return manager_->handleTabKey(&event, window);
  }

  // Each palette's origin, the X server's and Qt's, past the window manager's
  // placement and the deferred placement passes.
  std::map<std::string, std::string> origins(const std::vector<std::string>& names) {
    run_events_for(std::chrono::milliseconds(1500));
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
  run_events_for(std::chrono::milliseconds(300));
  for (const std::string& name : names) EXPECT_FALSE(manager_->panel(name)->isVisible()) << name;
  make_key(window);
  ASSERT_TRUE(press_tab(window));
  EXPECT_EQ(origins(names), before);
}

}  // namespace
}  // namespace brenlow

// The Settings window: its sections, the section it opens on, switching by
// notification, its fixed size and the palettes it hides.
#include <QDialog>
#include <QListWidget>
#include <QScrollArea>
#include <QTimer>

#include "Brenlow/models/settings/WexoSettingsView.h"
#include "Brenlow/settings/WexoSettingsWindowController.h"
#include "Brenlow/tests/palette_fixture.h"
#include "platform/notification_center.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Drives the shared settings controller through its test hook. PaletteFixture supplies manager_
// and settle(), which the palette checks below rely on.
class SettingsWindow : public PaletteFixture {
 protected:
  void TearDown() override {
    // The hook is static and holds a lambda that refers to locals of open(), so it is cleared
    // before another test can reach it.
    WexoSettingsWindowController::on_shown_for_testing() = nullptr;
    PaletteFixture::TearDown();
  }

  struct Seen {
    std::string sidebar, pane;
    QSize size;
    bool palettes_hidden = false;
  };

  // Opens Settings, runs `act` once it is up, records what it showed, closes it.
  Seen open(std::optional<std::string> section, std::function<void()> act = nullptr) {
    // Filled by the timers below and returned right after show(). This works because show() does
    // not come back until the window is closed; if it returned early, the record would be empty
    // and the lambdas would refer to dead locals.
    Seen seen;
    WexoSettingsWindowController& settings = WexoSettingsWindowController::shared();
    // Must be set before show(), which is what triggers it. The window is captured by value in the
    // timers because the parameter is gone by the time they fire.
    WexoSettingsWindowController::on_shown_for_testing() = [&](QDialog* window) {
      // Two delays in a row: 250 ms for the window to come up before `act`, then 50 ms for what
      // `act` caused to take effect before anything is read.
      QTimer::singleShot(250, [&, window] {
        if (act) act();
        QTimer::singleShot(50, [&, window] {
          seen.sidebar = settings.sidebar()->currentItem()->text().toStdString();
          seen.pane = settings.detail()->widget()->objectName().toStdString();
          seen.size = window->size();
          // Also true when Layers was not showing to begin with, so it proves hiding only in a
          // test that shows Layers first.
          seen.palettes_hidden = !manager_->isPaletteVisible("Layers");
          window->close();
        });
      });
    };
    settings.show(section);
    return seen;
  }
};

TEST_F(SettingsWindow, it_opens_on_general_or_on_the_section_asked_for) {
  struct Case {
    std::optional<std::string> asked;
    // The last case is not a section name (the section is "Plug-ins"), so the request falls back
    // to General.
    const char* shown;
  } cases[] = {{std::nullopt, "General"}, {"AI", "AI"}, {"MCP Server", "MCP Server"}, {"Plugins", "General"}};
  for (const Case& c : cases) {
    Seen seen = open(c.asked);
    EXPECT_EQ(seen.sidebar, c.shown) << c.asked.value_or("none");
    EXPECT_EQ(seen.pane, c.shown);
    EXPECT_EQ(seen.size, QSize(560, 480));
  }
  // Closing drops the window: the next opening starts again.
  EXPECT_FALSE(WexoSettingsWindowController::shared().window());
  EXPECT_FALSE(WexoSettingsWindowController::shared().warmedUp());
}

TEST_F(SettingsWindow, the_select_notification_switches_an_open_window_for_section_names_only) {
  auto post = [](nlohmann::json payload) {
    platform::NotificationCenter::shared().post(WexoSettingsView::kSelectSectionNotification, std::move(payload));
  };
  EXPECT_EQ(open(std::nullopt, [&] { post("Plug-ins"); }).pane, "Plug-ins");
  // Unlike opening with an unknown name, this reaches a window already on General, so "General"
  // here means the payload was ignored. The null payload checks that a value that is not a string
  // is tolerated too.
  EXPECT_EQ(open(std::nullopt, [&] { post("Plugins"); }).pane, "General");
  EXPECT_EQ(open(std::nullopt, [&] { post(nullptr); }).pane, "General");
}

TEST_F(SettingsWindow, choosing_a_row_in_the_sidebar_shows_its_pane) {
  // Rows count from 0, so 7 is the eighth entry; reordering the sidebar means changing this
  // number.
  Seen seen = open(std::nullopt, [] { WexoSettingsWindowController::shared().sidebar()->setCurrentRow(7); });
  EXPECT_EQ(seen.pane, "Quick Save");
}

TEST_F(SettingsWindow, palettes_hide_while_it_is_open_and_come_back_after) {
  manager_->showPalette("Layers");
  Seen seen = open("Debug");
  EXPECT_TRUE(seen.palettes_hidden);
  settle();
  EXPECT_TRUE(manager_->isPaletteVisible("Layers"));
  // Depth 0 means the hide made on opening was matched by one release on closing.
  EXPECT_EQ(manager_->openHideDepth(), 0);
}

TEST_F(SettingsWindow, a_prerendered_window_is_warmed_once) {
  WexoSettingsWindowController& settings = WexoSettingsWindowController::shared();
  QDialog* window = settings.ensureWindow();
  settings.warmUp(window);
  EXPECT_TRUE(settings.warmedUp());
  EXPECT_FALSE(window->isVisible());
  // Opening after the warm-up must still honour the section asked for.
  EXPECT_EQ(open("Tools").pane, "Tools");
}

}  // namespace

}  // namespace brenlow

// The Settings window's sections and the section it shows.
#include "Brenlow/models/settings/WexoSettingsView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

TEST(SettingsSections, nine_sections_in_sidebar_order_named_only_by_exact_raw_values) {
  ASSERT_EQ(wexo_settings_sections().size(), 9u);
  EXPECT_EQ(wexo_settings_sections().front().raw, "General");
  EXPECT_EQ(wexo_settings_sections().back().raw, "Plug-ins");
  for (const auto& spec : wexo_settings_sections()) {
    EXPECT_EQ(wexo_settings_section_from_raw(spec.raw), spec.section);
  }
  EXPECT_EQ(wexo_settings_section_from_raw("MCP Server"), WexoSettingsSection::mcp);
  // Each string misses by one detail, a hyphen, a capital, all its text or a trailing space, and
  // gives an empty optional, so the lookup neither trims nor folds case.
  for (const char* other : {"Plugins", "general", "", "AI "}) EXPECT_FALSE(wexo_settings_section_from_raw(other));
  EXPECT_EQ(wexo_settings_section_symbol(WexoSettingsSection::quickSave), "bolt");
}

TEST(SettingsView, a_new_view_starts_on_the_pending_section_or_general) {
  WexoSettingsView::pending_section() = "AI";
  EXPECT_EQ(WexoSettingsView().section(), WexoSettingsSection::ai);
  // An unknown pending name must not leave the view without a section, so it falls back to
  // General.
  WexoSettingsView::pending_section() = "Nothing";
  EXPECT_EQ(WexoSettingsView().section(), WexoSettingsSection::general);
  WexoSettingsView::pending_section().reset();
  WexoSettingsView view;
  EXPECT_EQ(view.section(), WexoSettingsSection::general);
  WexoSettingsView::pending_section() = "Debug";
  // A request made after construction is picked up by on_appear, which also clears it so that a
  // later view does not start there again.
  view.on_appear();
  EXPECT_EQ(view.section(), WexoSettingsSection::debug);
  EXPECT_FALSE(WexoSettingsView::pending_section());
}

TEST(SettingsView, the_select_notification_switches_only_for_a_section_name) {
  platform::mark_main_thread();
  WexoSettingsView::pending_section().reset();
  WexoSettingsView view;
  auto post = [](nlohmann::json payload) {
    platform::NotificationCenter::shared().post(WexoSettingsView::kSelectSectionNotification, std::move(payload));
    // Running the main queue for 10 ms lets a handler delivered through it finish before the next
    // expectation reads the section.
    platform::run_main_queue_for(10ms);
  };
  post("Plug-ins");
  EXPECT_EQ(view.section(), WexoSettingsSection::plugins);
  post("Plugins");
  // A payload that is an object or a number must be ignored too, not read as a string.
  post(nlohmann::json::object());
  post(3);
  EXPECT_EQ(view.section(), WexoSettingsSection::plugins);
}

TEST(SettingsView, a_change_of_section_logs_one_debug_line) {
  korvi::testing::LogCapture capture;
  utilities::QiroLogger::shared().set_env(utilities::qiroapp_env::dev);
  // The pending section is static and outlives a test. A leftover would start the view elsewhere,
  // and selecting General would then log a second line.
  WexoSettingsView::pending_section().reset();
  WexoSettingsView view;
  view.select(WexoSettingsSection::general);
  view.select(WexoSettingsSection::mcp);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], "DEBUG [Settings] section General \u2192 MCP Server");
}

}  // namespace

}  // namespace brenlow

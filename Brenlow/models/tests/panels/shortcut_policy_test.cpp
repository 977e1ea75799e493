// The shortcut policy of the menu bar: chords of the raster rows belong to
// those rows, other menus give them up, and nothing else changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/user_defaults.h"

namespace brenlow {
namespace {

constexpr unsigned cmd = kModifierCommand;
constexpr unsigned shift = kModifierShift;
constexpr unsigned opt = kModifierOption;

WexoMenuBarItem item(std::string title, std::string action, std::string key, unsigned modifiers) {
  WexoMenuBarItem i;
  i.title = std::move(title);
  i.action = std::move(action);
  i.key = std::move(key);
  i.modifiers = modifiers;
  return i;
}

class ShortcutPolicyTest : public ::testing::Test {
 protected:
  // User defaults are shared by the tests of the process, and a stored quick save chord would
  // change which items lose their keys, so it is cleared on both sides of each test.
  void SetUp() override { clear_quick_save(); }
  void TearDown() override { clear_quick_save(); }
  static void clear_quick_save() {
    platform::UserDefaults::shared().remove("WexoQuickSaveShortcutKey");
    platform::UserDefaults::shared().remove("WexoQuickSaveShortcutModifiers");
  }
};

// Runs the policy over a View menu and an Image menu and checks which items lose their key. An
// item gives up a chord held by a raster row unless it sends that row's action; an empty action
// counts as a different one. A capital key stands for Shift, so "D" with Ctrl meets Reselect and
// not None.
TEST_F(ShortcutPolicyTest, chords_of_raster_rows_are_released_elsewhere_by_this_table) {
  struct Case {
    const char* title;
    const char* action;
    const char* key;
    unsigned modifiers;
    bool kept;
  };
  const Case cases[] = {
      {"Duplicate", "x_duplicate", "d", cmd, false},        // None holds Ctrl+D
      {"Reselect Elsewhere", "x_other", "D", cmd, false},    // a capital counts as Shift: Reselect
      {"Deselect Twin", "x_select_none", "d", cmd, true},    // the same action as the row
      {"Without Action", "", "d", cmd, false},
      {"Hide Something", "x_hide", "h", cmd, false},         // Hide Edges, kept out of the menu
      {"Delete Backward", "x_delete", "\b", 0, true},        // Edit's Clear protects nothing
      {"Open Other", "x_open_other", "o", opt | cmd, true},  // nor does File's Open As
      {"Unrelated", "x_unrelated", "`", opt | shift | cmd, true},
  };
  // Both menus carry Ctrl+D, but only View may lose it, because Image is one of the menus that own
  // the raster rows.
  std::vector<WexoMenuBarMenu> menus(2);
  menus[0].title = "View";
  for (const Case& c : cases) menus[0].items.push_back(item(c.title, c.action, c.key, c.modifiers));
  WexoMenuBarItem sub = item("Nested", "", "", 0);
  sub.submenu = true;
  sub.children.push_back(item("Inner", "x_inner", "d", cmd));
  // The submenu goes in after the table's items, so index i still matches cases[i] below and
  // back() finds the submenu.
  menus[0].items.push_back(sub);
  menus[1].title = "Image";
  menus[1].items.push_back(item("Inside Image", "x_inside", "d", cmd));

  korvi::testing::LogCapture capture;
  platform::set_min_log_level(platform::LogLevel::Debug);
  const std::vector<std::string> released = apply_shortcut_policy(menus);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(menus[0].items[i].has_key(), cases[i].kept) << cases[i].title;
    EXPECT_EQ(menus[0].items[i].modifiers, cases[i].modifiers) << "the modifier mask stays";
    // A released item moves its key to yielded_key and keeps its modifiers, so the two together
    // are enough to restore the chord. An item that kept its key has nothing there.
    EXPECT_EQ(menus[0].items[i].yielded_key, cases[i].kept ? "" : cases[i].key) << "a vector window gives it back";
  }
  EXPECT_FALSE(menus[0].items.back().children[0].has_key());
  EXPECT_TRUE(menus[1].items[0].has_key()) << "the raster menus keep every chord";
  // Released items are reported in menu order with their full path, nested ones included.
  const std::vector<std::string> expected = {"View ▸ Duplicate", "View ▸ Reselect Elsewhere",
                                             "View ▸ Without Action", "View ▸ Hide Something",
                                             "View ▸ Nested ▸ Inner"};
  EXPECT_EQ(released, expected);
  std::string line = "Menu shortcut policy \u2014 chords released to the Image / Layer / Select menus: ";
  for (std::size_t i = 0; i < expected.size(); ++i) line += (i ? ", " : "") + expected[i];
  bool logged = false;
  // A substring search is used because the captured line may have a level or category in front of
  // the message.
  for (const std::string& l : capture.lines()) logged = logged || l.find(line) != std::string::npos;
  EXPECT_TRUE(logged) << line;
}

TEST_F(ShortcutPolicyTest, the_quick_save_chord_from_the_settings_is_protected) {
  auto run = [](unsigned modifiers) {
    // The policy edits the menus in place, so each run needs a fresh menu; otherwise a key
    // released once would be missing in the following runs.
    std::vector<WexoMenuBarMenu> menus(1);
    menus[0].title = "Window";
    menus[0].items.push_back(item("Backtick", "x_backtick", "`", modifiers));
    apply_shortcut_policy(menus);
    return menus[0].items[0].has_key();
  };
  EXPECT_TRUE(run(cmd));
  platform::UserDefaults::shared().set("WexoQuickSaveShortcutKey", "`");
  platform::UserDefaults::shared().set("WexoQuickSaveShortcutModifiers", static_cast<long long>(cmd));
  EXPECT_FALSE(run(cmd));
  // The stored chord is matched with its exact modifiers: Ctrl+` is taken, Ctrl+Alt+` stays free.
  EXPECT_TRUE(run(opt | cmd));
  // The modifiers are still stored here, so this shows that an empty key alone turns the
  // protection off.
  platform::UserDefaults::shared().set("WexoQuickSaveShortcutKey", "");
  EXPECT_TRUE(run(cmd));
}

TEST_F(ShortcutPolicyTest, nothing_released_writes_no_line) {
  std::vector<WexoMenuBarMenu> menus(1);
  menus[0].title = "Help";
  // Without a key there is no chord to release, so the list stays empty and the log stays silent.
  menus[0].items.push_back(item("Plain", "x_plain", "", 0));
  korvi::testing::LogCapture capture;
  platform::set_min_log_level(platform::LogLevel::Debug);
  EXPECT_TRUE(apply_shortcut_policy(menus).empty());
  for (const std::string& l : capture.lines()) EXPECT_EQ(l.find("shortcut policy"), std::string::npos) << l;
}

TEST_F(ShortcutPolicyTest, an_item_is_its_row_only_when_it_sends_the_rows_action) {
  // Both the row id and the action must match. A wrong action, an unknown id or an empty id gives
  // a null pointer, so callers have to test the result before using it.
  const WexoMenuEntry* none = row_for_menu_item("none", "x_select_none");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->id, "none");
  EXPECT_EQ(row_for_menu_item("none", "x_something_else"), nullptr);
  EXPECT_EQ(row_for_menu_item("no-such-row", "x_select_none"), nullptr);
  EXPECT_EQ(row_for_menu_item("", ""), nullptr);
}

}  // namespace
}  // namespace brenlow

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "Brenlow/models/menus/shortcut_catalogue.h"

namespace brenlow {
namespace {

using Node = WexoShortcutMenuNode;

Node item(std::string title, std::string key = "", unsigned modifiers = kModifierCommand) {
  return {std::move(title), std::move(key), modifiers, false, false, {}};
}
Node sep() { return {"", "", 0, true, false, {}}; }
Node menu(std::string title, std::vector<Node> children, std::string key = "", unsigned modifiers = kModifierCommand) {
  return {std::move(title), std::move(key), modifiers, false, true, std::move(children)};
}

// A small menu bar with the shapes that matter: a nested submenu, an item
// with its own key and a submenu, a separator, an item without a submenu at
// the top and a menu without any key.
std::vector<Node> fake_menu_bar() {
  return {
      item("Stray"),
      menu("File", {item("Save", "s"), item("Save As…", "S"),
                    menu("Export", {item("Save", "s", kModifierCommand | kModifierOption)}), sep(),
                    item("Print", "p")}),
      menu("Edit", {menu("Paste Special", {item("Paste in Place", "v", kModifierCommand | kModifierShift)}, "v",
                         kModifierCommand | kModifierOption),
                    item("Undo", "z")}),
      menu("Empty", {item("No Key")}),
  };
}

struct Shown {
  std::string group;
  std::string name;
  std::string key;
};

std::vector<Shown> flatten(const std::vector<WexoShortcutGroup>& groups) {
  std::vector<Shown> out;
  for (const WexoShortcutGroup& g : groups)
    for (const WexoShortcutRow& r : g.rows) out.push_back({g.title, r.name, r.key});
  return out;
}

TEST(ShortcutCatalogue, RowsGroupsAndFilterOnAFakeMenuBar) {
  const std::vector<WexoShortcutGroup> all = shortcut_catalogue(fake_menu_bar());
  struct Case {
    const char* query;
    std::vector<Shown> rows;
  };
  const std::vector<Case> cases = {
      // Export ▸ Save names its path; upper-case S gains Shift; below a
      // separator rows go on; the Edit submenu's own row comes first.
      {"",
       {{"File", "Save", "Ctrl+S"},
        {"File", "Save As…", "Ctrl+Shift+S"},
        {"File", "Export ▸ Save", "Ctrl+Alt+S"},
        {"File", "Print", "Ctrl+P"},
        {"Edit", "Paste Special", "Ctrl+Alt+V"},
        {"Edit", "Paste Special ▸ Paste in Place", "Ctrl+Shift+V"},
        {"Edit", "Undo", "Ctrl+Z"}}},
      // "file" matches the group title, so every File row stays.
      {"  FILE ",
       {{"File", "Save", "Ctrl+S"},
        {"File", "Save As…", "Ctrl+Shift+S"},
        {"File", "Export ▸ Save", "Ctrl+Alt+S"},
        {"File", "Print", "Ctrl+P"}}},
      {"save", {{"File", "Save", "Ctrl+S"}, {"File", "Save As…", "Ctrl+Shift+S"}, {"File", "Export ▸ Save", "Ctrl+Alt+S"}}},
      // Keys are searched too.
      {"shift+v", {{"Edit", "Paste Special ▸ Paste in Place", "Ctrl+Shift+V"}}},
      {"no such thing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const std::vector<Shown> got = flatten(filter_shortcuts(all, c.query));
    ASSERT_EQ(got.size(), c.rows.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].group, c.rows[k].group);
      EXPECT_EQ(got[k].name, c.rows[k].name);
      EXPECT_EQ(got[k].key, c.rows[k].key);
    }
    // The footer counts the whole catalogue, whatever the query keeps.
    EXPECT_EQ(shortcut_count_text(shortcut_count(all)), "7 shortcuts");
  }
  EXPECT_EQ(no_shortcuts_text("  No Such "), "No shortcuts match “  No Such ”.");
  // Ids are fresh per row.
  std::set<std::string> ids;
  for (const WexoShortcutGroup& g : all)
    for (const WexoShortcutRow& r : g.rows) ids.insert(r.id);
  EXPECT_EQ(ids.size(), 7u);
}

TEST(ShortcutCatalogue, EmptyMenuBarShowsTheEmptyForms) {
  const std::vector<WexoShortcutGroup> none = shortcut_catalogue({});
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(shortcut_count_text(shortcut_count(none)), "0 shortcuts");
  EXPECT_EQ(no_shortcuts_text(""), "No shortcuts match “”.");
}

TEST(ShortcutCatalogue, KeyNames) {
  struct Case {
    std::string key;
    unsigned modifiers;
    const char* text;
  };
  const unsigned all = kModifierControl | kModifierOption | kModifierShift | kModifierCommand;
  const std::vector<Case> cases = {
      {"k", kModifierCommand | kModifierOption | kModifierShift, "Ctrl+Alt+Shift+K"},
      {"k", all, "Meta+Ctrl+Alt+Shift+K"},
      {"\r", kModifierCommand, "Ctrl+Return"},
      {"\x03", 0, "Return"},
      {"\b", kModifierCommand, "Ctrl+Backspace"},
      {"\x7f", 0, "Backspace"},
      {"\t", kModifierControl, "Meta+Tab"},
      {"\x1b", 0, "Esc"},
      {" ", kModifierCommand, "Ctrl+Space"},
      {"\xEF\x9C\x80", 0, "Up"},            // U+F700
      {"\xEF\x9C\x83", kModifierShift, "Shift+Right"},  // U+F703
      {"\xEF\x9C\x84", 0, "F1"},            // U+F704
      {"\xEF\x9C\xA6", 0, "F35"},           // U+F726
      {"\xEF\x9C\xA8", 0, "Del"},           // U+F728
      {"F5", 0, "F5"},
      {"\xEF\x9C\xA9", kModifierCommand, "Ctrl+Home"},  // U+F729
      {"?", kModifierCommand, "Ctrl+?"},
      {"\\", 0, "\\"},
      {"é", kModifierCommand, "Ctrl+é"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shortcut_key_text(c.key, c.modifiers), c.text);
  }
}

}  // namespace
}  // namespace brenlow

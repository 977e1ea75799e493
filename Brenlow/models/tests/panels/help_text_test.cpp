/*
 * Feeds small hand-built menu trees to the help text builder and checks the flat list of styled
 * pieces it returns. The helpers make the tree nodes, cut one section out of the list by its
 * heading and turn its pieces into plain text, so that whole sections compare as strings. One test
 * follows a full menu bar through the shortcut and menu listings; the other passes no facts and no
 * menus and checks the fallbacks, the tool rows and the feedback section.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "Brenlow/models/dialogs/help_text.h"

namespace brenlow {
namespace {

using Node = WexoShortcutMenuNode;
using S = WexoHelpStyle;

Node item(std::string title, std::string key = "", unsigned modifiers = kModifierCommand) {
  // The two flags mark a separator and a submenu, in that order; sep() and menu() set one each.
  return {std::move(title), std::move(key), modifiers, false, false, {}};
}
Node sep() { return {"", "", 0, true, false, {}}; }
Node menu(std::string title, std::vector<Node> children) {
  return {std::move(title), "", kModifierCommand, false, true, std::move(children)};
}

// The pieces from the heading `title` up to the next heading.
std::vector<WexoHelpPiece> section(const std::vector<WexoHelpPiece>& all, const std::string& title) {
  auto start = std::find_if(all.begin(), all.end(), [&](const WexoHelpPiece& p) {
    return p.style == S::heading && p.text == title;
  });
  // A failed EXPECT does not stop the function, so the return below is needed to keep start + 1
  // from going past the end.
  EXPECT_NE(start, all.end()) << title;
  if (start == all.end()) return {};
  // The last section has no heading after it and runs to the end of the list.
  auto end = std::find_if(start + 1, all.end(), [](const WexoHelpPiece& p) { return p.style == S::heading; });
  return {start + 1, end};
}

std::string dump(const std::vector<WexoHelpPiece>& pieces) {
  std::string out;
  for (const WexoHelpPiece& p : pieces) {
    // Titles and section headings are left out and links do not show, so the tests check those on
    // the pieces themselves.
    switch (p.style) {
      case S::menu_heading: out += "# " + p.text + "\n"; break;
      case S::row: out += p.text + " = " + p.value + "\n"; break;
      case S::body: out += p.text + "\n"; break;
      default: break;
    }
  }
  return out;
}

TEST(HelpText, GeneratedSectionsFollowTheMenuBar) {
  std::vector<Node> many;
  // Thirteen is one more than the menu listing shows. The items have no key, so Window gets no
  // heading among the shortcuts.
  for (int k = 1; k <= 13; ++k) many.push_back(item("Item " + std::to_string(k)));
  // Lonely has a key but sits in the bar itself instead of in a menu, so neither section mentions
  // it.
  const std::vector<Node> bar = {
      item("Lonely", "x"),
      menu("File", {item("Save", "s"), item("Save Copy", "S"), sep(), item("  Close\t", "w"), item("   ", "q"),
                    menu("Export", {item("PNG", "e", kModifierCommand | kModifierShift)})}),
      menu("Help", {menu("Tools", {item("Selection", "v", 0)}), item("Korvi Help", "?")}),
      menu("Window", many),
      menu("Empty", {}),
  };
  const std::vector<WexoHelpPiece> text = build_help_text({"Korvi", "2.1", "77", "beta"}, bar);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0].style, S::title);
  EXPECT_EQ(text[0].text, "Korvi Help");
  EXPECT_EQ(text[1].text, "Version 2.1 (build 77) — beta");

  // Upper-case S gains Shift; blanks are trimmed and blank titles skipped;
  // a submenu gives a path, never a row of its own; Tools is left out.
  EXPECT_EQ(dump(section(text, "Keyboard Shortcuts")),
            "Every command in the menu bar that carries a key equivalent, grouped by its menu. This list is read "
            "from the menus themselves, so it always matches this build.\n"
            "# File\nSave = Ctrl+S\nSave Copy = Ctrl+Shift+S\nClose = Ctrl+W\nExport ▸ PNG = Ctrl+Shift+E\n"
            "# Help\nKorvi Help = Ctrl+?\n");

  // Twelve titles at most, then an ellipsis; submenus marked; blank titles
  // count towards nothing but an untrimmed blank still counts as more.
  const std::string menus = dump(section(text, "Menus"));
  // File has five titles that are not empty, counting the one made of three spaces, but only four
  // are shown, hence the ellipsis.
  EXPECT_NE(menus.find("# File\nSave, Save Copy, Close, Export ▸, …\n"), std::string::npos) << menus;
  EXPECT_NE(menus.find("# Help\nTools ▸, Korvi Help\n"), std::string::npos) << menus;
  EXPECT_NE(menus.find("# Window\nItem 1, Item 2, Item 3, Item 4, Item 5, Item 6, Item 7, Item 8, Item 9, Item 10, "
                       "Item 11, Item 12, …\n"),
            std::string::npos)
      << menus;
  EXPECT_EQ(menus.find("# Empty"), std::string::npos);
  EXPECT_EQ(menus.find("Lonely"), std::string::npos);
}

TEST(HelpText, ToolsAndFallbacks) {
  const std::vector<WexoHelpPiece> text = build_help_text({"", "", "", ""}, {});
  EXPECT_EQ(text[0].text, "Korvi Help");
  EXPECT_NE(text[1].style, S::body);  // no version line
  std::vector<WexoHelpPiece> tools = section(text, "Tools");
  std::erase_if(tools, [](const WexoHelpPiece& p) { return p.style != S::row; });
  // Stops the test on a wrong count, since the indexes below go up to 23.
  ASSERT_EQ(tools.size(), 24u);
  EXPECT_EQ(tools[0].text, "Selection");
  EXPECT_EQ(tools[0].value, "V");
  // A tool without a key shows a dash in its row instead of an empty value.
  EXPECT_EQ(tools[3].value, "—");
  EXPECT_EQ(tools[6].text, "Line");
  EXPECT_EQ(tools[6].value, "\\");
  EXPECT_EQ(tools[23].text, "Zoom");
  EXPECT_EQ(tools[23].value, "Z");
  // Cuts the section after its first line break, which drops the introduction and leaves only what
  // is said for an empty menu bar.
  EXPECT_EQ(dump(section(text, "Keyboard Shortcuts")).substr(dump(section(text, "Keyboard Shortcuts")).find('\n') + 1),
            "No keyboard shortcuts are installed in the menu bar.\n");
  // One version value alone keeps its gap.
  EXPECT_EQ(build_help_text({"Korvi", "", "9", "x"}, {})[1].text, "Version  (build 9) — x");
  // The privacy paragraph names the log tail; a link leads to the window.
  const std::vector<WexoHelpPiece> feedback = section(text, "Sending Feedback");
  EXPECT_TRUE(std::any_of(feedback.begin(), feedback.end(),
                          [](const WexoHelpPiece& p) { return p.text.find("the app's log") != std::string::npos; }));
  EXPECT_TRUE(std::any_of(feedback.begin(), feedback.end(),
                          [](const WexoHelpPiece& p) { return p.link == kHelpFeedbackWindowLink; }));
}

}  // namespace
}  // namespace brenlow

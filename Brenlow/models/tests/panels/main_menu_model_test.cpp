/*
 * Checks the one menu description that raster and vector windows share. The menu tree is flattened
 * into entries with a path such as "Edit ▸ Clear", and the tests look items up by path, group them
 * by chord or by command, or compare a whole menu line by line. Whether an item counts as enabled
 * is decided by its row's gate against a snapshot of the document. The later tests cover the key
 * handling around the menu: which keys are typing, which chord opens which palette, and the quick
 * save chord kept in the user defaults.
 */
#include <gtest/gtest.h>

#include <map>

#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "platform/user_defaults.h"

namespace brenlow {
namespace {

// Undo, redo, reselect, clipboard and last filter are switched on in each snapshot, so their gates
// do not hide a chord clash. A background layer means a single layer with nothing below it and no
// transparency; otherwise there are three layers with a pixel layer below.
WexoDocState raster(photodoc::Mode mode, int layer_kind, bool background, bool selection, bool channel_target) {
  WexoDocState s;
  s.isDivuz = true;
  s.mode = mode;
  s.rows = 100;
  s.cols = 100;
  s.channelCount = mode == photodoc::Mode::RGB ? 3 : 1;
  s.layerKind = layer_kind;
  s.layerCount = background ? 1 : 3;
  s.visibleLayerCount = s.layerCount;
  s.isBackgroundLayer = background;
  s.selectedLayerCount = 1;
  s.hasSelection = selection;
  s.isRectSelection = selection;
  s.canReselect = true;
  s.hasLayerBelow = !background;
  s.layerBelowIsPixel = !background;
  s.activeLayerHasTransparency = !background;
  s.isChannelTarget = channel_target;
  s.hasClipboardImage = true;
  s.hasLastFilter = true;
  s.canUndo = s.canRedo = true;
  return s;
}

// Whether an item can be enabled in a window with this snapshot: items made
// from rows by their gate, every other item with an action as if its
// command were there.
bool can_be_enabled(const WexoMenuBarItem& item, const WexoDocState& state) {
  // An item without an action sends nothing, so it cannot compete for a chord.
  if (item.action.empty()) return false;
  if (item.row) return item.row->tag == WexoMenuTag::wired && item.row->is_enabled(state);
  return true;
}

TEST(MainMenuModel, no_chord_is_held_by_two_items_that_can_be_enabled_at_once) {
  // Two items may share a chord as long as no one state enables both, so the fixtures vary mode,
  // layer kind, selection and channel target. A new gate that depends on something else needs a
  // fixture that opens it.
  const std::vector<WexoDocState> fixtures = {
      WexoDocState::empty(),
      raster(photodoc::Mode::RGB, 1, true, false, false),
      raster(photodoc::Mode::RGB, 1, false, true, false),
      raster(photodoc::Mode::Indexed, 1, true, true, false),
      raster(photodoc::Mode::Grayscale, 2, false, true, true),
      raster(photodoc::Mode::CMYK, 3, false, true, false),
  };
  // The entries hold pointers to the items and are used after the loop, so they rely on the menu
  // model outliving the call that returned it.
  std::map<std::string, std::vector<WexoMenuBarEntry>> by_chord;
  for (const WexoMenuBarEntry& entry : menu_bar_entries(main_menu_model())) {
    if (!entry.item->has_key()) continue;
    std::string key = entry.item->key;
    // A single letter is lowered so that "T" and "t" count as one key; longer names such as F5
    // stay as they are. The cast keeps a byte above 127 from reaching tolower as a negative
    // number.
    if (key.size() == 1) key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    // Key and modifiers together make the chord, so Command+4 and Command+Option+4 land in
    // different groups.
    by_chord[key + "/" + std::to_string(entry.item->modifiers)].push_back(entry);
  }
  std::vector<std::string> clashes;
  for (const auto& [chord, holders] : by_chord) {
    for (const WexoDocState& state : fixtures) {
      // Holders sending the same action are one command under two titles.
      std::map<std::string, std::string> enabled;
      for (const WexoMenuBarEntry& entry : holders) {
        // Keyed by action, and emplace keeps the first path, so two items sending the same action
        // leave one entry and are no clash.
        if (can_be_enabled(*entry.item, state)) enabled.emplace(entry.item->action, entry.path);
      }
      // Two or more different actions on one chord is a clash. The message names the first two in
      // action order, even when there are more.
      if (enabled.size() > 1) clashes.push_back(enabled.begin()->second + " and " + std::next(enabled.begin())->second);
    }
  }
  // Failures are added one by one, so a single run shows every clash found and not just the first.
  for (const std::string& c : clashes) ADD_FAILURE() << c;
}

// A command has one item in a menu: two rows for one command (a static item
// beside the raster row that sends the same action) read as two commands.
TEST(MainMenuModel, a_menu_lists_each_command_once) {
  std::map<std::string, std::vector<std::string>> by_command;
  for (const WexoMenuBarEntry& entry : menu_bar_entries(main_menu_model())) {
    const WexoMenuBarItem& item = *entry.item;
    // Separators, submenus and items with no action are not commands. Left in, those with the same
    // empty action would be counted as repeats of each other.
    if (item.separator || item.submenu || item.action.empty()) continue;
    // Cuts the path at its last arrow to get the menu that holds the item. The same command in two
    // different menus is allowed, as with Select ▸ All and Edit ▸ Select All.
    const std::string parent = entry.path.substr(0, entry.path.rfind(" \u25b8 "));
    // Rows that share an action are told apart by their row ids.
    by_command[parent + "|" + item.action + "|" + item.row_id].push_back(entry.path);
  }
  for (const auto& [command, paths] : by_command) {
    if (paths.size() > 1) ADD_FAILURE() << paths[0] << " and " << paths[1] << " send one command";
  }
  // A window shows one item of each: a raster window its table row, a
  // vector window its own Define Brush from Selection and Define Pattern….
  for (const char* stem : {"Define Brush", "Define Pattern"}) {
    for (const bool vector_window : {false, true}) {
      int items = 0;
      for (const WexoMenuBarEntry& entry : menu_bar_entries(main_menu_model())) {
        // A raster window leaves out the vector_only items and a vector window the raster_only
        // ones. Items with neither flag appear in both and are counted in both passes.
        const bool shown = vector_window ? !entry.item->raster_only : !entry.item->vector_only;
        // Matching by prefix catches the differing titles, so "Define Brush" and "Define Brush
        // from Selection" fall under one stem.
        if (shown && entry.path.starts_with(std::string("Edit \u25b8 ") + stem)) ++items;
      }
      EXPECT_EQ(items, 1) << stem << " " << vector_window;
    }
  }
}

TEST(MainMenuModel, menus_stand_in_product_order_and_raster_rows_win_their_chords) {
  std::vector<std::string> titles;
  for (const WexoMenuBarMenu& menu : main_menu_model()) titles.push_back(menu.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "Mode", "Image", "Layer", "Select", "Filter", "View",
                                              "Object", "Type", "Effect", "Window", "Help"}));
  // Indexing this map with a path the menu lacks inserts a null pointer, so a question about
  // whether an item exists has to go through count.
  std::map<std::string, const WexoMenuBarItem*> by_path;
  for (const WexoMenuBarEntry& entry : menu_bar_entries(main_menu_model())) by_path[entry.path] = entry.item;
  ASSERT_TRUE(by_path.count("Image ▸ Posterize…"));
  EXPECT_FALSE(by_path["Image ▸ Posterize…"]->has_key());
  EXPECT_EQ(by_path["Layer ▸ New ▸ Layer Via Copy"]->key, "j");
  EXPECT_EQ(by_path["Layer ▸ New ▸ Layer Via Copy"]->modifiers, kModifierCommand);
  // Raster rows keep their chords; the other holders lose them.
  EXPECT_EQ(by_path["Select ▸ All"]->key, "a");
  EXPECT_EQ(by_path["Edit ▸ Select All"]->key, "a") << "the same action as Select ▸ All";
  EXPECT_EQ(by_path["Filter ▸ Last Filter"]->key, "f");
  // An item that loses its chord stays in the menu with no key of its own.
  EXPECT_FALSE(by_path["Edit ▸ Paste In Front"]->has_key());
  EXPECT_FALSE(by_path["Window ▸ Character"]->has_key()) << "Ctrl+T is Free Transform";
  ASSERT_TRUE(by_path.count("Edit ▸ Free Transform"));
  EXPECT_EQ(by_path["Edit ▸ Free Transform"]->key, "t");
  EXPECT_EQ(by_path["Edit ▸ Free Transform"]->modifiers, kModifierCommand);
  // Backspace with no modifiers at all, which is why the modifiers are compared with 0 as well as
  // the key.
  EXPECT_EQ(by_path["Edit ▸ Clear"]->key, "\b");
  EXPECT_EQ(by_path["Edit ▸ Clear"]->modifiers, 0u);
  EXPECT_EQ(by_path["Edit ▸ Select ▸ Select Again"]->modifiers, kModifierCommand);
  EXPECT_EQ(by_path["Edit ▸ Select ▸ Same Style"]->modifiers, kModifierControl | kModifierShift | kModifierCommand);
  EXPECT_TRUE(by_path.count("Filter ▸ Blur ▸ Gaussian Blur…"));
  EXPECT_TRUE(by_path.count("Filter ▸ AI (Nuvra) ▸ Depth Map"));
  // Every AI kind has its row.
  for (const char* row : {"Select Subject…", "Remove Background", "Isolate Background…", "Remove Object…",
                          "Decompose to Layers…", "Upscale…", "Generative Fill…", "Edit with Prompt…", "Outpaint…"})
    EXPECT_TRUE(by_path.count(std::string("Filter ▸ AI (Nuvra) ▸ ") + row)) << row;
  // The Adjust row stays out of the menu; the palette has its Window item.
  EXPECT_FALSE(by_path.count("Image ▸ Adjust ▸ Color Wheels…"));
  EXPECT_EQ(by_path["Window ▸ Color Wheels"]->action, "x_toggle_color_wheels_palette");
  EXPECT_EQ(by_path["Window ▸ Color Wheels"]->palette, "Color Wheels");
  EXPECT_TRUE(by_path["View ▸ Hide Template"]->action.empty());
  // The count has to change together with any palette added to or removed from the Window menu.
  EXPECT_EQ(palette_menu_items().size(), 34u);
  EXPECT_EQ(by_path["Window ▸ Hatch"]->action, "x_toggle_hatch_palette");
  EXPECT_EQ(by_path["Window ▸ Beta Tools"]->palette, "Beta Tools");
  EXPECT_EQ(by_path["Window ▸ Symbols"]->palette, "Symbols");
  EXPECT_EQ(by_path["Window ▸ Pattern"]->palette, "Pattern");
  EXPECT_EQ(by_path["Window ▸ Colors"]->action, "x_toggle_colors_palette");
  EXPECT_EQ(by_path["Window ▸ Links"]->action, "x_toggle_links_palette");
  EXPECT_EQ(by_path["Window ▸ Links"]->palette, "Links");
  // The vector editor's own menus.
  for (const char* path : {"Object ▸ Arrange ▸ Bring to Front", "Object ▸ Group", "Object ▸ Show All",
                           "Object ▸ Compound Paths ▸ Make", "Object ▸ Clipping Mask ▸ Release",
                           "Object ▸ Crop Marks ▸ Make", "Object ▸ Blend ▸ Make", "Object ▸ Pathfinder ▸ Divide",
                           "Type ▸ Create Outlines", "View ▸ Outline", "View ▸ Display Performance ▸ Typical Display (256 px)"})
    EXPECT_TRUE(by_path.count(path)) << path;
  EXPECT_TRUE(by_path["Object ▸ Path ▸ Reorient Path"]->tip.empty());
  EXPECT_TRUE(by_path["Effect ▸ Stylize ▸ Drop Shadow…"]->tip.empty());
  EXPECT_TRUE(by_path["Object ▸ Path ▸ Round Selected Corners…"]->tip.empty());
  EXPECT_TRUE(by_path["Type ▸ Fit Headline"]->tip.empty());
  EXPECT_TRUE(by_path["Type ▸ Wrap ▸ Make"]->tip.empty());
  EXPECT_TRUE(by_path["Type ▸ Threaded Text ▸ Create"]->tip.empty());
  EXPECT_EQ(by_path["Window ▸ AI Script Console"]->action, "x_toggle_ai_script_console");
  EXPECT_EQ(by_path["Window ▸ AI Script Console"]->palette, "AI Script Console");

  // Select ▸ Defringe… and Filter ▸ Optics ▸ Defringe… share the id; each
  // item keeps its own row, so the Optics one is judged by the filter gate,
  // in RGB documents only.
  const WexoMenuBarItem* optics = by_path["Filter ▸ Optics ▸ Defringe…"];
  // Both pointers are checked before use: the item must be found, and it must have been made from
  // a table row.
  ASSERT_TRUE(optics && optics->row);
  EXPECT_EQ(optics->row->selector, "x_filter_run:");
  // Gates can be compared as values, so the full condition is checked here, and not just its
  // result for one document.
  EXPECT_EQ(optics->row->gate, gate::all({WexoMenuGate::filter_gate(), gate::modeIn({photodoc::Mode::RGB})}));
  EXPECT_EQ(by_path["Select ▸ Defringe…"]->row->selector, "x_select_defringe");
}

TEST(MainMenuModel, typing_keys_and_palette_chords) {
  // Option and Shift change which character is typed, so those keys still belong to a text field.
  // Command or Control turns the key into a shortcut.
  EXPECT_TRUE(is_typing_key("a", kModifierOption));
  EXPECT_TRUE(is_typing_key("m", 0));
  // Two bytes in UTF-8 but one character, so the test is on characters. Two characters, as in "ab"
  // below, are not one key.
  EXPECT_TRUE(is_typing_key("é", kModifierShift));
  EXPECT_FALSE(is_typing_key("a", kModifierCommand));
  EXPECT_FALSE(is_typing_key("a", kModifierControl));
  EXPECT_FALSE(is_typing_key("\x7f", 0));
  EXPECT_FALSE(is_typing_key("\t", 0));
  EXPECT_FALSE(is_typing_key("\b", 0));
  EXPECT_FALSE(is_typing_key("\xef\x9c\x80", 0)) << "U+F700, an arrow key";
  EXPECT_FALSE(is_typing_key("", 0));
  EXPECT_FALSE(is_typing_key("ab", 0));

  const auto& toggles = palette_menu_items();
  // The same key leads to different palettes by its modifiers, and with none it leads nowhere. An
  // empty name means that no palette claims the chord.
  EXPECT_EQ(route_key_equivalent("4", kModifierCommand, toggles), "Layers");
  EXPECT_EQ(route_key_equivalent("4", kModifierCommand | kModifierOption, toggles), "Channels");
  EXPECT_EQ(route_key_equivalent("4", 0, toggles), "");
  EXPECT_EQ(route_key_equivalent("4", kModifierCommand, {}), "");
  // The Character item shows no key in the menu because Free Transform holds Command+T, yet asking
  // the palette list still finds it. The capital letter shows that case does not matter.
  EXPECT_EQ(route_key_equivalent("T", kModifierCommand, toggles), "Character");
}

TEST(MainMenuModel, quick_save_chord_comes_from_the_settings) {
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  // The defaults object is shared by the whole process, so the keys are cleared first and removed
  // again at the end. A value left behind could change what another test reads.
  defaults.remove("WexoQuickSaveShortcutKey");
  defaults.remove("WexoQuickSaveShortcutModifiers");
  EXPECT_EQ(quick_save_shortcut(), (std::pair<std::string, unsigned>{"s", kModifierOption | kModifierShift | kModifierCommand}));
  defaults.set("WexoQuickSaveShortcutKey", "e");
  // A negative number cannot be a set of modifier flags, so it is read as none while the stored
  // key is kept.
  defaults.set("WexoQuickSaveShortcutModifiers", -1);
  EXPECT_EQ(quick_save_shortcut(), (std::pair<std::string, unsigned>{"e", 0u}));
  // Function and the stray low bit are masked off and Command alone remains, so a stored chord can
  // still equal one written with the plain flags.
  defaults.set("WexoQuickSaveShortcutModifiers", static_cast<long long>(kModifierCommand | kModifierFunction | 0x1));
  EXPECT_EQ(quick_save_shortcut(), (std::pair<std::string, unsigned>{"e", kModifierCommand}));
  // An empty key means no shortcut. The modifiers come back as 0 too, although the Command flag
  // stored above is still in the settings.
  defaults.set("WexoQuickSaveShortcutKey", "");
  EXPECT_EQ(quick_save_shortcut(), (std::pair<std::string, unsigned>{"", 0u}));
  defaults.remove("WexoQuickSaveShortcutKey");
  defaults.remove("WexoQuickSaveShortcutModifiers");
}

// One line per menu row: what the user sees and what the row sends.
std::string window_row_line(const WexoMenuBarItem& i) {
  // A separator is reduced to a dash, so its place in the menu is checked along with the items.
  if (i.separator) return "-";
  // Empty fields keep their bars, so an item without a key reads "||0|" and a value cannot slip
  // into the next field unseen.
  return i.title + "|" + i.action + "|" + i.key + "|" + std::to_string(i.modifiers) + "|" + i.yielded_key + "|" +
         i.palette + "|" + (i.checkable ? "check" : "");
}

TEST(MainMenuModel, window_menu_palette_rows_keep_their_order_titles_and_keys) {
  // The pointer is used after the loop that sets it, so the menu list must outlive the loop.
  const WexoMenuBarMenu* window = nullptr;
  for (const WexoMenuBarMenu& menu : main_menu_model()) {
    if (menu.title == "Window") window = &menu;
  }
  ASSERT_TRUE(window);
  // In the numbers below 1048576 is Command and 1572864 is Command with Option, as Layers and
  // Channels on the 4 key show. Character and Align have an empty key and carry the letter in the
  // field after the modifiers.
  std::vector<std::string> lines;
  for (const WexoMenuBarItem& i : window->items) lines.push_back(window_row_line(i));
  // Title|action|key|modifiers|key given up to a raster row|palette|checkable.
  const std::vector<std::string> expected = {
      "Workspace|x_workspace_menu||0|||",
      "Minimize All|x_minimize_all_windows_menu:||0|||",
      "Full View|x_window_full_view_menu:||0|||",
      "Centered View|x_window_centered_view_menu:||0|||",
      "-",
      "Toolbox|x_toggle_tools_palette|1|1572864||Tools|check",
      "Control Palette|x_toggle_control_palette|2|1048576||Control Palette|check",
      "-",
      "Swatches|x_toggle_swatches_palette|F5|0||Swatches|check",
      "Gradient|x_toggle_gradient_palette|F6|0||Gradient|check",
      "Pattern|x_toggle_pattern_palette||0||Pattern|check",
      "Hatch|x_toggle_hatch_palette||0||Hatch|check",
      "Brushes|x_toggle_brushes_palette|5|1048576||Brushes|check",
      "Symbols|x_toggle_symbols_palette||0||Symbols|check",
      "Stroke|x_toggle_stroke_palette|7|1048576||Stroke|check",
      "Transparency|x_toggle_transparency_palette|8|1048576||Transparency|check",
      "Colors|x_toggle_colors_palette||0||Colors|check",
      "Character|x_toggle_character_palette||1048576|t|Character|check",
      "Paragraph|x_toggle_paragraph_palette|t|1572864||Paragraph|check",
      "Align|x_toggle_align_palette||1572864|a|Align|check",
      "Transform|x_toggle_transform_palette||0||Transform|check",
      "Info|x_toggle_info_palette|9|1048576||Info|check",
      "Layers|x_toggle_layers_palette|4|1048576||Layers|check",
      "Links|x_toggle_links_palette||0||Links|check",
      "Channels|x_toggle_channels_palette|4|1572864||Channels|check",
      "Paths|x_toggle_paths_palette|7|1572864||Paths|check",
      "Histogram|x_toggle_histogram_palette|8|1572864||Histogram|check",
      "History|x_toggle_history_palette|9|1572864||History|check",
      "Filters|x_toggle_filters_palette||0||Filters|check",
      "Scopes|x_toggle_scopes_palette||0||Scopes|check",
      "Color Wheels|x_toggle_color_wheels_palette||0||Color Wheels|check",
      "Actions|x_toggle_actions_palette||0||Actions|check",
      "Navigator|x_toggle_navigator_palette|F8|131072||Navigator|check",
      "Pathfinder|x_toggle_pathfinder_palette|p|1572864||Pathfinder|check",
      "Spray|x_toggle_spray_palette||0||Spray|check",
      "Scripts|x_toggle_scripts_palette||0||Scripts|check",
      "AI Script Console|x_toggle_ai_script_console||0||AI Script Console|check",
      "Feedback|x_toggle_feedback_palette|f|1572864||Feedback|check",
      "Beta Tools|x_toggle_beta_tools_palette||0||Beta Tools|check",
      "-",
      "Sample|x_toggle_sample_palette||0||Sample|check",
      "Debug|x_toggle_debug_palette||0||Debug|check",
      "Errors|x_show_errors||0|||",
      "Reset All Palettes…|x_reset_palettes_menu||0|||",
  };
  // The lists are compared whole, so a new, moved or renamed item has to be entered above at its
  // exact place.
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace brenlow

#pragma once

// The right-click menu of a vector scene as data: its entries in order
// (separators and the Transparency submenu included), when each is enabled
// and which request each runs. The widget builds the menu from it anew at
// every right click.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skiabridge {

struct CanvasMenuEntry {
  enum class Kind : unsigned char { command, separator, submenu };
  Kind kind = Kind::command;
  const char* title = "";
  // The command name; empty for separators and the submenu.
  const char* command = "";
  // Freedesktop icon-theme name; empty for none.
  const char* icon = "";
  // A key equivalent shown beside the title (Qt's portable text), or empty.
  const char* shortcut = "";
};

// The menu's entries, top to bottom.
const std::vector<CanvasMenuEntry>& canvas_menu_entries();
// The Transparency submenu's values, in percent.
const std::vector<int>& canvas_menu_opacities();

// What enabling reads of the canvas and its window.
struct CanvasMenuState {
  bool sceneShown = false;
  std::size_t selected = 0;
  bool canPaste = false;
  bool hasGroup = false;
  bool hasOwnTransform = false;
};

// An entry is enabled only when it has a command to run.
bool canvas_menu_enabled(std::string_view command, const CanvasMenuState& state);

// The request an entry sends: an editor action ("cut", "delete",
// "opacity:50") or a window action ("x_group", "x_bring_to_front").
struct CanvasMenuRequest {
  bool window = false;
  std::string name;
  // The canvas runs it itself ("reset_pivot").
  bool canvas = false;
};
// `value` is the opacity's percent for "opacity"; none for unknown commands.
bool canvas_menu_request(std::string_view command, int value, CanvasMenuRequest* out);

}  // namespace skiabridge

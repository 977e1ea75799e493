/*
 * Defines the canvas context menu, says when a command is enabled, and translates a chosen command
 * into a request. canvas_menu_request is the single place that knows which commands can run, and
 * canvas_menu_enabled asks it first, so a command it does not translate is never enabled.
 */
#include "SkiaBridge/canvas-tools/canvas_context_menu.h"

#include <utility>

namespace skiabridge {

namespace {

using Kind = CanvasMenuEntry::Kind;

// Commands that go to the window as its actions; the other runnable ones are
// editor actions of the same name.
constexpr std::pair<std::string_view, const char*> kWindowActions[] = {
    {"group", "x_group"},           {"ungroup", "x_ungroup"},           {"move_up", "x_bring_forward"},
    {"move_down", "x_send_backward"}, {"move_top", "x_bring_to_front"}, {"move_bottom", "x_send_to_back"},
};
constexpr std::string_view kEditorActions[] = {"cut", "copy", "paste", "delete", "reset_transform", "opacity"};

}  // namespace

const std::vector<CanvasMenuEntry>& canvas_menu_entries() {
  // Built once on first use and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<CanvasMenuEntry> entries = {
      {Kind::command, "Cut", "cut", "edit-cut"},
      {Kind::command, "Copy", "copy", "edit-copy"},
      {Kind::command, "Paste", "paste", "edit-paste"},
      {Kind::command, "Delete", "delete", "edit-delete"},
      {Kind::separator},
      {Kind::command, "Group", "group", "object-group"},
      {Kind::command, "Ungroup", "ungroup", "object-ungroup"},
      {Kind::separator},
      {Kind::command, "Bring to Front", "move_top", "go-top"},
      {Kind::command, "Bring Forward", "move_up", "go-up"},
      {Kind::command, "Send Backward", "move_down", "go-down"},
      {Kind::command, "Send to Back", "move_bottom", "go-bottom"},
      {Kind::separator},
      {Kind::submenu, "Transparency", "", "weather-few-clouds"},
      {Kind::separator},
      {Kind::command, "Reset Pivot", "reset_pivot", "find-location"},
      {Kind::command, "Reset Transformation", "reset_transform", "edit-undo"},
      {Kind::command, "Fit Frame to Text", "fit_rect", "zoom-fit-best", "Ctrl+Alt+C"},
  };
  return entries;
}

const std::vector<int>& canvas_menu_opacities() {
  static const std::vector<int> values = {100, 90, 75, 50, 30, 25, 10, 0};
  return values;
}

bool canvas_menu_request(std::string_view command, int value, CanvasMenuRequest* out) {
  // Handled ahead of the tables because it is the one request that sets the third field.
  if (command == "reset_pivot") {
    *out = {false, std::string(command), true};
    return true;
  }
  for (const auto& [name, action] : kWindowActions) {
    if (name == command) {
      *out = {true, action};
      return true;
    }
  }
  for (std::string_view name : kEditorActions) {
    if (name == command) {
      *out = {false, command == "opacity" ? "opacity:" + std::to_string(value) : std::string(command)};
      return true;
    }
  }
  return false;
}

bool canvas_menu_enabled(std::string_view command, const CanvasMenuState& state) {
  CanvasMenuRequest request;
  // The request is built just to learn whether the command can run, then thrown away, so the value
  // 0 has no effect.
  if (!state.sceneShown || !canvas_menu_request(command, 0, &request)) return false;
  if (command == "paste") return state.canPaste;
  if (command == "reset_transform") return state.hasOwnTransform;
  if (command == "ungroup") return state.hasGroup;
  // The remaining commands need at least one selected node; paste was answered above because it
  // also makes sense with nothing selected.
  return state.selected > 0;
}

}  // namespace skiabridge

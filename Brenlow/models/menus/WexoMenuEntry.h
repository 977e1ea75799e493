#pragma once

// One row of the raster menu table: a menu item's id, English title,
// shortcut and action with the condition that enables it. Rows are constant
// values built once; submenu rows hold their children.

#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/menus/WexoMenuGate.h"

namespace brenlow {

// Modifier bits of a key equivalent, with the platform's values. On Linux
// Command is Ctrl, Option is Alt and Control is Meta.
enum WexoKeyModifier : unsigned {
  kModifierShift = 0x20000,
  kModifierControl = 0x40000,
  kModifierOption = 0x80000,
  kModifierCommand = 0x100000,
  kModifierFunction = 0x800000,
};
inline constexpr unsigned kDeviceIndependentModifiers =
    kModifierShift | kModifierControl | kModifierOption | kModifierCommand;

// Rows that nothing implements yet are shown and always disabled.
enum class WexoMenuTag { wired, stub, dialog };

struct WexoMenuEntry {
  std::string id;
  std::string title;
  std::optional<int> commandNumber;
  // One character; "\b" is the backspace key. Absent: no shortcut.
  std::optional<std::string> key;
  unsigned modifiers = kModifierCommand;
  // The action; one ending in ":" reads the row id from its sender.
  std::optional<std::string> selector;
  WexoMenuGate gate;
  WexoMenuTag tag = WexoMenuTag::wired;
  std::optional<std::string> dialog;
  std::optional<std::string> tip;
  bool isDivider = false;
  std::vector<WexoMenuEntry> children;
  bool isToggle = false;
  bool inMenu = true;

  // This row (children kept) followed by its children flattened, depth first.
  std::vector<const WexoMenuEntry*> flattened() const;
  // Dividers hold; rows with neither selector nor children never do;
  // otherwise the gate decides. The tag is not looked at.
  bool is_enabled(const WexoDocState& state) const;
  // The modifier mask that applies: none without a key.
  unsigned effective_modifiers() const { return key && !key->empty() ? modifiers : 0; }

  static WexoMenuEntry divider(std::string id);
};

// The rows in ascending order of their titles (plain string comparison).
std::vector<WexoMenuEntry> sorted_by_title(std::vector<WexoMenuEntry> rows);

// Whether a row counts as enabled for a command: it exists, is wired and
// its gate holds.
bool row_enabled_now(std::string_view id, const WexoDocState& state);

}  // namespace brenlow

/*
 * Ties a listed tool to a user-defaults key and keeps the remembered face there as a raw name, so
 * the object itself never changes after construction. Reads fall back to the listed tool when the
 * stored name is unknown or, for a group slot, names a tool outside the list.
 */
#include "Brenlow/models/palettes/WexoToolListSlot.h"

#include <algorithm>

#include "Brenlow/models/palettes/tools_palette_cells.h"
#include "platform/user_defaults.h"

namespace brenlow {

WexoToolListSlot::WexoToolListSlot(wexo_tool listed)
    : listed_(listed), tools_(tool_slot_tools(listed)), fallback_(listed), members_only_(false) {
  switch (tool_cell_kind(listed)) {
    case WexoToolCellKind::pen_slot:
      key_ = "WexoPenSlotSubTool";
      break;
    case WexoToolCellKind::text_slot:
      key_ = "WexoTextSlotSubTool";
      break;
    default:
      key_ = "WexoToolGroupFace." + std::string(wexo_tool_raw_value(listed));
      members_only_ = true;
      break;
  }
}

wexo_tool WexoToolListSlot::face(const platform::UserDefaults& defaults) const {
  const std::string stored = defaults.get_string(key_, wexo_tool_raw_value(fallback_));
  const std::optional<wexo_tool> tool = wexo_tool_from_raw(stored);
  if (!tool) return fallback_;
  if (members_only_ && !is_current(*tool)) return fallback_;
  return *tool;
}

bool WexoToolListSlot::is_current(wexo_tool current) const {
  return std::find(tools_.begin(), tools_.end(), current) != tools_.end();
}

void WexoToolListSlot::store_face(platform::UserDefaults& defaults, wexo_tool tool) const {
  defaults.set(key_, std::string(wexo_tool_raw_value(tool)));
}

bool WexoToolListSlot::follow(platform::UserDefaults& defaults, wexo_tool current) const {
  if (!is_current(current)) return false;
  const std::string raw(wexo_tool_raw_value(current));
  // Compares the stored name, not the result of face, and reads the listed tool's name when
  // nothing is stored. On fresh defaults, making the listed tool current therefore writes nothing
  // and returns false.
  if (defaults.get_string(key_, wexo_tool_raw_value(fallback_)) == raw) return false;
  defaults.set(key_, raw);
  return true;
}

}  // namespace brenlow

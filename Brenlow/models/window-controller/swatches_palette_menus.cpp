/*
 * Builds the rows of the Swatches palette's menus and button bar from the current selection and
 * library. Each function returns a fresh list and changes nothing; a row carries a command string,
 * a title and its enabled or checked state. Commands about a particular group carry its name after
 * a colon. The helpers at the top decide which selections count, so that the menus agree on them.
 */
#include "Brenlow/models/window-controller/swatches_palette_menus.h"

namespace brenlow {

namespace {

// A default row, with nothing filled in, stands for a separator line.
WexoSwatchMenuRow rule() { return {}; }

WexoSwatchMenuRow row(std::string command, std::string title, bool enabled = true) {
  WexoSwatchMenuRow r;
  r.command = std::move(command);
  r.title = std::move(title);
  r.enabled = enabled;
  return r;
}

// False for no selection, which is what lets callers write plainColour(s) && !s->isTint() without
// a check of their own. Tints pass; None and gradients do not.
bool plainColour(const std::optional<WexoSwatch>& s) { return s && !s->isNone() && !s->isGradient(); }

// Merges the multiple selection with the single selected swatch, then keeps what the library still
// holds. With a and b selected, c as the single one and b already deleted, the result is a and c.
std::set<std::string> highlighted(const WexoSwatchesPaletteModel& palette) {
  std::set<std::string> ids;
  std::set<std::string> chosen = palette.selectedIDs;
  if (palette.selectedID) chosen.insert(*palette.selectedID);
  for (const WexoSwatch& s : palette.vm().swatches()) {
    // None is left out, so a selection of None alone leaves the group command disabled.
    if (chosen.contains(s.id) && !s.isNone()) ids.insert(s.id);
  }
  return ids;
}

}  // namespace

std::vector<WexoSwatchMenuRow> swatchesPaletteMenu(const WexoSwatchesPaletteModel& palette,
                                                   const WexoSwatchMenuContext& context) {
  const std::optional<WexoSwatch> s = palette.selectedSwatch();
  std::vector<WexoSwatchMenuRow> rows;
  rows.push_back(row("new-swatch", "New Swatch\u2026"));
  rows.push_back(row("duplicate", "Duplicate Swatch", plainColour(s)));
  // A tint is refused here although it can be duplicated, so no tint is made from a tint through
  // this row.
  rows.push_back(row("new-tint", "New Tint Swatch", plainColour(s) && !s->isTint()));
  rows.push_back(row("delete", palette.deleteSelectionTitle(), palette.hasDeletableSelection()));
  rows.push_back(rule());
  rows.push_back(row("options", "Swatch Options\u2026", plainColour(s)));
  rows.push_back(rule());
  rows.push_back(row("new-group", "New Color Group\u2026"));
  // Needs at least one highlighted swatch; gradients count here, unlike in the rows for plain
  // colours.
  rows.push_back(row("group-from-selection", "New Color Group from Selection\u2026", !highlighted(palette).empty()));
  rows.push_back(rule());
  rows.push_back(row("select-unused", "Select All Unused"));
  rows.push_back(row("add-unused", "Add All Unused Colors"));
  rows.push_back(rule());
  rows.push_back(row("sort-kind", "Sort by Kind"));
  rows.push_back(row("sort-name", "Sort by Name"));
  rows.push_back(row("sort-hue", "Sort by Hue"));
  rows.push_back(rule());
  // The view picker's three rows stand in the menu itself.
  const char* viewTitles[3] = {"Name View", "Small Swatch View", "Large Swatch View"};
  // The index is both the command's suffix and the value compared with viewMode: mode 1 checks
  // "view-1", Small Swatch View. A mode outside 0 to 2 checks no row.
  for (int i = 0; i < 3; ++i) {
    WexoSwatchMenuRow view = row("view-" + std::to_string(i), viewTitles[i]);
    view.checked = context.viewMode == i;
    rows.push_back(std::move(view));
  }
  rows.push_back(rule());
  // Disabled whatever the selection is.
  rows.push_back(row("merge", "Merge Swatches", false));
  rows.push_back(rule());
  // Import, save and reset wait for a completed load and a library that is not empty, so they stay
  // disabled while the swatches are still being read.
  const bool ready = palette.vm().load_completed() && !palette.vm().swatches().empty();
  rows.push_back(row("import", "Import Swatches\u2026", ready));
  rows.push_back(rule());
  rows.push_back(row("save-defaults", "Save as Default Swatches", ready));
  rows.push_back(row("reset", "Reset Swatches\u2026", ready));
  // Depends on a saved default set alone, not on the state of the library.
  rows.push_back(row("restore-factory", "Restore Factory Default Swatches", context.hasSavedDefaults));
  rows.push_back(rule());
  WexoSwatchMenuRow find = row("show-find", "Show Find Field");
  find.checked = palette.showFind;
  rows.push_back(std::move(find));
  return rows;
}

// The enabled states follow the clicked swatch s, while the delete title comes from the palette's
// selection, so the two agree when the click has already selected s.
std::vector<WexoSwatchMenuRow> swatchContextMenu(const WexoSwatchesPaletteModel& palette, const WexoSwatch& s) {
  std::vector<WexoSwatchMenuRow> rows;
  rows.push_back(row("new-swatch", "New Swatch\u2026"));
  rows.push_back(row("duplicate", "Duplicate Swatch", !s.isNone() && !s.isGradient()));
  rows.push_back(row("new-tint", "New Tint Swatch", !s.isNone() && !s.isGradient() && !s.isTint()));
  rows.push_back(row("delete", palette.deleteSelectionTitle(), !s.isNone()));
  rows.push_back(rule());
  rows.push_back(row("options", "Swatch Options\u2026", !s.isNone() && !s.isGradient()));
  // None gets no group commands, so its menu ends after the options row.
  if (s.isNone()) return rows;
  rows.push_back(rule());
  rows.push_back(row("group-from-selection", "New Color Group from Selection\u2026"));
  WexoSwatchMenuRow move;
  move.title = "Move to Group";
  WexoSwatchMenuRow noGroup = row("no-group", "No Group");
  // A missing group and an empty group name both count as being in no group.
  noGroup.checked = !s.group || s.group->empty();
  move.submenu.push_back(std::move(noGroup));
  const std::vector<std::string> groups = palette.vm().allGroups();
  // Without groups this separator is left out, so that two separators do not meet above New Group.
  if (!groups.empty()) move.submenu.push_back(rule());
  for (const std::string& name : groups) {
    // The part after the first colon is the group name as it stands, and it may itself contain
    // colons: "into-group:Print: Spot" means the group "Print: Spot".
    WexoSwatchMenuRow into = row("into-group:" + name, name);
    // A swatch without a group compares unequal to every name, even an empty one.
    into.checked = s.group == name;
    move.submenu.push_back(std::move(into));
  }
  move.submenu.push_back(rule());
  // Same command as the row outside the submenu, so both lead to the same action under different
  // titles.
  move.submenu.push_back(row("group-from-selection", "New Group\u2026"));
  rows.push_back(std::move(move));
  return rows;
}

// The rename, ungroup and delete rows name the clicked group in their commands; the
// group-from-selection row depends on the highlighted swatches instead.
std::vector<WexoSwatchMenuRow> groupContextMenu(const WexoSwatchesPaletteModel& palette, const std::string& group) {
  std::vector<WexoSwatchMenuRow> rows;
  rows.push_back(row("new-group", "New Color Group\u2026"));
  rows.push_back(row("group-from-selection", "New Color Group from Selection\u2026", !highlighted(palette).empty()));
  rows.push_back(rule());
  rows.push_back(row("rename-group:" + group, "Rename Group\u2026"));
  rows.push_back(row("ungroup:" + group, "Ungroup"));
  rows.push_back(row("delete-group:" + group, "Delete Group\u2026"));
  return rows;
}

// Uses the same commands and enabling tests as the palette menu, so a button and its menu row are
// available together.
std::vector<WexoSwatchMenuRow> swatchesButtonBar(const WexoSwatchesPaletteModel& palette) {
  std::vector<WexoSwatchMenuRow> rows;
  rows.push_back(row("new-swatch", "New Swatch"));
  rows.push_back(row("new-group", "New Color Group\u2026"));
  rows.push_back(row("delete", palette.deleteSelectionTitle(), palette.hasDeletableSelection()));
  rows.push_back(row("options", "Swatch Options\u2026", plainColour(palette.selectedSwatch())));
  return rows;
}

}  // namespace brenlow

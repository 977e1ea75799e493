#pragma once

// The fixed list of palettes, one row per name (palette_rows.def): its place
// and size, whether start-up and workspaces bring it back, its Window menu
// row and key, the menu actions the palette manager answers for it, and, read
// only by the interface, the view it shows and the model a document window
// binds before toggling it. The registry, the chrome, placement, the layout
// migrations, the workspaces, the Window menu and the manager's actions all
// read it. Names are palette window titles, suffixes of the per-palette
// user-defaults keys and workspace keys, compared exactly.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/geometry/WexoRect.h"

namespace brenlow {

// List palettes grow downward with a grip; wide ones in both directions.
enum class WexoPaletteSizeClass { standard, list, wide };

enum class WexoPaletteSlotGroup { anchored, rightColumn, underTools, besideTools, bottomRow };

enum class WexoPaletteEdge { topLeft, topRight, bottomCentre, topCentre };

struct WexoPaletteSlot {
  WexoPaletteSlotGroup group = WexoPaletteSlotGroup::rightColumn;
  int index = 1000;
  auto operator<=>(const WexoPaletteSlot&) const = default;
};

// The Window menu's palette sections, in menu order, a separator between
// them.
enum class WexoPaletteMenuSection { none, anchored, palettes, developer };

// The modifiers of a palette row's key; the menu model turns them into its
// modifier bits.
enum class WexoPaletteChord { plain, command, optionCommand, shift };

// The palette's toggle row in the Window menu, and its toggle action where
// only the manager sends it.
struct WexoPaletteMenuRow {
  // Empty: the palette's name.
  std::string_view title;
  std::string_view action;
  // One character or a named key ("F5"); empty: none.
  std::string_view key;
  // Only with a key.
  WexoPaletteChord chord = WexoPaletteChord::plain;
  WexoPaletteMenuSection section = WexoPaletteMenuSection::none;
  // Rows of a section stand in ascending order.
  int order = 0;
};

// The menu actions the palette manager answers for the palette.
struct WexoPaletteActions {
  // The manager answers the toggle action of the menu row.
  bool manager_toggles = false;
  // Shows without hiding (a command of its own, as Filter ▸ Filter Browser…).
  std::string_view show_action;
  // With no active document the palette goes over the key window, not the
  // main window: it shows and hides by what it finds, not by toggling.
  bool over_key_window = false;
};

struct WexoPaletteSpec {
  std::string_view name;
  WexoPaletteSizeClass size = WexoPaletteSizeClass::standard;
  // Shares one width with the other column palettes.
  bool column = false;
  // The start-up restore brings it back and workspaces record it as visible.
  bool restorable = true;
  // Sits on the darker grey behind its chrome.
  bool dark_backing = false;
  WexoPaletteSlot slot;
  WexoPaletteEdge default_edge = WexoPaletteEdge::topLeft;
  WexoPaletteMenuRow menu;
  WexoPaletteActions actions;
};

// The 36 registered palettes in list order, the order of every walk over all
// palettes.
std::span<const WexoPaletteSpec> wexo_palette_specs();
const WexoPaletteSpec* wexo_palette_spec(std::string_view name);
const std::vector<std::string>& wexo_palette_names();
// The palettes whose window another part of the application owns.
inline constexpr std::string_view kSelfManagedPaletteNames[] = {"Brushes", "Symbols"};
// The 36 names followed by "Brushes" and "Symbols".
std::vector<std::string> wexo_palette_names_with_self_managed();
// The 36 registered rows followed by the self-managed ones.
std::span<const WexoPaletteSpec> wexo_palette_specs_with_self_managed();
// The place of the name's row among those 38, the order of palette_rows.def.
std::optional<std::size_t> wexo_palette_row_index(std::string_view name);
// The title a palette's frame shows: its name.
std::string wexo_palette_title(std::string_view name);

// "Tools" and "Control Palette": no title body, fixed places.
bool wexo_palette_is_anchored(std::string_view name);
// Unknown names sit in the right column at index 1000.
WexoPaletteSlot wexo_palette_slot(std::string_view name);
// The edge the overlap search starts from.
WexoPaletteEdge wexo_palette_default_edge(std::string_view name);
// The edge a new window of the name is placed against.
WexoPaletteEdge wexo_palette_creation_edge(std::string_view name);

struct WexoPaletteSizeLimits {
  WexoSize minimum;
  WexoSize maximum;
};
// None for standard palettes, which keep the window's own limits.
std::optional<WexoPaletteSizeLimits> wexo_palette_size_limits(std::string_view name);

// The corner grip of list and wide palettes.
struct WexoPaletteGripSpec {
  bool horizontal = false;
  bool vertical = true;
  double min_height = 280;
  double min_width = 120;
};
std::optional<WexoPaletteGripSpec> wexo_palette_grip(std::string_view name);

// User-defaults keys of one palette.
std::string palette_frame_key(std::string_view name);
std::string palette_user_placed_key(std::string_view name);
std::string palette_visible_key(std::string_view name);

}  // namespace brenlow

/*
 * Holds the palette table, built at compile time from the rows file, and answers lookups on it by
 * name. The registered rows come first and the self-managed ones last, so one array serves both
 * views: the registered list is simply its leading part. Slot, edge and row index lookups search
 * the whole table, while size limits and grips search the registered part only. Unknown names get
 * a default or an empty result, not an error.
 */
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"

#include <algorithm>

namespace brenlow {

namespace {

using S = WexoPaletteSizeClass;
using G = WexoPaletteSlotGroup;
using E = WexoPaletteEdge;
using M = WexoPaletteMenuSection;

constexpr WexoPaletteChord none = WexoPaletteChord::plain;
constexpr WexoPaletteChord cmd = WexoPaletteChord::command;
constexpr WexoPaletteChord opt_cmd = WexoPaletteChord::optionCommand;
constexpr WexoPaletteChord shift = WexoPaletteChord::shift;
// The manager toggles the palette.
constexpr WexoPaletteActions toggled{.manager_toggles = true};

// Each row of the included file expands to its spec initialiser alone; the view and model
// arguments are dropped, so this table does not depend on those types. The variadic part is needed
// because the initialiser itself contains commas.
constexpr WexoPaletteSpec kPalettes[] = {
#define WEXO_PALETTE(view, model, ...) __VA_ARGS__,
#include "Brenlow/models/palette-catalogue/palette_rows.def"
#undef WEXO_PALETTE
};

// 38 rows less the 2 self-managed names. Adding or removing a palette means changing the asserted
// count as well.
constexpr std::size_t kRegistered = std::size(kPalettes) - std::size(kSelfManagedPaletteNames);
static_assert(kRegistered == 36);

// Guards the split at kRegistered: a self-managed row placed anywhere but at the end, or in
// another order, would slip into the registered list and push a registered one out. It stops the
// build instead.
constexpr bool self_managed_rows_close_the_table() {
  for (std::size_t i = 0; i < std::size(kSelfManagedPaletteNames); ++i) {
    if (kPalettes[kRegistered + i].name != kSelfManagedPaletteNames[i]) return false;
  }
  return true;
}
static_assert(self_managed_rows_close_the_table());

// Also finds the self-managed rows, unlike wexo_palette_spec().
const WexoPaletteSpec* any_spec(std::string_view name) {
  for (const WexoPaletteSpec& spec : kPalettes) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

std::string key(std::string_view prefix, std::string_view name) {
  std::string k(prefix);
  k += name;
  return k;
}

}  // namespace

std::span<const WexoPaletteSpec> wexo_palette_specs() { return std::span(kPalettes).first(kRegistered); }

std::span<const WexoPaletteSpec> wexo_palette_specs_with_self_managed() { return kPalettes; }

std::optional<std::size_t> wexo_palette_row_index(std::string_view name) {
  const WexoPaletteSpec* spec = any_spec(name);
  if (!spec) return std::nullopt;
  return static_cast<std::size_t>(spec - kPalettes);
}

const WexoPaletteSpec* wexo_palette_spec(std::string_view name) {
  for (const WexoPaletteSpec& spec : wexo_palette_specs()) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// Built on the first call and kept, so the returned reference stays valid.
const std::vector<std::string>& wexo_palette_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const WexoPaletteSpec& spec : wexo_palette_specs()) list.emplace_back(spec.name);
    return list;
  }();
  return names;
}

std::vector<std::string> wexo_palette_names_with_self_managed() {
  std::vector<std::string> names;
  for (const WexoPaletteSpec& spec : kPalettes) names.emplace_back(spec.name);
  return names;
}

std::string wexo_palette_title(std::string_view name) { return std::string(name); }

bool wexo_palette_is_anchored(std::string_view name) {
  return wexo_palette_slot(name).group == WexoPaletteSlotGroup::anchored;
}

WexoPaletteSlot wexo_palette_slot(std::string_view name) {
  const WexoPaletteSpec* spec = any_spec(name);
  return spec ? spec->slot : WexoPaletteSlot{};
}

WexoPaletteEdge wexo_palette_default_edge(std::string_view name) {
  const WexoPaletteSpec* spec = any_spec(name);
  return spec ? spec->default_edge : WexoPaletteEdge::topLeft;
}

// Only anchored palettes use their own default edge here; for the others the slot group decides.
// An unknown name takes the default slot in the right column and so gives topRight, although
// wexo_palette_default_edge() gives topLeft for it.
WexoPaletteEdge wexo_palette_creation_edge(std::string_view name) {
  switch (wexo_palette_slot(name).group) {
    case WexoPaletteSlotGroup::anchored:
      return wexo_palette_default_edge(name);
    case WexoPaletteSlotGroup::rightColumn:
      return WexoPaletteEdge::topRight;
    case WexoPaletteSlotGroup::underTools:
    case WexoPaletteSlotGroup::besideTools:
      return WexoPaletteEdge::topLeft;
    case WexoPaletteSlotGroup::bottomRow:
      return WexoPaletteEdge::bottomCentre;
  }
  return WexoPaletteEdge::topLeft;
}

std::optional<WexoPaletteSizeLimits> wexo_palette_size_limits(std::string_view name) {
  const WexoPaletteSpec* spec = wexo_palette_spec(name);
  if (!spec) return std::nullopt;
  switch (spec->size) {
    case WexoPaletteSizeClass::list:
      return WexoPaletteSizeLimits{{100, 280}, {4000, 4000}};
    case WexoPaletteSizeClass::wide:
      return WexoPaletteSizeLimits{{360, 240}, {12000, 4000}};
    case WexoPaletteSizeClass::standard:
      break;
  }
  return std::nullopt;
}

std::optional<WexoPaletteGripSpec> wexo_palette_grip(std::string_view name) {
  const WexoPaletteSpec* spec = wexo_palette_spec(name);
  if (!spec) return std::nullopt;
  switch (spec->size) {
    case WexoPaletteSizeClass::list:
      // The last two numbers are height, then width: 280 high and 120 wide.
      return WexoPaletteGripSpec{false, true, 280, 120};
    case WexoPaletteSizeClass::wide:
      return WexoPaletteGripSpec{true, true, 240, 360};
    case WexoPaletteSizeClass::standard:
      break;
  }
  return std::nullopt;
}

// "Tools" gives "WexoPalette.Tools" here and "WexoPaletteVisible.Tools" below. Values already
// saved are found by these exact strings, so a changed prefix or palette name loses them.
std::string palette_frame_key(std::string_view name) { return key("WexoPalette.", name); }
std::string palette_user_placed_key(std::string_view name) { return key("WexoPaletteUserPlaced.", name); }
std::string palette_visible_key(std::string_view name) { return key("WexoPaletteVisible.", name); }

}  // namespace brenlow

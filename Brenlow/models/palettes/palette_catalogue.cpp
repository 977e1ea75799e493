/*
 * Answers questions about palettes from two constant tables searched by name. The first holds the
 * registered palettes and the second gives slots to the self-managed ones. Slot and edge lookups
 * search both tables, while size limits and grips consult only the registered one. Unknown names
 * are no error: they yield a null pointer, an empty optional or a default value, depending on the
 * function. The tables are never modified, so the pointers and the span handed out stay valid for
 * the life of the process.
 */
#include "Brenlow/models/palettes/palette_catalogue.h"

#include <algorithm>

namespace brenlow {

namespace {

using S = WexoPaletteSizeClass;
using G = WexoPaletteSlotGroup;
using E = WexoPaletteEdge;

// Rows are positional, so the three flags must keep their order. Row order is also the order of
// wexo_palette_names, while the number in a slot is separate from it: Swatches stands far below
// Layers here but has 0 in the right column where Layers has 1. The name is both the lookup key
// and part of the storage keys built at the end, so after a rename anything stored under the old
// key is no longer found.
constexpr WexoPaletteSpec kPalettes[] = {
    {"Tools", S::standard, false, true, false, {G::anchored, 0}, E::topLeft},
    {"Control Palette", S::standard, false, true, false, {G::anchored, 0}, E::topCentre},
    {"Align", S::standard, false, true, false, {G::rightColumn, 15}, E::topRight},
    {"Layers", S::list, true, true, false, {G::rightColumn, 1}, E::topRight},
    {"Channels", S::list, false, true, false, {G::rightColumn, 2}, E::topRight},
    {"Paths", S::list, false, true, false, {G::rightColumn, 3}, E::topRight},
    {"History", S::list, false, true, false, {G::rightColumn, 4}, E::topRight},
    {"Histogram", S::standard, false, true, true, {G::rightColumn, 16}, E::topRight},
    {"Levels", S::standard, false, true, false, {G::rightColumn, 17}, E::topRight},
    {"Color Wheels", S::standard, false, false, false, {G::bottomRow, 4}, E::bottomCentre},
    {"Scopes", S::wide, false, true, true, {G::rightColumn, 19}, E::topRight},
    {"HSL Curves", S::standard, false, true, false, {G::rightColumn, 18}, E::topRight},
    {"Actions", S::list, false, true, false, {G::underTools, 0}, E::topLeft},
    {"Character", S::standard, true, true, false, {G::bottomRow, 0}, E::bottomCentre},
    {"Paragraph", S::standard, true, true, false, {G::bottomRow, 1}, E::bottomCentre},
    {"Transparency", S::standard, false, true, false, {G::rightColumn, 8}, E::topRight},
    {"Stroke", S::standard, false, true, false, {G::rightColumn, 7}, E::topRight},
    {"Colors", S::standard, false, true, false, {G::rightColumn, 6}, E::topRight},
    {"Info", S::standard, false, true, true, {G::rightColumn, 5}, E::topRight},
    {"Swatches", S::list, true, true, false, {G::rightColumn, 0}, E::topRight},
    {"Gradient", S::standard, false, true, false, {G::rightColumn, 9}, E::topRight},
    {"Pattern", S::standard, false, true, false, {G::rightColumn, 10}, E::topRight},
    {"Hatch", S::standard, false, true, false, {G::rightColumn, 11}, E::topRight},
    {"AI Console", S::standard, false, true, false, {G::bottomRow, 2}, E::bottomCentre},
    {"AI Script Console", S::wide, false, false, false, {G::bottomRow, 3}, E::bottomCentre},
    {"Scripts", S::list, true, true, false, {G::rightColumn, 20}, E::topRight},
    {"Links", S::list, true, true, false, {G::rightColumn, 12}, E::topRight},
    {"Navigator", S::standard, false, true, false, {G::rightColumn, 13}, E::topRight},
    {"Pathfinder", S::standard, false, true, false, {G::rightColumn, 14}, E::topRight},
    {"Spray", S::standard, false, true, false, {G::besideTools, 0}, E::topRight},
    {"Sample", S::standard, false, true, false, {G::rightColumn, 21}, E::topRight},
    {"Transform", S::standard, false, true, false, {G::rightColumn, 1000}, E::topRight},
    {"Filters", S::list, false, true, false, {G::rightColumn, 1000}, E::topRight},
    {"Debug", S::standard, false, true, false, {G::rightColumn, 22}, E::topRight},
    {"Feedback", S::standard, false, true, false, {G::underTools, 1}, E::topLeft},
    {"Beta Tools", S::standard, false, true, false, {G::rightColumn, 23}, E::topRight},
};

// Slots of the self-managed palettes, which are not registered.
constexpr WexoPaletteSpec kSelfManaged[] = {
    {"Brushes", S::standard, false, true, false, {G::besideTools, 1}, E::topLeft},
    {"Symbols", S::standard, false, true, false, {G::besideTools, 2}, E::topLeft},
};

// Registered palettes are searched first, so a name present in both tables would take its
// registered row.
const WexoPaletteSpec* any_spec(std::string_view name) {
  if (const WexoPaletteSpec* spec = wexo_palette_spec(name)) return spec;
  for (const WexoPaletteSpec& spec : kSelfManaged) {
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

std::span<const WexoPaletteSpec> wexo_palette_specs() { return kPalettes; }

// The match is exact, including case and spaces: "Layers" is found and "layers" gives null.
const WexoPaletteSpec* wexo_palette_spec(std::string_view name) {
  for (const WexoPaletteSpec& spec : kPalettes) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

const std::vector<std::string>& wexo_palette_names() {
  // Built on the first call and then shared, so callers get a reference to one list that stays
  // valid.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const WexoPaletteSpec& spec : kPalettes) list.emplace_back(spec.name);
    return list;
  }();
  return names;
}

std::vector<std::string> wexo_palette_names_with_self_managed() {
  // Works on a copy, so the shared list keeps only registered names. The names added come from
  // kSelfManagedPaletteNames, not from the slot table above, so the two must agree: a name missing
  // from the table would get a default slot and the top left edge.
  std::vector<std::string> names = wexo_palette_names();
  for (std::string_view name : kSelfManagedPaletteNames) names.emplace_back(name);
  return names;
}

bool wexo_palette_is_anchored(std::string_view name) {
  // An unknown name is judged by the group of a default-constructed slot.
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

WexoPaletteEdge wexo_palette_creation_edge(std::string_view name) {
  // Only anchored palettes use the edge in their own row, which is how Tools gets topLeft and
  // Control Palette topCentre. For the others the group decides, and the result can differ from
  // the default edge: Spray has topRight in its row, but its group is besideTools, so it is
  // created at topLeft.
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
  // Reached only if the group holds a value outside the cases above.
  return WexoPaletteEdge::topLeft;
}

std::optional<WexoPaletteSizeLimits> wexo_palette_size_limits(std::string_view name) {
  // Searches registered palettes only, so Brushes has a slot but no limits.
  const WexoPaletteSpec* spec = wexo_palette_spec(name);
  if (!spec) return std::nullopt;
  // An empty result means either a standard size or an unknown name, and callers cannot tell
  // which. Layers, a list, gets {100, 280} and {4000, 4000}; Tools, a standard palette, gets
  // nothing. There is no default case, so compilers that check enum switches can point out a size
  // class added later.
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
  // Uses the same cases as wexo_palette_size_limits, so a palette has a grip exactly when it has
  // limits. A change to the cases of one function needs the same change in the other to keep that
  // true.
  switch (spec->size) {
    case WexoPaletteSizeClass::list:
      return WexoPaletteGripSpec{false, true, 280, 120};
    case WexoPaletteSizeClass::wide:
      return WexoPaletteGripSpec{true, true, 240, 360};
    case WexoPaletteSizeClass::standard:
      break;
  }
  return std::nullopt;
}

// The dot ends each prefix and keeps the three families of keys apart: Layers gives
// "WexoPalette.Layers", "WexoPaletteUserPlaced.Layers" and "WexoPaletteVisible.Layers". The name
// is not checked against the tables, so self-managed and unknown names get keys too.
std::string palette_frame_key(std::string_view name) { return key("WexoPalette.", name); }
std::string palette_user_placed_key(std::string_view name) { return key("WexoPaletteUserPlaced.", name); }
std::string palette_visible_key(std::string_view name) { return key("WexoPaletteVisible.", name); }

}  // namespace brenlow

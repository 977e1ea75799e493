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
// The document window binds the palette to its document and toggles it.
constexpr WexoPaletteActions bound{.document_toggles = true};
constexpr WexoPaletteActions toggled_and_bound{.manager_toggles = true, .document_toggles = true};

// The registered palettes in list order, then the self-managed ones, whose
// window another part of the application builds.
constexpr WexoPaletteSpec kPalettes[] = {
    {"Tools", S::standard, false, true, false, {G::anchored, 0}, E::topLeft,
     {"Toolbox", "x_toggle_tools_palette", "1", opt_cmd, M::anchored, 1}},
    {"Control Palette", S::standard, false, true, false, {G::anchored, 0}, E::topCentre,
     {"", "x_toggle_control_palette", "2", cmd, M::anchored, 2}},
    {"Align", S::standard, false, true, false, {G::rightColumn, 15}, E::topRight,
     {"", "x_toggle_align_palette", "a", opt_cmd, M::palettes, 12}},
    {"Layers", S::list, true, true, false, {G::rightColumn, 1}, E::topRight,
     {"", "x_toggle_layers_palette", "4", cmd, M::palettes, 15}, bound},
    {"Channels", S::list, false, true, false, {G::rightColumn, 2}, E::topRight,
     {"", "x_toggle_channels_palette", "4", opt_cmd, M::palettes, 17}, bound},
    {"Paths", S::list, false, true, false, {G::rightColumn, 3}, E::topRight,
     {"", "x_toggle_paths_palette", "7", opt_cmd, M::palettes, 18}, bound},
    {"History", S::list, false, true, false, {G::rightColumn, 4}, E::topRight,
     {"", "x_toggle_history_palette", "9", opt_cmd, M::palettes, 20}, bound},
    {"Histogram", S::standard, false, true, true, {G::rightColumn, 16}, E::topRight,
     {"", "x_toggle_histogram_palette", "8", opt_cmd, M::palettes, 19}, bound},
    {"Levels", S::standard, false, true, false, {G::rightColumn, 17}, E::topRight, {}, bound},
    {"Color Wheels", S::standard, false, false, false, {G::bottomRow, 4}, E::bottomCentre,
     {"", "x_toggle_color_wheels_palette", "", none, M::palettes, 23}, toggled},
    {"Scopes", S::wide, false, true, true, {G::rightColumn, 19}, E::topRight,
     {"", "x_toggle_scopes_palette", "", none, M::palettes, 22}, toggled_and_bound},
    {"HSL Curves", S::standard, false, true, false, {G::rightColumn, 18}, E::topRight, {}, bound},
    {"Actions", S::list, false, true, false, {G::underTools, 0}, E::topLeft,
     {"", "x_toggle_actions_palette", "", none, M::palettes, 24}, toggled},
    {"Character", S::standard, true, true, false, {G::bottomRow, 0}, E::bottomCentre,
     {"", "x_toggle_character_palette", "t", cmd, M::palettes, 10}},
    {"Paragraph", S::standard, true, true, false, {G::bottomRow, 1}, E::bottomCentre,
     {"", "x_toggle_paragraph_palette", "t", opt_cmd, M::palettes, 11}, toggled},
    {"Transparency", S::standard, false, true, false, {G::rightColumn, 8}, E::topRight,
     {"", "x_toggle_transparency_palette", "8", cmd, M::palettes, 8}},
    {"Stroke", S::standard, false, true, false, {G::rightColumn, 7}, E::topRight,
     {"", "x_toggle_stroke_palette", "7", cmd, M::palettes, 7}},
    {"Colors", S::standard, false, true, false, {G::rightColumn, 6}, E::topRight,
     {"", "x_toggle_colors_palette", "", none, M::palettes, 9}},
    {"Info", S::standard, false, true, true, {G::rightColumn, 5}, E::topRight,
     {"", "x_toggle_info_palette", "9", cmd, M::palettes, 14}},
    {"Swatches", S::list, true, true, false, {G::rightColumn, 0}, E::topRight,
     {"", "x_toggle_swatches_palette", "F5", none, M::palettes, 1}},
    {"Gradient", S::standard, false, true, false, {G::rightColumn, 9}, E::topRight,
     {"", "x_toggle_gradient_palette", "F6", none, M::palettes, 2}},
    {"Pattern", S::standard, false, true, false, {G::rightColumn, 10}, E::topRight,
     {"", "x_toggle_pattern_palette", "", none, M::palettes, 3}},
    {"Hatch", S::standard, false, true, false, {G::rightColumn, 11}, E::topRight,
     {"", "x_toggle_hatch_palette", "", none, M::palettes, 4}, toggled},
    // Toggled from the status bar, not the Window menu.
    {"AI Console", S::standard, false, true, false, {G::bottomRow, 2}, E::bottomCentre,
     {"", "x_toggle_ai_console"}, toggled},
    {"AI Script Console", S::wide, false, false, false, {G::bottomRow, 3}, E::bottomCentre,
     {"", "x_toggle_ai_script_console", "", none, M::palettes, 29}, {true, "x_show_ai_script_console"}},
    {"Scripts", S::list, true, true, false, {G::rightColumn, 20}, E::topRight,
     {"", "x_toggle_scripts_palette", "", none, M::palettes, 28}},
    {"Links", S::list, true, true, false, {G::rightColumn, 12}, E::topRight,
     {"", "x_toggle_links_palette", "", none, M::palettes, 16}, bound},
    {"Navigator", S::standard, false, true, false, {G::rightColumn, 13}, E::topRight,
     {"", "x_toggle_navigator_palette", "F8", shift, M::palettes, 25}, toggled},
    {"Pathfinder", S::standard, false, true, false, {G::rightColumn, 14}, E::topRight,
     {"", "x_toggle_pathfinder_palette", "p", opt_cmd, M::palettes, 26}, toggled},
    {"Spray", S::standard, false, true, false, {G::besideTools, 0}, E::topRight,
     {"", "x_toggle_spray_palette", "", none, M::palettes, 27}, toggled},
    {"Sample", S::standard, false, true, false, {G::rightColumn, 21}, E::topRight,
     {"", "x_toggle_sample_palette", "", none, M::developer, 1}, toggled},
    {"Transform", S::standard, false, true, false, {G::rightColumn, 1000}, E::topRight,
     {"", "x_toggle_transform_palette", "", none, M::palettes, 13}, toggled_and_bound},
    {"Filters", S::list, false, true, false, {G::rightColumn, 1000}, E::topRight,
     {"", "x_toggle_filters_palette", "", none, M::palettes, 21}, {true, "x_show_filters_palette:", true}},
    {"Debug", S::standard, false, true, false, {G::rightColumn, 22}, E::topRight,
     {"", "x_toggle_debug_palette", "", none, M::developer, 2}, toggled},
    {"Feedback", S::standard, false, true, false, {G::underTools, 1}, E::topLeft,
     {"", "x_toggle_feedback_palette", "f", opt_cmd, M::palettes, 30}, {true, "x_show_feedback_palette:", true}},
    {"Beta Tools", S::standard, false, true, false, {G::rightColumn, 23}, E::topRight,
     {"", "x_toggle_beta_tools_palette", "", none, M::palettes, 31}, toggled},
    {"Brushes", S::standard, false, true, false, {G::besideTools, 1}, E::topLeft,
     {"", "x_toggle_brushes_palette", "5", cmd, M::palettes, 5}, toggled},
    {"Symbols", S::standard, false, true, false, {G::besideTools, 2}, E::topLeft,
     {"", "x_toggle_symbols_palette", "", none, M::palettes, 6}},
};

constexpr std::size_t kRegistered = std::size(kPalettes) - std::size(kSelfManagedPaletteNames);
static_assert(kRegistered == 36);

constexpr bool self_managed_rows_close_the_table() {
  for (std::size_t i = 0; i < std::size(kSelfManagedPaletteNames); ++i) {
    if (kPalettes[kRegistered + i].name != kSelfManagedPaletteNames[i]) return false;
  }
  return true;
}
static_assert(self_managed_rows_close_the_table());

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

const WexoPaletteSpec* wexo_palette_spec(std::string_view name) {
  for (const WexoPaletteSpec& spec : wexo_palette_specs()) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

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
      return WexoPaletteGripSpec{false, true, 280, 120};
    case WexoPaletteSizeClass::wide:
      return WexoPaletteGripSpec{true, true, 240, 360};
    case WexoPaletteSizeClass::standard:
      break;
  }
  return std::nullopt;
}

std::string palette_frame_key(std::string_view name) { return key("WexoPalette.", name); }
std::string palette_user_placed_key(std::string_view name) { return key("WexoPaletteUserPlaced.", name); }
std::string palette_visible_key(std::string_view name) { return key("WexoPaletteVisible.", name); }

}  // namespace brenlow

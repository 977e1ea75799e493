#pragma once

// The Tools palette's cells as data: the kind of cell each listed tool gets,
// its help tip, what a double click does in each kind of document, the
// shortcut text of a flyout row, and whether the window's canvas does
// anything with the tool at all. Plain values; no state.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/tool-options/tool_option_kinds.h"
#include "Brenlow/models/tools/wexo_tool.h"

namespace brenlow {

// The palette's tools, two to a row, left cell first: a raster window's 20,
// or every tool a vector window's canvas handles, each in its own cell or
// in the flyout of a listed slot.
const std::vector<wexo_tool>& tools_palette_list(bool raster_document);

enum class WexoToolCellKind {
  plain,
  // Marquee and lasso: one cell for the tool and its partner.
  variant,
  group_slot,
  pen_slot,
  text_slot,
  eraser_slot,
  eyedropper_slot,
  brush_size_slot,
  text_pencil_slot,
};

// The dispatch, tested in order: special tools, then group heads, then the
// two variant cells, then plain.
WexoToolCellKind tool_cell_kind(wexo_tool tool);

// The tools a slot stands for, in flyout order: the pen and text slots'
// fixed lists, a group head's members; the tool alone otherwise.
std::vector<wexo_tool> tool_slot_tools(wexo_tool listed);

// What a double click on a cell asks for.
enum class WexoToolDoubleClick {
  none,
  options_bar,
  // The options bar, then the Brushes palette.
  options_bar_and_brushes,
  actual_size,
  fit_in_window,
  toggle_brushes,
  shape_options,
  move_dialog,
  transform_dialog,
  // The Brushes palette shown.
  show_brushes,
  // The slot's own options popover, which the slot opens itself.
  slot_options,
};

// The double click of the cell the palette lists `listed` under, with
// `face` the tool it shows.
WexoToolDoubleClick tool_cell_double_click(wexo_tool listed, bool raster_document);
// A plain cell's own table, for every tool of the catalogue.
WexoToolDoubleClick plain_cell_double_click(wexo_tool tool, bool raster_document);
// The Transform dialog a transform tool opens ("rotate", "scale", "reflect",
// "shear"); empty for any other tool.
std::string_view transform_dialog_kind(wexo_tool tool);

// Help tips.
std::string plain_cell_help(wexo_tool tool);
std::string variant_cell_help(wexo_tool face);
std::string group_slot_help(wexo_tool face, const std::vector<wexo_tool>& members);
std::string eraser_slot_help(WexoEraserMode mode);
inline constexpr std::string_view kPenSlotHelp = "Pen \u2014 long-press for anchor tools";
inline constexpr std::string_view kTextSlotHelp = "Text \u2014 long-press for Type on a Path / Area Type";

// The variant cell's partner (Elliptical Marquee, Polygonal Lasso) and key
// text; the cell shows the partner while it is current.
wexo_tool variant_partner(wexo_tool cell_tool);
std::string_view variant_key_text(wexo_tool cell_tool);
wexo_tool variant_face(wexo_tool cell_tool, wexo_tool current);

// Why the tool cannot be used in the window's kind of document, or none
// when its canvas handles the tool.
std::optional<std::string> tool_unavailable_reason(wexo_tool tool, bool raster_document);
// A tip with the reason after it, when there is one.
std::string tip_with_reason(std::string tip, wexo_tool tool, bool raster_document);

// One row of a tool flyout.
struct WexoToolFlyoutRow {
  wexo_tool tool;
  std::string name;
  // The raster letter in a raster document, else the vector letter upper-cased.
  std::string key;
  std::string tip;
  std::string identifier;
  bool selected = false;
  bool enabled = true;
};
std::vector<WexoToolFlyoutRow> tool_flyout_rows(const std::vector<wexo_tool>& tools, wexo_tool current,
                                                bool raster_document);

inline constexpr double kToolFlyoutRowHeight = 24;
inline constexpr double kEraserFlyoutRowHeight = 22;

// The row a release at `y` (the list's own top-down coordinates) lands on;
// none for no point or a point outside the rows.
std::optional<std::size_t> flyout_row_at(std::optional<double> y, double row_height, std::size_t rows);

// The vector Eyedropper's four stored choices, in the order they travel:
// fill, stroke, stroke weight, opacity.
struct WexoEyedropperPick {
  const char* key;
  const char* title;
};
inline constexpr WexoEyedropperPick kEyedropperPicks[] = {{"WexoEyedropperPicksFill", "Fill color"},
                                                          {"WexoEyedropperPicksStroke", "Stroke color"},
                                                          {"WexoEyedropperPicksStrokeWeight", "Stroke weight"},
                                                          {"WexoEyedropperPicksOpacity", "Opacity"}};
inline constexpr std::string_view kEyedropperSlotHelp = "Eyedropper \u2014 double-click for options";

// The vector Eraser's size as stored: whole points, 1 … 400, halves away
// from zero; none for a value that is not a number.
inline constexpr std::string_view kEraserSizeKey = "WexoEraserSize";
inline constexpr int kEraserSizeDefault = 10;
std::optional<int> eraser_size_to_store(double value);
std::string brush_size_slot_help(wexo_tool tool);

// The accessibility identifier of a cell or row ("wexo.tool.bqbrush").
std::string tool_identifier(wexo_tool tool);

}  // namespace brenlow

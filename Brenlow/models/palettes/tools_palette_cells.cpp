/*
 * Works out which tools the palette lists and what each cell and flyout row says and does.
 * tools_palette_list picks the tools, tool_cell_kind sorts each into a kind, and both
 * tool_slot_tools and tool_cell_double_click branch on that kind, so moving a tool to another kind
 * changes its flyout and its double click together. The canvas's own answer, canvas_handles_tool,
 * decides what the vector list holds and which flyout rows are enabled. The only lasting state is
 * the pair of lists built on the first call to tools_palette_list.
 */
#include "Brenlow/models/palettes/tools_palette_cells.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/canvas-tools/tool_catalogue.h"

namespace brenlow {

namespace {

using enum wexo_tool;

bool is_group_head(wexo_tool tool) {
  const auto& groups = raster_groups();
  return std::any_of(groups.begin(), groups.end(), [&](const auto& group) { return group.first == tool; });
}

// Null when the tool heads no group.
const std::vector<wexo_tool>* group_members(wexo_tool head) {
  for (const auto& [lead, members] : raster_groups()) {
    if (lead == head) return &members;
  }
  return nullptr;
}

// Pencil … Healing Brush in catalogue order: the brush-tip tools.
bool uses_brush_tip(wexo_tool tool) {
  // The test is a range over enum values, so a tool inserted between these two in the enum gains
  // the brush-tip double click as well.
  const int index = static_cast<int>(tool);
  return index >= static_cast<int>(tool_pencil_raster) && index <= static_cast<int>(tool_heal);
}

std::string joined(const std::vector<wexo_tool>& tools, std::string_view separator) {
  std::string out;
  for (wexo_tool tool : tools) {
    if (!out.empty()) out += separator;
    out += wexo_tool_title(tool);
  }
  return out;
}

}  // namespace

const std::vector<wexo_tool>& tools_palette_list(bool raster_document) {
  // Both lists are built on the first call, whichever kind of document it asks for, and stay fixed
  // for the rest of the process.
  static const std::vector<wexo_tool> raster = raster_palette_tools();
  // Taken from what the vector canvas handles, so a tool it gains gets a
  // cell: the toolbox's order first, then any tool no listed slot reaches.
  static const std::vector<wexo_tool> vector = [] {
    const auto handled = [](wexo_tool tool) {
      return skiabridge::canvas_handles_tool(wexo_tool_raw_value(tool), false);
    };
    std::vector<wexo_tool> list;
    for (wexo_tool tool : vector_toolbox_order()) {
      if (handled(tool)) list.push_back(tool);
    }
    // The casts need the enum values to run from 0 to wexo_tool_count - 1 without gaps. The list
    // grows during this pass, so a slot added here already covers the tools behind it: once
    // tool_path is listed, tool_add_anchor gets no cell of its own.
    for (int index = 0; index < wexo_tool_count; ++index) {
      const auto tool = static_cast<wexo_tool>(index);
      const bool reached = std::any_of(list.begin(), list.end(), [&](wexo_tool listed) {
        const std::vector<wexo_tool> tools = tool_slot_tools(listed);
        return std::find(tools.begin(), tools.end(), tool) != tools.end();
      });
      if (handled(tool) && !reached) list.push_back(tool);
    }
    return list;
  }();
  return raster_document ? raster : vector;
}

WexoToolCellKind tool_cell_kind(wexo_tool tool) {
  switch (tool) {
    case tool_spray:
    case tool_eraser:
      return WexoToolCellKind::brush_size_slot;
    case tool_path:
      return WexoToolCellKind::pen_slot;
    case tool_text:
      return WexoToolCellKind::text_slot;
    case tool_text_pencil:
      return WexoToolCellKind::text_pencil_slot;
    case tool_eyedropper:
      return WexoToolCellKind::eyedropper_slot;
    case tool_eraser_raster:
      return WexoToolCellKind::eraser_slot;
    default:
      break;
  }
  // Reached only by tools the switch does not name, so a named tool keeps its own slot even if it
  // also heads a raster group.
  if (is_group_head(tool)) return WexoToolCellKind::group_slot;
  if (tool == tool_marquee_rect || tool == tool_lasso) return WexoToolCellKind::variant;
  return WexoToolCellKind::plain;
}

std::vector<wexo_tool> tool_slot_tools(wexo_tool listed) {
  switch (tool_cell_kind(listed)) {
    case WexoToolCellKind::pen_slot:
      return {tool_path, tool_add_anchor, tool_del_anchor, tool_convert_anchor};
    case WexoToolCellKind::text_slot:
      // The Text Pencil writes along strokes of vector documents; a raster
      // window lists it disabled.
      return {tool_text, tool_text_path, tool_text_paragraph, tool_text_pencil};
    case WexoToolCellKind::group_slot:
      // The pointer is not null here, since tool_cell_kind answers group_slot only for a tool that
      // is_group_head found.
      return *group_members(listed);
    case WexoToolCellKind::variant:
      return {listed, variant_partner(listed)};
    default:
      return {listed};
  }
}

WexoToolDoubleClick plain_cell_double_click(wexo_tool tool, bool raster_document) {
  // Every tool has some action in a raster window, the options bar at least; in a vector window a
  // tool missing from the switch below does nothing.
  if (raster_document) {
    if (tool == tool_zoom) return WexoToolDoubleClick::actual_size;
    if (tool == tool_hand) return WexoToolDoubleClick::fit_in_window;
    return uses_brush_tip(tool) ? WexoToolDoubleClick::options_bar_and_brushes : WexoToolDoubleClick::options_bar;
  }
  switch (tool) {
    case tool_fhpath:
      return WexoToolDoubleClick::toggle_brushes;
    case tool_rect:
    case tool_ellipse:
    case tool_rounded_rect:
    case tool_polygon:
    case tool_star:
      return WexoToolDoubleClick::shape_options;
    case tool_zoom:
      return WexoToolDoubleClick::actual_size;
    case tool_hand:
      return WexoToolDoubleClick::fit_in_window;
    case tool_selection:
    case tool_direct_select:
      return WexoToolDoubleClick::move_dialog;
    case tool_rotate:
    case tool_scale:
    case tool_reflect:
    case tool_shear:
      return WexoToolDoubleClick::transform_dialog;
    default:
      return WexoToolDoubleClick::none;
  }
}

// Names the same four tools for which plain_cell_double_click answers transform_dialog in a vector
// window. A transform tool added there needs a name here too, or the dialog kind comes back empty.
std::string_view transform_dialog_kind(wexo_tool tool) {
  switch (tool) {
    case tool_rotate:
      return "rotate";
    case tool_scale:
      return "scale";
    case tool_reflect:
      return "reflect";
    case tool_shear:
      return "shear";
    default:
      return {};
  }
}

WexoToolDoubleClick tool_cell_double_click(wexo_tool listed, bool raster_document) {
  // There is no default, so a compiler can warn when a new cell kind has no case here.
  switch (tool_cell_kind(listed)) {
    case WexoToolCellKind::plain:
      return plain_cell_double_click(listed, raster_document);
    case WexoToolCellKind::variant:
      return WexoToolDoubleClick::options_bar;
    case WexoToolCellKind::group_slot: {
      // These four heads are the exceptions. A new group opens the Brushes palette as well unless
      // its head is added to this list.
      const bool no_brushes = listed == tool_gradient_raster || listed == tool_move_layer || listed == tool_crop ||
                              listed == tool_line_raster;
      return no_brushes ? WexoToolDoubleClick::options_bar : WexoToolDoubleClick::options_bar_and_brushes;
    }
    case WexoToolCellKind::eraser_slot:
      return raster_document ? WexoToolDoubleClick::options_bar_and_brushes : WexoToolDoubleClick::none;
    case WexoToolCellKind::eyedropper_slot:
      // Its choices concern vector objects; a raster image's eyedropper
      // has its sample size in the options bar.
      return raster_document ? WexoToolDoubleClick::options_bar : WexoToolDoubleClick::slot_options;
    case WexoToolCellKind::brush_size_slot:
      return listed == tool_spray ? WexoToolDoubleClick::show_brushes : WexoToolDoubleClick::slot_options;
    case WexoToolCellKind::text_pencil_slot:
      return WexoToolDoubleClick::slot_options;
    case WexoToolCellKind::pen_slot:
    case WexoToolCellKind::text_slot:
      break;
  }
  return WexoToolDoubleClick::none;
}

std::optional<int> eraser_size_to_store(double value) {
  // Infinity and NaN are turned away before the conversion to int, and the clamp keeps the rest
  // within its range. So 12.5 is stored as 13, 0.4 rounds to 0 and is raised to 1, and 1000
  // becomes 400.
  if (!std::isfinite(value)) return std::nullopt;
  return static_cast<int>(std::clamp(std::round(value), 1.0, 400.0));
}

std::string brush_size_slot_help(wexo_tool tool) {
  return std::string(wexo_tool_title(tool)) +
         (tool == tool_spray ? " \u2014 double-click to show the Brushes palette" : " \u2014 double-click to set size");
}

std::string plain_cell_help(wexo_tool tool) {
  std::string title(wexo_tool_title(tool));
  switch (tool) {
    case tool_fhpath:
      return title + " (double-click to show/hide the Brushes palette)";
    case tool_zoom:
      return title + " (double-click for 100%)";
    case tool_hand:
      return title + " (double-click to fit the image in the window)";
    case tool_bucket:
      // This text is written out whole, so a changed title or shortcut for the tool does not reach
      // it by itself.
      return "Paint Bucket (K) \u2014 click to fill the area under the pointer with the foreground colour; "
             "double-click for its options";
    default:
      return title;
  }
}

// Meant for the two variant cells only: whatever is not tool_lasso is taken for the marquee, here
// and in variant_key_text.
wexo_tool variant_partner(wexo_tool cell_tool) {
  return cell_tool == tool_lasso ? tool_lasso_polygonal : tool_marquee_ellipse;
}

std::string_view variant_key_text(wexo_tool cell_tool) { return cell_tool == tool_lasso ? "\u21e7L" : "\u21e7M"; }

// The lasso cell shows tool_lasso_polygonal while that is current; with any other current tool it
// shows tool_lasso again.
wexo_tool variant_face(wexo_tool cell_tool, wexo_tool current) {
  return current == variant_partner(cell_tool) ? current : cell_tool;
}

std::string variant_cell_help(wexo_tool face) {
  // The face may be the partner, while variant_key_text expects the cell's own tool. Passing
  // tool_lasso_polygonal straight on would give the marquee's key.
  const wexo_tool cell = face == tool_lasso || face == tool_lasso_polygonal ? tool_lasso : tool_marquee_rect;
  return std::string(wexo_tool_title(face)) + " (" + std::string(variant_key_text(cell)) +
         " cycles the variant; double-click for its options)";
}

std::string group_slot_help(wexo_tool face, const std::vector<wexo_tool>& members) {
  return std::string(wexo_tool_title(face)) + " \u2014 long-press for " + joined(members, " / ") +
         "; double-click for its options";
}

std::string eraser_slot_help(WexoEraserMode mode) {
  return "Eraser (" + std::string(eraserModeTitle(mode)) + ") \u2014 click the arrow or long-press for Brush / Block";
}

// The window's own kind of canvas is asked first and the other kind only after a refusal, so a
// tool that works in both never gets a reason. The last sentence is left for tools that neither
// canvas handles.
std::optional<std::string> tool_unavailable_reason(wexo_tool tool, bool raster_document) {
  const std::string_view raw = wexo_tool_raw_value(tool);
  if (skiabridge::canvas_handles_tool(raw, raster_document)) return std::nullopt;
  const std::string title(wexo_tool_title(tool));
  if (!raster_document && skiabridge::canvas_handles_tool(raw, true)) {
    return title + " works in raster images only.";
  }
  if (raster_document && skiabridge::canvas_handles_tool(raw, false)) {
    return title + " works in vector documents only.";
  }
  return title + " is not available in this build yet: no canvas draws with it.";
}

std::string tip_with_reason(std::string tip, wexo_tool tool, bool raster_document) {
  if (std::optional<std::string> reason = tool_unavailable_reason(tool, raster_document)) tip += "\n" + *reason;
  return tip;
}

std::string tool_identifier(wexo_tool tool) { return "wexo.tool." + std::string(wexo_tool_raw_value(tool)); }

std::vector<WexoToolFlyoutRow> tool_flyout_rows(const std::vector<wexo_tool>& tools, wexo_tool current,
                                                bool raster_document) {
  std::vector<WexoToolFlyoutRow> rows;
  rows.reserve(tools.size());
  for (wexo_tool tool : tools) {
    // The braces fill the fields in the order the struct declares them, so reordering its strings
    // would mix them up without an error. The tip starts as the bare title and gains any reason
    // below.
    WexoToolFlyoutRow row{tool,
                          std::string(wexo_tool_title(tool)),
                          wexo_tool_button_shortcut(tool, raster_document),
                          std::string(wexo_tool_title(tool)),
                          tool_identifier(tool)};
    row.selected = tool == current;
    // A tool the canvas does not handle is disabled but still listed, so row positions keep
    // matching those in tools.
    row.enabled = !tool_unavailable_reason(tool, raster_document);
    row.tip = tip_with_reason(row.tip, tool, raster_document);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<std::size_t> flyout_row_at(std::optional<double> y, double row_height, std::size_t rows) {
  // Written as a negated comparison so that a NaN row height is refused along with zero and
  // negative ones.
  if (!y || !(row_height > 0) || !std::isfinite(*y)) return std::nullopt;
  const double index = std::trunc(*y / row_height);
  // The bounds are checked while the index is still a double, so a huge y cannot overflow the
  // cast. With rows 24 high, y = 50 gives 2, the third row, or none when there are only two rows.
  if (index < 0 || index >= static_cast<double>(rows)) return std::nullopt;
  return static_cast<std::size_t>(index);
}

}  // namespace brenlow

/*
 * Chooses a cursor name from the tool, the modifier flags and what the canvas is doing.
 * raster_cursor_name is a ladder of tests in which the first one that returns wins, so their order
 * is the priority: a waiting point pick, the path tools, Free Transform, a running gesture, a
 * hovered handle, and near the end the tool's own row in a table.
 */
#include "SkiaBridge/canvas-tools/raster_cursors.h"

#include <array>

#include "SkiaBridge/canvas-tools/raster_free_transform.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"

namespace skiabridge {

namespace {

struct CursorRow {
  std::string_view tool;
  std::string_view cursor;
  // With Option held, or empty when Option changes nothing.
  std::string_view withOption;
};

// The paint tools' drawn cursors and the image cursors of the other tools.
constexpr std::array<CursorRow, 20> kCursors = {{
    {"bqbrush", "tool-8", ""},
    {"bqairbrush", "tool-9", ""},
    {"bqeraser", "tool-10", ""},
    {"bqstamp", "tool-11", "tool-20"},
    {"bqsmudge", "tool-12", ""},
    {"bqblur", "tool-13", ""},
    {"bqsharpen", "tool-14", ""},
    {"bqdodge", "tool-15", ""},
    {"bqburn", "tool-16", ""},
    {"bqsponge", "tool-17", ""},
    {"bqheal", "tool-18", "tool-20"},
    {"bqspotheal", "tool-19", ""},
    {"bqpencil", "pencil", "pencil-erase"},
    {"bqline", "line", ""},
    {"straighten", "measure", ""},
    {"bqcrop", "tool-6", ""},
    {"bqgradient", "tool-7", ""},
    {"bqbucket", "bucket", ""},
    {"eyedropper", "eyedropper", "eyedropper-full"},
    {"bqrect", "crosshair", ""},
}};

}  // namespace

// Opposite corners share a diagonal and opposite edges an axis, so eight handles need four names.
// raster_cursor_name tests for the empty result to fall back to another cursor.
std::string_view raster_resize_cursor(std::int32_t handle) {
  switch (handle) {
    case 0:
    case 2: return "resize-nwse";
    case 1:
    case 3: return "resize-nesw";
    case 4:
    case 6: return "resize-ns";
    case 5:
    case 7: return "resize-ew";
    default: return "";
  }
}

std::string raster_cursor_name(std::string_view tool, std::uint64_t flags, const RasterCursorState& state) {
  const bool option = (flags & kRasterOption) != 0;
  // Whoever asked for a point gets it with the eyedropper, whatever the tool.
  if (state.pointPick && !state.freeTransform) return "eyedropper";
  if (tool == "path" || tool == "addanchor" || tool == "delanchor" || tool == "convertanchor") return "";
  if (state.freeTransform) {
    if (state.freeTransformHandle == kFTInside) return "select";
    if (state.freeTransformHandle == kFTRotate) return "rotate";
    const std::string_view resize = raster_resize_cursor(state.freeTransformHandle);
    return resize.empty() ? "arrow" : std::string(resize);
  }
  if (state.gesture == kRasterScaleHandle) {
    const std::string_view resize = raster_resize_cursor(state.scaleHandle);
    // A handle outside 0 to 7 has no resize cursor and falls through to the later tests.
    if (!resize.empty()) return std::string(resize);
  }
  if (state.gesture == kRasterMove) return "closedhand";
  const bool arrowMoves = tool == "directselect" && state.arrowMoves;
  // With no gesture running, scaleHandle is the cage handle under the pointer. Off the handles,
  // the move tool goes on to "select" and the white arrow to an empty name.
  if ((tool == "movelayer" || arrowMoves) && state.gesture == 0) {
    const std::string_view resize = raster_resize_cursor(state.scaleHandle);
    if (!resize.empty()) return std::string(resize);
  }
  // The white arrow leaves its cursor to the vector road.
  if (tool == "directselect") return "";
  // Has to precede the crosshair line, or Command would have no effect on the selection tools.
  if (tool == "movelayer" || ((flags & kRasterCommand) != 0 && raster_is_selection_tool(tool))) return "select";
  if (raster_is_selection_tool(tool)) return "crosshair";
  // Tested before the table, whose row for bqcrop would answer with "tool-6".
  if (tool == "bqcrop" && state.cropTurn) return "rotate";
  if (tool == "bqroundrect" || tool == "bqellipse" || tool == "bqpolygon") return "crosshair";
  for (const CursorRow& row : kCursors) {
    if (row.tool == tool) return std::string(option && !row.withOption.empty() ? row.withOption : row.cursor);
  }
  return "";
}

}  // namespace skiabridge

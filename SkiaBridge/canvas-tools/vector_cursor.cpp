/*
 * Finds a cursor's name from fixed tables, holding no state. vector_tool_cursor() lets the
 * gesture's own cursor win, then picks a column of the tool's row by the keys held;
 * cage_grip_cursor() answers separately for the selection's cage.
 */
#include "SkiaBridge/canvas-tools/vector_cursor.h"

namespace skiabridge {

namespace {

// Cells repeat the plain cursor where a key changes nothing. None may be null, since
// vector_tool_cursor() builds a std::string from the chosen cell. The first row with a matching
// name wins.
constexpr VectorCursorRow kRows[] = {
    {"select", "select", "select-option", "select-shift"},
    {"multiselect", "select", "select-option", "select-shift"},
    {"directselect", "direct-select", "direct-select-option", "direct-select-shift"},
    {"path", "pen", "pen", "pen"},
    {"addanchor", "pen-add", "pen-delete", "pen-add"},
    {"delanchor", "pen-delete", "pen-add", "pen-delete"},
    {"convertanchor", "edit-anchor", "edit-anchor", "edit-anchor"},
    {"fhpath", "pencil", "pencil-erase", "pencil"},
    {"line", "line", "line", "line"},
    {"rect", "rect", "rect-option", "rect"},
    {"roundedrect", "rounded-rect", "rounded-rect", "rounded-rect"},
    {"ellipse", "ellipse", "ellipse-option", "ellipse"},
    {"polygon", "polygon", "polygon", "polygon"},
    {"star", "star", "star", "star"},
    {"text", "text", "text-option", "text-shift"},
    {"textpath", "text-on-path", "text-on-path", "text-on-path"},
    {"textpencil", "text-on-path", "text-on-path", "text-on-path"},
    {"textparagraph", "text-in-rect", "text-in-rect", "text-in-rect"},
    {"textparagraphskia", "text-in-rect", "text-in-rect", "text-in-rect"},
    {"eyedropper", "eyedropper", "eyedropper-full", "eyedropper"},
    {"measure", "measure", "measure", "measure"},
    {"zoom", "zoomin", "zoomout", "zoomin"},
    {"xrotate", "rotate-tool", "rotate-tool", "rotate-tool"},
    {"xscale", "scale-tool", "scale-tool", "scale-tool"},
    {"xreflect", "reflect-tool", "reflect-tool", "reflect-tool"},
    {"xshear", "shear-tool", "shear-tool", "shear-tool"},
    {"xhand", "openhand", "openhand", "openhand"},
    {"gradienttool", "crosshair", "crosshair", "crosshair"},
    // The brush ring comes from the tool itself; this is its fallback.
    {"spray", "crosshair", "crosshair", "crosshair"},
    {"eraser", "crosshair", "crosshair", "crosshair"},
};

}  // namespace

const VectorCursorRow& vector_cursor_row(std::string_view tool) {
  for (const VectorCursorRow& row : kRows) {
    if (row.tool == tool) return row;
  }
  // Static, so the reference returned stays valid after the call. Its empty name tells an unlisted
  // tool from the real "select" row, and its cursor does not change with the keys.
  static constexpr VectorCursorRow kOther{"", "select", "select", "select"};
  return kOther;
}

// Only grip 1 reads `dir`. Opposite sides share an axis, so "nw" and "se" both give "resize-nwse";
// an unknown direction gives an empty name.
std::string_view cage_grip_cursor(int grip, std::string_view dir) {
  if (grip == 2) return "rotate";
  if (grip == 3) return "move";
  if (grip != 1) return {};
  if (dir == "e" || dir == "w") return "resize-ew";
  if (dir == "n" || dir == "s") return "resize-ns";
  if (dir == "nw" || dir == "se") return "resize-nwse";
  if (dir == "ne" || dir == "sw") return "resize-nesw";
  return {};
}

std::string vector_tool_cursor(std::string_view tool, const VectorCursorKeys& keys, std::string_view gesture) {
  if (!gesture.empty()) return std::string(gesture);
  const VectorCursorRow& row = vector_cursor_row(tool);
  // "rect" with Alt and Shift both held gives "rect-option". `command` is not read.
  return keys.option ? row.option : keys.shift ? row.shift : row.plain;
}

}  // namespace skiabridge

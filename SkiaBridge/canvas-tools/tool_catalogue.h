#pragma once

// The tools the canvas tells apart, one row each, and the tool object a
// chosen name gets. A name without a row gets a tool that takes no press.

#include <memory>
#include <string_view>

#include "SkiaBridge/canvas-tools/tool_roles.h"

namespace skiabridge {

class CanvasTool;

struct CanvasToolRow {
  std::string_view name;
  // Draws a new shape: the selection's box and edges hide while it is chosen.
  bool creation;
  // "arrow", "crosshair", "ring", "zoomin", "ibeam" or "openhand".
  const char* cursor;
  std::shared_ptr<CanvasTool> (*make)(ToolRoles canvas, std::string_view name);
  // Works on vector documents only.
  bool vector_only = false;
};

const CanvasToolRow* canvas_tool_row(std::string_view name);

// The catalogue's cursor of a tool name; "arrow" without a row.
const char* canvas_tool_cursor(std::string_view name);

std::shared_ptr<CanvasTool> make_canvas_tool(std::string_view name, ToolRoles canvas);

// Whether the canvas of a raster or a vector document does anything with a
// press of the named tool: a raster gesture, or a vector tool that takes
// presses. A name that gets the pressless tool is handled by neither.
bool canvas_handles_tool(std::string_view name, bool raster_document);

}  // namespace skiabridge

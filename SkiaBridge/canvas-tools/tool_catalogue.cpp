/*
 * Maps a tool's name to its cursor, its flags and the factory that builds its object, all from one
 * constant table. Cursor lookup, construction and the test for whether a document handles a tool
 * go through the same linear search, so they agree on which names exist. Factories share one
 * signature, and their addresses also serve as tags: the handling test compares them to recognise
 * anchor tools and the plain fallback. Nothing here changes at run time.
 */
#include "SkiaBridge/canvas-tools/tool_catalogue.h"

#include "SkiaBridge/canvas-tools/anchor_tool.h"
#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/eraser_tool.h"
#include "SkiaBridge/canvas-tools/gradient_drag_tool.h"
#include "SkiaBridge/canvas-tools/line_tool.h"
#include "SkiaBridge/canvas-tools/measure_tool.h"
#include "SkiaBridge/canvas-tools/pen_tool.h"
#include "SkiaBridge/canvas-tools/pencil_tool.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/canvas-tools/scissor_tool.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/canvas-tools/shape_tool.h"
#include "SkiaBridge/canvas-tools/text_pencil_tool.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/canvas-tools/transform_tool.h"
#include "SkiaBridge/canvas-tools/vector_eyedropper_tool.h"
#include "SkiaBridge/canvas-tools/zoom_tool.h"

namespace skiabridge {

namespace {

// Drops the name, so rows sharing an instantiation, such as "spray" and "eraser", get identically
// constructed tools. Tools that must know their name need a factory like those below.
template <class Tool>
std::shared_ptr<CanvasTool> make(ToolRoles canvas, std::string_view) {
  return std::make_shared<Tool>(canvas);
}

std::shared_ptr<CanvasTool> make_anchor(ToolRoles canvas, std::string_view name) {
  return std::make_shared<AnchorTool>(canvas, name);
}

std::shared_ptr<CanvasTool> make_shape(ToolRoles canvas, std::string_view name) {
  return std::make_shared<ShapeTool>(canvas, name);
}

std::shared_ptr<CanvasTool> make_text(ToolRoles canvas, std::string_view name) {
  return std::make_shared<TextTool>(canvas, name);
}

std::shared_ptr<CanvasTool> make_transform(ToolRoles canvas, std::string_view name) {
  return std::make_shared<TransformTool>(canvas, name);
}

// Serves as the fallback factory for unknown names and as the marker that canvas_handles_tool
// compares against.
constexpr auto kPlain = make<CanvasTool>;

// Names must stay unique, because the search stops at the first match. A row that omits the last
// field keeps vector_only false.
constexpr CanvasToolRow kTools[] = {
    {"select", false, "arrow", make<SelectTool>},
    {"directselect", false, "arrow", make<SelectTool>},
    {"path", false, "crosshair", make<PenTool>},
    {"addanchor", false, "crosshair", make_anchor},
    {"delanchor", false, "crosshair", make_anchor},
    {"convertanchor", false, "crosshair", make_anchor},
    {"rect", true, "crosshair", make_shape},
    {"ellipse", true, "crosshair", make_shape},
    {"roundedrect", true, "crosshair", make_shape},
    {"polygon", true, "crosshair", make_shape},
    {"star", true, "crosshair", make_shape},
    {"line", true, "crosshair", make<LineTool>},
    {"fhpath", false, "pencil", make<PencilTool>},
    {"spray", false, "ring", make<EraserTool>},
    {"eraser", false, "ring", make<EraserTool>},
    {"textpencil", false, "crosshair", make<TextPencilTool>, true},
    {"measure", false, "crosshair", make<MeasureTool>},
    {"zoom", false, "zoomin", make<ZoomTool>},
    // In a raster image typed text becomes a type layer; a raster image
    // has no paths to write along.
    {"text", false, "ibeam", make_text},
    {"textparagraph", false, "ibeam", make_text},
    {"textparagraphskia", false, "ibeam", make_text},
    {"textpath", false, "ibeam", make_text, true},
    {"xhand", false, "openhand", make<PanTool>},
    // A raster image's eyedropper is its raster tool's.
    {"eyedropper", false, "crosshair", make<VectorEyedropperTool>, true},
    {"xrotate", false, "crosshair", make_transform, true},
    {"xscale", false, "crosshair", make_transform, true},
    {"xreflect", false, "crosshair", make_transform, true},
    {"xshear", false, "crosshair", make_transform, true},
    {"scissor", false, "crosshair", make<ScissorTool>, true},
    {"gradienttool", false, "crosshair", make<GradientTool>, true},
};

}  // namespace

// The returned row lives in static storage, so callers may keep the pointer; an unknown name gives
// null.
const CanvasToolRow* canvas_tool_row(std::string_view name) {
  for (const CanvasToolRow& row : kTools) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

const char* canvas_tool_cursor(std::string_view name) {
  const CanvasToolRow* row = canvas_tool_row(name);
  return row ? row->cursor : "arrow";
}

// Does not consult vector_only: "scissor" builds a ScissorTool for whatever document is shown. An
// unknown name still yields an object, not null.
std::shared_ptr<CanvasTool> make_canvas_tool(std::string_view name, ToolRoles canvas) {
  const CanvasToolRow* row = canvas_tool_row(name);
  return row ? row->make(canvas, name) : kPlain(canvas, name);
}

bool canvas_handles_tool(std::string_view name, bool raster_document) {
  // Asked before the table, so a name the raster dispatch takes counts as handled even if its row
  // is vector_only or missing.
  if (raster_document && raster_dispatch_takes_tool(name)) return true;
  const CanvasToolRow* row = canvas_tool_row(name);
  // Anchors are edited on a vector master only, not on a raster image's paths.
  if (raster_document && row && row->make == make_anchor) return false;
  // For a raster document not served above, "path" gives true and "scissor" false; for a vector
  // document both give true. A missing row gives false.
  return row && row->make != kPlain && !(raster_document && row->vector_only);
}

}  // namespace skiabridge

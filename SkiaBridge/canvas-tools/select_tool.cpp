#include "SkiaBridge/canvas-tools/select_tool.h"

namespace skiabridge {

SelectTool::SelectTool(ToolCanvas& canvas) : CanvasTool(canvas), marquee_(canvas) {}

bool SelectTool::cancel() { return marquee_.cancel(); }

void SelectTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) { marquee_.drawOverlay(cr, camera); }

bool SelectTool::overlayAnimates() const { return marquee_.overlayAnimates(); }

}  // namespace skiabridge

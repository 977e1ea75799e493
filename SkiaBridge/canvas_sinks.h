#pragma once

// Every sink a canvas offers the window that shows it, for the one place
// that wires a window's roads to its canvas; each road fills its own group.

#include "SkiaBridge/canvas_drawing_host.h"
#include "SkiaBridge/canvas_raster_host.h"
#include "SkiaBridge/canvas_text_host.h"
#include "SkiaBridge/canvas_window_sinks.h"

namespace skiabridge {

struct CanvasSinks : CanvasDrawingSinks,
                     CanvasTextSinks,
                     CanvasRasterSinks,
                     CanvasHistorySinks,
                     CanvasKeySinks,
                     CanvasReportSinks {};

}  // namespace skiabridge

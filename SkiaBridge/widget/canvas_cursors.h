#pragma once

// The canvas's cursor names as desktop cursors: the system shapes, and the
// drawn cursors of the raster paint, crop and gradient tools (a crosshair
// with the tool's badge) made once and kept for the process.

#include <QCursor>

#include <string>

namespace skiabridge {

QCursor canvas_cursor(const std::string& name);

}  // namespace skiabridge

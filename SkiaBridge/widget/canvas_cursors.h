#pragma once

// The canvas's cursor names as desktop cursors: the system shapes, the
// drawn cursors of the raster paint, crop and gradient tools (a crosshair
// with the tool's badge), and the image cursors of the other raster tools
// read from the resources' "vorpane" folder; each is made once and kept for
// the process.

#include <QCursor>

#include <filesystem>
#include <string>

namespace skiabridge {

QCursor canvas_cursor(const std::string& name);

// The cursor made from the image at `relative` under `folder` with its hot
// spot in points from the top-left corner; `fallback` when the image cannot
// be read. Either answer is kept for the process under the image and hot
// spot, so a missing image is looked for once.
QCursor canvas_image_cursor(const std::filesystem::path& folder, const std::string& relative, int hotX, int hotY,
                            Qt::CursorShape fallback);

}  // namespace skiabridge

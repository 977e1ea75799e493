#pragma once

// The cursor of the raster tools by name: the transform handles' resize
// cursors, the move tool's hand, the selection crosshair, and the drawn
// cursors of the paint tools ("tool-8" to "tool-20": a crosshair with the
// tool's badge). The canvas widget turns a name into a cursor; an empty
// name lets the vector cursor logic choose.

#include <cstdint>
#include <string>
#include <string_view>

namespace skiabridge {

// What the cursor depends on besides the tool and the modifiers.
struct RasterCursorState {
  // Free Transform: open, and the grabbed or hovered handle (-1 none).
  bool freeTransform = false;
  std::int32_t freeTransformHandle = -1;
  // 13 a scale drag, 5 a move, 0 none.
  std::int32_t gesture = 0;
  // The scale handle grabbed, or the cage handle under the pointer.
  std::int32_t scaleHandle = -1;
  // The direct-select tool moves content (no path points selected).
  bool arrowMoves = false;
  // A point-pick handler waits for a press and no placement is open.
  bool pointPick = false;
  // An armed crop box is being turned, or its rotation zone is under the
  // pointer.
  bool cropTurn = false;
};

// The resize cursor of a box handle (0-3 corners, 4-7 edges), "" for others.
std::string_view raster_resize_cursor(std::int32_t handle);
// The cursor for `tool` with the modifier flags of the moment.
std::string raster_cursor_name(std::string_view tool, std::uint64_t flags, const RasterCursorState& state);

}  // namespace skiabridge

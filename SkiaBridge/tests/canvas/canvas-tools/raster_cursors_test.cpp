// The raster cursors by tool and state: Free Transform's handles win, the
// move tool's drags and cage handles, Command over a selection tool, the
// paint tools' drawn cursors and Option on stamp and heal.
#include <gtest/gtest.h>

#include <string>

#include "SkiaBridge/canvas-tools/raster_chrome.h"
#include "SkiaBridge/canvas-tools/raster_cursors.h"
#include "SkiaBridge/canvas-tools/raster_free_transform.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"

namespace skiabridge {

namespace {

// The cursor name depends on nothing but the tool, the modifier flags and the state passed in, so
// the cases need no canvas. An empty expected string means that no raster cursor is named.
TEST(RasterCursors, follow_tool_and_state) {
  const RasterCursorState idle;
  RasterCursorState ftInside;
  ftInside.freeTransform = true;
  ftInside.freeTransformHandle = kFTInside;
  // States are copied from one another so that a pair differs in one field, and a changed cursor
  // can be traced to that field.
  RasterCursorState ftRotate = ftInside;
  ftRotate.freeTransformHandle = kFTRotate;
  RasterCursorState ftCorner = ftInside;
  ftCorner.freeTransformHandle = 1;
  RasterCursorState ftNone = ftInside;
  // With −1 the pointer is on no part of the transform, and the arrow shows instead of a resize
  // cursor.
  ftNone.freeTransformHandle = -1;
  RasterCursorState moving;
  moving.gesture = kRasterMove;
  RasterCursorState scaling;
  scaling.gesture = kRasterScaleHandle;
  scaling.scaleHandle = 5;
  RasterCursorState overHandle;
  overHandle.scaleHandle = 2;
  // Direct select shows a handle's cursor only with arrowMoves set; the same handle without it
  // names none.
  RasterCursorState arrowOverHandle = overHandle;
  arrowOverHandle.arrowMoves = true;
  RasterCursorState picking;
  picking.pointPick = true;
  // Point picking beats the tool's own cursor but loses to Free Transform: this state expects
  // "resize-nesw", just as ftCorner does.
  RasterCursorState pickingInFT = ftCorner;
  pickingInFT.pointPick = true;
  RasterCursorState cropTurn;
  cropTurn.cropTurn = true;
  struct Case {
    const char* tool;
    std::uint64_t flags;
    RasterCursorState state;
    std::string expected;
  };
  const Case cases[] = {
      {"bqbrush", 0, ftInside, "select"},
      {"marqueerect", 0, ftRotate, "rotate"},
      {"movelayer", 0, ftCorner, "resize-nesw"},
      {"movelayer", 0, ftNone, "arrow"},
      {"path", 0, ftInside, ""},
      {"movelayer", 0, moving, "closedhand"},
      {"movelayer", 0, scaling, "resize-ew"},
      {"movelayer", 0, overHandle, "resize-nwse"},
      {"movelayer", 0, idle, "select"},
      {"lasso", kRasterCommand, idle, "select"},
      {"wand", 0, idle, "crosshair"},
      {"bqbrush", 0, idle, "tool-8"},
      {"bqstamp", 0, idle, "tool-11"},
      {"bqstamp", kRasterOption, idle, "tool-20"},
      {"bqheal", kRasterOption, idle, "tool-20"},
      {"bqpencil", kRasterOption, idle, "pencil-erase"},
      {"bqspotheal", 0, idle, "tool-19"},
      {"directselect", 0, idle, ""},
      {"directselect", 0, arrowOverHandle, "resize-nwse"},
      {"directselect", 0, overHandle, ""},
      {"xhand", 0, idle, ""},
      {"bqbrush", 0, picking, "eyedropper"},
      {"path", kRasterOption, picking, "eyedropper"},
      {"movelayer", 0, pickingInFT, "resize-nesw"},
      {"bqcrop", 0, cropTurn, "rotate"},
      {"bqcrop", 0, idle, "tool-6"},
      {"bqgradient", kRasterOption, idle, "tool-7"},
      {"straighten", 0, idle, "measure"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raster_cursor_name(c.tool, c.flags, c.state), c.expected) << c.tool;
  }
  // Handles 8 and 9 have no resize direction and must give an empty name rather than read past the
  // named ones.
  EXPECT_EQ(raster_resize_cursor(8), "");
  EXPECT_EQ(raster_resize_cursor(9), "");
  EXPECT_EQ(raster_resize_cursor(6), "resize-ns");
}

TEST(RasterChrome, angle_labels_round_to_a_tenth) {
  EXPECT_EQ(raster_angle_label(0.04), "0.0\u00b0");
  // A small negative angle rounds to zero, and the label must drop the sign, which plain
  // formatting would print as "-0.0".
  EXPECT_EQ(raster_angle_label(-0.04), "0.0\u00b0");
  EXPECT_EQ(raster_angle_label(-12.34), "-12.3\u00b0");
  EXPECT_EQ(raster_angle_label(30), "30.0\u00b0");
}

}  // namespace

}  // namespace skiabridge

#pragma once

// The cursor that tells what a press of a vector tool does at the pointer:
// first what the tool's gesture says about the point (a move that
// duplicates, a pen click that would close its path, Alt over an object the
// selection tool would copy), then the tool's own cursor for the keys held.
// Names are the canvas's cursor names; the widget draws them.

#include <string>
#include <string_view>


namespace skiabridge {

struct VectorCursorKeys {
  bool shift = false;
  bool option = false;   // Alt
  bool command = false;  // Ctrl
};

// One tool's cursors by keys: without Alt, with Alt, with Shift (Alt wins
// over Shift).
struct VectorCursorRow {
  std::string_view tool;
  const char* plain;
  const char* option;
  const char* shift;
};

// The tool's row; the selection tool's for a tool without one.
const VectorCursorRow& vector_cursor_row(std::string_view tool);

// The cursor of the selection's cage under the pointer, from what
// ToolSelectionHost::cageGripAt answered there: the rotate cursor in a rotate
// zone, a resize cursor along a grip's axis, the move cursor on the centre
// grip; empty elsewhere.
std::string_view cage_grip_cursor(int grip, std::string_view dir);

// The cursor for a tool and keys when the gesture says nothing about the
// point (`gesture` empty), else the gesture's cursor.
std::string vector_tool_cursor(std::string_view tool, const VectorCursorKeys& keys, std::string_view gesture);

}  // namespace skiabridge

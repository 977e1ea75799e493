#pragma once

// The vector tools' cursors by name (canvas-tools/vector_cursor.h): the
// tool's image among the resources when there is one, else a cursor drawn
// here from a base (arrow, hollow arrow, pen nib, crosshair, I-beam, lens)
// and a badge saying what the press does. Each is made once.

#include <QCursor>

#include <optional>
#include <string>

namespace skiabridge {

// None for a name that is not a vector tool's.
std::optional<QCursor> vector_tool_cursor_of(const std::string& name);

// The drawn cursor's picture alone (no image looked up), for tests.
QPixmap vector_tool_cursor_drawing(const std::string& name);

}  // namespace skiabridge

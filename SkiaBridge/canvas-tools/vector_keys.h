#pragma once

// The vector canvas's keyboard rules that hold no canvas state: Command
// chords (Ctrl here) first, then plain keys, each turned into one action the
// canvas runs. Keys are the design's virtual key codes; the widget maps its
// toolkit's keys to them in one table.

#include <cstdint>
#include <string>

namespace skiabridge {

enum class VectorKeyCode : std::int16_t {
  other = -1,
  returnKey = 36,
  tab = 48,
  space = 49,
  deleteKey = 51,
  escape = 53,
  keypadPlus = 69,
  enter = 76,
  keypadMinus = 78,
  forwardDelete = 117,
  left = 123,
  right = 124,
  down = 125,
  up = 126,
  equalKey = 24,
  minusKey = 27,
  tKey = 17,
  uKey = 32,
};

struct VectorKeyEvent {
  VectorKeyCode code = VectorKeyCode::other;
  // The characters typed, ignoring modifiers, as typed (not lower-cased).
  std::string characters;
  bool shift = false;
  bool control = false;  // Meta
  bool option = false;   // Alt
  bool command = false;  // Ctrl
  bool repeat = false;
};

// What the rules read of the canvas.
struct VectorKeyContext {
  std::size_t selected = 0;
  // Exactly one object is selected and it is a text element.
  bool oneText = false;
  // The selection holds a text element.
  bool selectionHasText = false;
  // The current tool has something open that Return, Enter or Escape ends.
  bool toolOpen = false;
  bool spacePanning = false;
  // Path edit has anchors selected: the arrows move them.
  bool pathPoints = false;
};

struct VectorKeyAction {
  enum class Kind : std::uint8_t {
    // Not the canvas's: the next handler (the menus' shortcuts, focus) gets it.
    passOn,
    // Taken, nothing to do.
    swallow,
    selectTool,     // name
    editorAction,   // name
    windowAction,   // name (sent to the window controller)
    nudge,          // dx, dy in unit steps, large
    nudgePoints,    // dx, dy in world units: the selected anchors of path edit
    duplicateMove,  // dx, dy
    rotate,         // dx is the angle in degrees
    textMetric,     // name, dx
    cycleElement,   // large: forward
    zoomIn,
    zoomOut,
    actualSize,
    fitPage,
    fitSelection,
    undo,
    redo,
    spacePanStart,
    finishTool,
    cancelOrDeselect,
  };
  Kind kind = Kind::passOn;
  std::string name;
  double dx = 0, dy = 0;
  bool large = false;
  bool operator==(const VectorKeyAction&) const = default;
};

// A chord with Command held; passOn when none of its rows matches.
VectorKeyAction vector_key_equivalent(const VectorKeyEvent& event, const VectorKeyContext& context);
// A key without a matching chord.
VectorKeyAction vector_key_down(const VectorKeyEvent& event, const VectorKeyContext& context);

}  // namespace skiabridge

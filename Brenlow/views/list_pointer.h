#pragma once

// A press, drag or release as the hand-drawn lists read it: view points
// (y down), the modifiers under Korvi's key convention (Command is Ctrl,
// Option is Alt), the system's click count and the event time in seconds.

namespace brenlow {

struct ListPointer {
  double x = 0;
  double y = 0;
  bool shift = false;
  bool command = false;
  bool option = false;
  int clickCount = 1;
  double time = 0;
  // Where the event lands in its window, for drop zones outside the list.
  double windowX = 0;
  double windowY = 0;
};

// Seconds within which a second single click on the same target counts as a
// double-click, when the system reports it as a new click.
double list_double_click_interval();

}  // namespace brenlow

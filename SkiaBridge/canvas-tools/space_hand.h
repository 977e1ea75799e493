#pragma once

// The space bar's temporary hand: while Space is held a press pans the
// canvas whatever the tool, and never reaches that tool. The pan lasts until
// Space comes up; a press the hand took stays the hand's until its release,
// so the tool never sees half a gesture. Main thread only.

#include <string_view>

#include "SkiaBridge/canvas-tools/zoom_tool.h"

namespace skiabridge {

class SpaceHand {
 public:
  explicit SpaceHand(ToolRoles canvas) : pan_(canvas) {}

  // Space went down or up (auto-repeats included); true when the key is the
  // hand's.
  bool key(bool down, bool autoRepeat);
  // Focus went elsewhere: the key's release will not come.
  void cancel();
  bool held() const { return held_; }

  // True when the hand takes the event; the tool then never sees it.
  bool pointerDown(const ToolPointer& pointer);
  bool pointerDragged(const ToolPointer& pointer);
  bool pointerUp(const ToolPointer& pointer);

  // Empty when the hand is neither held nor dragging.
  std::string_view cursor() const;

 private:
  PanTool pan_;
  bool held_ = false;
  bool pressTaken_ = false;
};

}  // namespace skiabridge

#pragma once

// The develop view's keys: Ctrl+S saves, Ctrl+Z undoes the develop's last
// step and Ctrl+Shift+Z redoes it, Z held arms the zoom, Ctrl with +, -
// and 0 zooms and fits, C and L enter and leave crop and straighten mode,
// Return commits a crop, Space held pans, Escape closes the profile list
// or leaves a mode, else asks for the close, and the arrow keys step to
// another file when the host offers it. The logical key, whatever the
// keyboard's layout; Ctrl stands for Command.

class QKeyEvent;

namespace brenlow {

class HeskRawCameraSeat;
class HeskRawStatusLine;
class HeskZoriVedEditView;

class HeskRawKeyBindings {
 public:
  // The zoom keys move the camera; an arrow key while saving holds "Saving…"
  // on the status line.
  HeskRawKeyBindings(HeskZoriVedEditView& view, HeskRawCameraSeat& camera, HeskRawStatusLine& status)
      : view_(view), camera_(camera), status_(status) {}
  // True (the event accepted) when the view binds the key; other keys go
  // on to the window.
  bool press(QKeyEvent& event);
  bool release(QKeyEvent& event);

 private:
  HeskZoriVedEditView& view_;
  HeskRawCameraSeat& camera_;
  HeskRawStatusLine& status_;
};

}  // namespace brenlow

#pragma once

// Holding modifier keys swaps the vector tool for a while: Ctrl (Command)
// the other selection tool, Meta (Control) a selection tool over a drawing
// tool, Alt with either the zoom tool; releasing them brings the tool back,
// at the button's release when they came up during a drag. A pen with a
// path open is never swapped. Each answer is the tool to choose, or none.

#include <optional>
#include <string>
#include <string_view>

namespace skiabridge {

class TempToolHold {
 public:
  // 0 none, 1 arrow swap, 2 guest arrow under Ctrl, 3 guest arrow under
  // Meta, 4 zoom.
  static int ownerFor(bool command, bool control, bool option, std::string_view base);
  static std::string toolFor(int owner, std::string_view base, std::string_view lastArrow);

  // The modifier keys changed. `active` is the canvas's tool; `penOpen` a
  // pen path is being drawn; `buttonDown` the left button is held.
  std::optional<std::string> reconcile(bool command, bool control, bool option, std::string_view active,
                                       std::string_view lastArrow, bool buttonDown, bool penOpen);
  // The left button came up: a release the keys asked for during the drag.
  std::optional<std::string> buttonReleased();
  // Everything ends (focus left, the scene went): the tool to go back to.
  std::optional<std::string> restore();
  // A tool was chosen by hand: the hold ends without choosing anything.
  void drop();

  int owner() const { return owner_; }
  bool holding() const { return owner_ != 0; }
  const std::string& baseTool() const { return base_; }
  // Command (Ctrl) at the last change of the keys: the keys held now.
  bool commandHeld() const { return command_; }

 private:
  int owner_ = 0;
  std::string base_;
  std::string lastArrow_;
  bool restorePending_ = false;
  bool command_ = false;
};

}  // namespace skiabridge

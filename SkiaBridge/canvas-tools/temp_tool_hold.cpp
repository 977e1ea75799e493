/*
 * Works out which tool stands in while modifier keys are down and which one to return to.
 * reconcile turns the keys into an owner number, stores the base tool when a hold begins and names
 * a tool when the owner changes. base_ has meaning only while owner_ is not 0; restore hands it
 * back and drop discards it.
 */
#include "SkiaBridge/canvas-tools/temp_tool_hold.h"

namespace skiabridge {

namespace {

bool is_arrow(std::string_view tool) { return tool == "select" || tool == "directselect"; }

}  // namespace

int TempToolHold::ownerFor(bool command, bool control, bool option, std::string_view base) {
  if (option && (command || control)) return 4;
  // Option alone falls through to 0, since this test and the next both require it to be up.
  if (command && !option) return is_arrow(base) ? 1 : 2;
  if (control && !option && !command) return is_arrow(base) ? 0 : 3;
  return 0;
}

std::string TempToolHold::toolFor(int owner, std::string_view base, std::string_view lastArrow) {
  switch (owner) {
    case 1:
      return base == "select" ? "directselect" : "select";
    case 2:
    case 3:
      // Over the pen and its anchor tools the guest is the direct selection.
      if (base == "path" || base == "addanchor" || base == "delanchor" || base == "convertanchor") {
        return "directselect";
      }
      return lastArrow.empty() ? "select" : std::string(lastArrow);
    case 4:
      return "zoom";
    default:
      return std::string(base);
  }
}

std::optional<std::string> TempToolHold::reconcile(bool command, bool control, bool option, std::string_view active,
                                                   std::string_view lastArrow, bool buttonDown, bool penOpen) {
  command_ = command;
  // During a hold the active tool is the guest, so the owner must be judged from the stored base.
  // With base "path" under Command the guest is "directselect"; judged from that, owner 2 would
  // turn into 1.
  const std::string base = holding() ? base_ : std::string(active.empty() ? "select" : active);
  const int wanted = ownerFor(command, control, option, base);
  if (buttonDown) {
    if (holding() && wanted == 0) restorePending_ = true;
    return std::nullopt;
  }
  if (wanted == owner_) return std::nullopt;
  if (wanted == 0) return restore();
  // Moving from one owner to another keeps the first base, so the final release returns to the
  // tool used before the hold.
  if (!holding()) {
    if (penOpen) return std::nullopt;
    base_ = base;
    lastArrow_ = lastArrow;
  }
  owner_ = wanted;
  restorePending_ = false;
  return toolFor(owner_, base_, lastArrow_);
}

std::optional<std::string> TempToolHold::buttonReleased() {
  if (!restorePending_) return std::nullopt;
  return restore();
}

std::optional<std::string> TempToolHold::restore() {
  restorePending_ = false;
  if (!holding()) return std::nullopt;
  owner_ = 0;
  std::string back = std::move(base_);
  // A moved-from string has an unspecified value, so it is cleared explicitly.
  base_.clear();
  return back;
}

void TempToolHold::drop() {
  owner_ = 0;
  base_.clear();
  restorePending_ = false;
}

}  // namespace skiabridge

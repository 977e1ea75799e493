/*
 * Supplies the Align palette's button tables, the look of each button and the effect of a press.
 * state() asks the window callbacks for the selection count and the To Page mode on each call and
 * stores nothing. press() takes the mode from its caller instead of asking again, so the command
 * matches the button as it was drawn even if the setting has changed since.
 */
#include "Brenlow/models/palettes/WexoAlignPaletteModel.h"

#include <utility>

#include "Brenlow/models/window-state/WexoEditorEngine.h"

namespace brenlow {

const std::vector<WexoAlignButtonSpec>& WexoAlignPaletteModel::alignButtons() {
  static const std::vector<WexoAlignButtonSpec> buttons = {
      {"Align Left", "Align Left to Page", "align.horizontal.left.fill", "l", false},
      {"Align Horizontal Center", "Center Horizontally on Page", "align.horizontal.center.fill", "c", false},
      {"Align Right", "Align Right to Page", "align.horizontal.right.fill", "r", false},
      {"Align Top", "Align Top to Page", "align.vertical.top.fill", "t", false},
      {"Align Vertical Center", "Center Vertically on Page", "align.vertical.center.fill", "m", false},
      {"Align Bottom", "Align Bottom to Page", "align.vertical.bottom.fill", "b", false},
  };
  return buttons;
}

const std::vector<WexoAlignButtonSpec>& WexoAlignPaletteModel::distributeButtons() {
  static const std::vector<WexoAlignButtonSpec> buttons = {
      {"Distribute Left Edges", "Distribute Left Edges", "distribute.horizontal.left", "hl", true},
      {"Distribute Horizontal Centers", "Distribute Horizontal Centers", "distribute.horizontal.center", "hc", true},
      {"Distribute Right Edges", "Distribute Right Edges", "distribute.horizontal.right", "hr", true},
      {"Distribute Top Edges", "Distribute Top Edges", "distribute.vertical.top", "vt", true},
      {"Distribute Vertical Centers", "Distribute Vertical Centers", "distribute.vertical.center", "vm", true},
      {"Distribute Bottom Edges", "Distribute Bottom Edges", "distribute.vertical.bottom", "vb", true},
  };
  return buttons;
}

void WexoAlignPaletteModel::setAlignToPage(bool on) {
  if (window_.storeToPage) window_.storeToPage(on);
}

WexoAlignPaletteModel::ButtonState WexoAlignPaletteModel::state(const WexoAlignButtonSpec& button) const {
  const long long n = window_.selectionCount ? window_.selectionCount() : 0;
  const bool to_page = alignToPage();
  ButtonState s;
  if (button.distributes) {
    s.title = button.title;
    // Distribution ignores To Page: it spaces objects between two outer ones, so it needs a third.
    s.enabled = n >= 3;
    s.tooltip = s.enabled ? s.title : s.title + " \u2014 select at least three objects";
    return s;
  }
  s.title = to_page ? button.page_title : button.title;
  // A single object can align to the page but has nothing to align with otherwise: with n = 1 the
  // button is enabled only under To Page.
  s.enabled = to_page ? n >= 1 : n >= 2;
  if (s.enabled) {
    s.tooltip = s.title;
  } else {
    s.tooltip = s.title + (to_page ? " \u2014 select at least one object first"
                                   : " \u2014 select at least two objects (turn on To Page for one)");
  }
  return s;
}

void WexoAlignPaletteModel::press(const WexoAlignButtonSpec& button, bool to_page) const {
  // Page alignment has its own callback and does not need the delegate; a distribute button goes
  // to the delegate even with To Page on.
  if (!button.distributes && to_page) {
    if (window_.alignPage) window_.alignPage(button.code);
    return;
  }
  // The local shared pointer keeps the delegate alive for the length of the command.
  std::shared_ptr<SVGInfoPanelVMProtocol> delegate = window_.delegate ? window_.delegate() : nullptr;
  if (!delegate) return;
  if (button.distributes) {
    delegate->distribute(button.code);
  } else {
    delegate->align_element(button.code);
  }
}

}  // namespace brenlow

#pragma once

// What the develop panel's buttons do once released over their element: the
// tool buttons, the section eyes and headers, the crop presets, the LUT,
// lens, preset and plug-in rows (Alt removes or goes back to automatic),
// the separation view and the footer's saves and closes.

#include <QPointF>
#include <Qt>

namespace brenlow {

class HeskZoriVedEditView;

class HeskRawPanelButtons {
 public:
  explicit HeskRawPanelButtons(HeskZoriVedEditView& view) : view_(view) {}
  // A button's action when `p` lies in its element.
  void fire(int code, QPointF p, Qt::KeyboardModifiers mods);
  // The plug-in row's buttons 14..17 (Alt removes, the power switches, the
  // gear and the parameters row ask the host).
  void fireOFX(int code, bool alt);

 private:
  HeskZoriVedEditView& view_;
};

}  // namespace brenlow

#pragma once

// Picks an entry of the develop view's Output ▸ Profile list as a user
// does: the panel scrolls to the row, a click on its button opens the list,
// the wheel brings the entry into it and a click picks it.

#include <QPointF>

#include <algorithm>

#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

namespace brenlow {

// False when the row or the entry could not be reached. A view that was
// never laid out (its window not shown) gets the size of a window first.
inline bool pick_output_profile(HeskZoriVedEditView& view, int index) {
  if (view.width() < 600 || view.height() < 400) view.resize(1200, 900);
  view.axRevealRect(view.currentLayout().profileButton);
  const QPointF button = view.currentLayout().profileButton.center();
  if (button.isNull()) return false;
  if (!view.outputProfiles().open()) {
    view.pointer().press(button, 1, {});
    view.pointer().release(button, {});
  }
  const HeskOutputProfiles& list = view.outputProfiles();
  if (!list.open() || index < 0 || index >= list.count()) return false;
  const QRectF rect = list.profileDropdownRectForLayout(view.currentLayout());
  const double rows = HeskOutputProfiles::kRowHeight;
  const double wanted = std::clamp(index * rows - (rect.height() - 8) / 2, 0.0, list.profileDropdownMaxScrollFor(rect));
  if (wanted != list.scroll()) view.pointer().wheel(rect.center(), QPointF(0, list.scroll() - wanted), QPointF(), {});
  const QPointF row(rect.center().x(), rect.top() + 4 + index * rows - list.scroll() + rows / 2);
  if (list.profileIndexAtPoint(row, rect) != index) return false;
  view.pointer().press(row, 1, {});
  view.pointer().release(row, {});
  return !list.open() && list.selectedIndex() == index;
}

}  // namespace brenlow

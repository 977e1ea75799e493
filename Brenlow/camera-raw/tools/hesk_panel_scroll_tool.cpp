/*
 * Maps pointer travel on the scroll track to panel offsets. The press records the pointer and the
 * scroll together, and each drag sets the offset afresh from that pair, so clamping does not build
 * up an error.
 */
#include "Brenlow/camera-raw/tools/hesk_panel_scroll_tool.h"

#include "Brenlow/camera-raw/HeskRawLayout.h"

namespace brenlow {

namespace {

// Panel points per point of the thumb's travel.
double scroll_per_track_point(const HeskRawLayout& L) {
  const double free = L.scrollTrack.height() - L.scrollThumb.height();
  // 1000 points of content in a 400 point viewport with 200 points of free track give 3. An empty
  // thumb or less than 1 point free gives 0, which also avoids a division by zero.
  return L.scrollThumb.isEmpty() || free < 1 ? 0 : (L.contentHeight - L.viewportRect.height()) / free;
}

}  // namespace

bool HeskPanelScrollTool::pressOn(const HeskRawPointer& pointer, const HeskRawLayout& L) {
  const QPointF p = pointer.view;
  const QRectF thumb = L.scrollThumb;
  const bool grabbed =
      p.x() >= thumb.left() && p.x() < thumb.right() && p.y() >= thumb.top() - 2 && p.y() < thumb.bottom() + 2;
  if (!grabbed)
    canvas_.setPanelScrollOffset(canvas_.panelScrollOffset() + (p.y() - thumb.center().y()) * scroll_per_track_point(L));
  dragging_ = true;
  grabY_ = p.y();
  // Read back after the jump above, because the canvas clamps what it is given.
  grabScroll_ = canvas_.panelScrollOffset();
  canvas_.showPressedButton(59);
  return true;
}

void HeskPanelScrollTool::pointerDragged(QPointF p) {
  if (!dragging_) return;
  canvas_.setPanelScrollOffset(grabScroll_ + (p.y() - grabY_) * scroll_per_track_point(canvas_.toolLayout()));
}

void HeskPanelScrollTool::pointerUp(QPointF) {
  if (!dragging_) return;
  dragging_ = false;
  canvas_.showPressedButton(0);
}

}  // namespace brenlow

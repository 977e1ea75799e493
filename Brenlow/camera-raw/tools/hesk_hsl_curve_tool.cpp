/*
 * Edits the points of the HSL curve graphs with the pointer. Each change splits the controls' flat
 * point list into curves, alters one row and writes the joined list back live. The controls
 * therefore hold the points, while drag_ remembers the row, the point's index and where the drag
 * began. A plain press leaves the gesture open for pointerUp(); Alt and double clicks close it at
 * once.
 */
#include "Brenlow/camera-raw/tools/hesk_hsl_curve_tool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"

namespace brenlow {

bool HeskHSLCurveTool::pressOn(int row, const HeskRawPointer& pointer, const HeskRawLayout& L) {
  HeskDevelopControls& controls = canvas_.toolControls();
  const QPointF p = pointer.view;
  const QRectF R = L.hslGraphRects[std::size_t(row)];
  HeskHSLCurveSet curves = HeskSplitHSLCurves(controls.state().hslPoints);
  auto& curve = curves[std::size_t(row)];
  drag_ = {};
  const auto shown = [&](const std::pair<float, float>& q) {
    return QPointF(R.left() + q.first * R.width(), R.top() + (1 - q.second) * R.height());
  };
  int picked = -1;
  // A point exactly 8 units away still counts as hit.
  double best = 8;
  for (std::size_t i = 0; i < curve.size(); ++i) {
    const QPointF at = shown(curve[i]);
    const double d = std::hypot(at.x() - p.x(), at.y() - p.y());
    // Of equal distances the later point wins.
    if (d <= best) best = d, picked = int(i);
  }
  controls.beginGesture();
  bool ended = false;
  // Alt empties the whole row and takes precedence over a double click.
  if (pointer.alt) {
    curve.clear();
    ended = true;
  } else if (pointer.clicks >= 2) {
    if (picked >= 0) curve.erase(curve.begin() + picked);
    ended = true;
  } else {
    drag_.mode = row;
    drag_.fromX = p.x();
    drag_.fromY = p.y();
    if (picked >= 0) {
      drag_.index = picked;
      drag_.sx = curve[std::size_t(picked)].first;
      drag_.sy = curve[std::size_t(picked)].second;
    } else {
      const float x = float(std::clamp((p.x() - R.left()) / std::max(R.width(), 1.0), 0.0, 1.0));
      const float y = float(std::clamp(1 - (p.y() - R.top()) / std::max(R.height(), 1.0), 0.0, 1.0));
      curve.emplace_back(x, y);
      // The new point is last in its curve. Later drags find it by this index, so splitting and
      // joining must keep the order.
      drag_.index = int(curve.size()) - 1;
      drag_.sx = x;
      drag_.sy = y;
      // A new point follows the first move, while an existing one waits for more than 4 units of
      // travel.
      drag_.engaged = true;
    }
  }
  // Compared in the joined form, so a press that changes nothing is no step.
  const std::vector<float> joined = HeskJoinHSLCurves(curves);
  if (joined != HeskJoinHSLCurves(HeskSplitHSLCurves(controls.state().hslPoints))) controls.setHSLPointsLive(joined);
  if (ended) {
    drag_ = {};
    controls.endGesture("HSL Curves");
  }
  canvas_.redraw();
  return true;
}

void HeskHSLCurveTool::pointerDragged(QPointF p) {
  if (drag_.mode < 0) return;
  HeskDevelopControls& controls = canvas_.toolControls();
  const HeskRawLayout L = canvas_.toolLayout();
  const QRectF R = L.hslGraphRects[std::size_t(drag_.mode)];
  HeskHSLCurveSet curves = HeskSplitHSLCurves(controls.state().hslPoints);
  auto& curve = curves[std::size_t(drag_.mode)];
  if (drag_.index < 0 || drag_.index >= int(curve.size())) return;
  if (!HeskRectContains(R, p, 22)) {
    // Dragged off the graph, the point goes.
    curve.erase(curve.begin() + drag_.index);
    // The row stays set, so pointerUp() still closes the gesture, but further drags stop at the
    // index check and the point does not return.
    drag_.index = -1;
    controls.setHSLPointsLive(HeskJoinHSLCurves(curves));
    canvas_.redraw();
    return;
  }
  if (!drag_.engaged) {
    if (std::hypot(p.x() - drag_.fromX, p.y() - drag_.fromY) <= 4) return;
    drag_.engaged = true;
    // Travel is counted from here, so the point does not jump by the distance that engaged it.
    drag_.fromX = p.x();
    drag_.fromY = p.y();
  }
  // On a graph 200 wide, 20 units to the right move a point from 0.5 to 0.6.
  const float x = float(std::clamp(drag_.sx + (p.x() - drag_.fromX) / std::max(R.width(), 1.0), 0.0, 1.0));
  const float y = float(std::clamp(drag_.sy + (drag_.fromY - p.y()) / std::max(R.height(), 1.0), 0.0, 1.0));
  auto& point = curve[std::size_t(drag_.index)];
  // A point pinned at a border can stay put while the pointer moves; nothing is written then.
  if (point.first == x && point.second == y) return;
  point = {x, y};
  controls.setHSLPointsLive(HeskJoinHSLCurves(curves));
  canvas_.redraw();
}

void HeskHSLCurveTool::pointerUp(QPointF) {
  if (drag_.mode < 0) return;
  drag_ = {};
  canvas_.toolControls().endGesture("HSL Curves");
  canvas_.redraw();
}

}  // namespace brenlow

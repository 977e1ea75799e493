/*
 * Tracks a line from the press to the pointer and turns it into an angle through
 * HeskStraightenCorrection. Dragging only reports that angle; the release works it out again from
 * the same two points and writes it to the develop controls.
 */
#include "Brenlow/camera-raw/tools/hesk_straighten_tool.h"

#include <QPainter>

#include <cmath>
#include <optional>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskStraightenLine.h"
#include "platform/numbers.h"

namespace brenlow {

bool HeskStraightenTool::pointerDown(const HeskRawPointer& pointer) {
  lineActive_ = true;
  from_ = to_ = pointer.view;
  canvas_.redraw();
  return true;
}

void HeskStraightenTool::pointerDragged(QPointF p) {
  if (!lineActive_) return;
  to_ = p;
  const QPointF v = to_ - from_;
  const double length = std::hypot(v.x(), v.y());
  // A line that yields no correction leaves the earlier status text standing.
  if (const std::optional<double> correction = HeskStraightenCorrection(from_, to_)) {
    canvas_.setToolStatus("Straighten " + std::string(*correction >= 0 ? "+" : "") +
                          platform::format_fixed(*correction, 2) + "° (line " + platform::format_fixed(length, 0) +
                          " px)");
  }
  canvas_.redraw();
}

void HeskStraightenTool::pointerUp(QPointF) {
  if (!lineActive_) return;
  lineActive_ = false;
  canvas_.refreshToolCursor();
  // The line ends at the last dragged point, since the release position is ignored; a press
  // without a drag leaves both ends equal.
  const std::optional<double> correction = HeskStraightenCorrection(from_, to_);
  HeskDevelopControls& controls = canvas_.toolControls();
  // The correction adds to the present angle: 1.5 with a correction of -0.4 becomes 1.1.
  if (correction && std::abs(*correction) >= 0.05)
    controls.setStraighten(float(controls.state().straightenDeg + *correction));
  canvas_.redraw();
}

void HeskStraightenTool::paint(QPainter& g, const HeskRawLayout& layout) const {
  if (!lineActive_) return;
  g.save();
  g.setClipRect(layout.previewRect);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(0xFF, 0xCC, 0x00, 0xE6), 1.5));
  g.drawLine(from_, to_);
  g.restore();
}

}  // namespace brenlow

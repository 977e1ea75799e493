#pragma once

// The interactive curve graph of the Curves dialog: a 256-entry tone table
// with its knots, an optional before-curve and histogram, and the output and
// input ramps. It owns no curve logic: the owner hands it knots and the
// finished table and gets every gesture back through the callbacks, then
// loads the result again. Two tools: the curve tool (knots) and the pencil.
// Main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/views/list_pointer.h"
#include "Brenlow/views/panel_drawing.h"

namespace brenlow {

class WexoCurvesSkiaGridView : public QWidget {
 public:
  explicit WexoCurvesSkiaGridView(QWidget* parent = nullptr);

  // The one loader, after every model change. Values are clamped to 0..255;
  // a short table is completed with the identity, a before-table of any
  // length but 256 is dropped, a histogram is padded with zero bins.
  void setKnots(const std::vector<std::int64_t>& xs, const std::vector<std::int64_t>& ys,
                const std::vector<std::int64_t>& table, const std::vector<std::int64_t>& before,
                const std::vector<std::uint64_t>& histogram, std::int64_t selectedKnot, std::int64_t tool);

  const std::vector<std::int32_t>& knotsX() const { return kx_; }
  const std::vector<std::int32_t>& knotsY() const { return ky_; }
  const std::vector<std::uint8_t>& table() const { return table_; }
  const std::vector<std::uint8_t>& beforeTable() const { return before_; }
  const std::vector<std::uint32_t>& histogram() const { return hist_; }

  void setRampThickness(double value);
  void setRampGap(double value);
  void setKnotSide(double value);
  void setClassicGrid(bool value);
  void setRulerTicksHidden(bool value);
  void setOutputRampHidden(bool value);
  void setReadoutText(const std::string& text);

  std::function<void()> onBeginEdit;
  std::function<void(std::int64_t input, std::int64_t output, bool hasPoint)> onHover;
  std::function<void(std::int64_t knot)> onSelect;
  // Returns the new knot's index.
  std::function<std::int64_t(std::int64_t input, std::int64_t output)> onAdd;
  // Returns the knot's index after the move.
  std::function<std::int64_t(std::int64_t knot, std::int64_t input, std::int64_t output)> onMove;
  std::function<void(std::int64_t knot)> onRemove;
  std::function<void(const std::vector<std::uint8_t>& table)> onPencil;

  PanelRect gridRect() const;
  void positionOf(std::int64_t input, std::int64_t output, double* x, double* y) const;
  // Input unclamped, output clamped to 0..255; halves round away from zero.
  void levelsAt(double x, double y, std::int64_t* input, std::int64_t* output) const;
  std::int64_t knotIndexAt(double x, double y) const;
  bool pointInsideRemovalRim(double x, double y) const;
  double backingScale() const;

  // Gestures in view points; public for the dialog's tests.
  void mouseDownAt(const ListPointer& pointer);
  void mouseDraggedAt(const ListPointer& pointer);
  void mouseUpAt(const ListPointer& pointer);
  void hoverAt(double x, double y);
  void hoverLeft();
  void pencilSample(std::int64_t input, std::int64_t output);
  std::int64_t dragIndex() const { return dragIndex_; }
  bool dragRemoved() const { return dragRemoved_; }

  void paintGrid(cairo_t* cr, const PanelColours& colours) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::vector<std::int32_t> kx_{0, 255};
  std::vector<std::int32_t> ky_{0, 255};
  std::vector<std::uint8_t> table_;
  std::vector<std::uint8_t> before_;
  std::vector<std::uint32_t> hist_;
  std::int64_t selected_ = -1;
  std::int64_t tool_ = 0;
  std::int64_t dragIndex_ = -1;
  bool dragRemoved_ = false;
  bool dragSuppressed_ = false;
  bool pencilActive_ = false;
  std::vector<std::uint8_t> pencil_;
  std::int32_t pencilLastX_ = 0, pencilLastY_ = 0;
  bool pencilHasLast_ = false;
  bool classicGrid_ = false;
  bool outputRampHidden_ = false;
  bool rulerTicksHidden_ = false;
  std::string readoutText_;
  double rampThickness_ = 14;
  double rampGap_ = 10;
  double knotSide_ = 9;
};

}  // namespace brenlow

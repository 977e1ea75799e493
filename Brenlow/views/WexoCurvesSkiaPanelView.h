#pragma once

// A whole Curves editing panel: the channel tabs at the top, the curve grid
// in the middle, and the "Input:" and "Output:" boxes under it that show the
// level pair the owner reports and change it by dragging across a box (two
// points a level) or by typing into it. The owner wires the grid and
// decides what the blocks change. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/views/adjust_channel_panel.h"

namespace brenlow {

class WexoCurvesSkiaGridView;

class WexoCurvesSkiaPanelView : public AdjChannelPanelView {
 public:
  explicit WexoCurvesSkiaPanelView(QWidget* parent = nullptr);

  WexoCurvesSkiaGridView* gridView() const { return grid_; }
  PanelRect graphRect() const;
  PanelRect boxRectForField(int field) const;
  static PanelRect boxRectForField(int field, double height, const AdjPanelMetrics& m);
  static double heightForGraphSide(double side, bool stripHidden = false, bool compact = false);
  // The level a scrub commits: two points of travel a level, from `start`.
  static std::int64_t scrubValue(std::int64_t start, double travel);

  void setReadoutInput(std::int64_t input, std::int64_t output, bool hasPoint);
  void commitField(int field, std::int64_t value);
  void beginEditingField(int field);

  std::function<void(std::int64_t)> onSetInput;
  std::function<void(std::int64_t)> onSetOutput;

  // The pointer in points, as the mouse events report it.
  void pressAt(double x, double y);
  void dragTo(double x);
  void release();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void layoutChanged() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  WexoCurvesSkiaGridView* grid_ = nullptr;
  std::int64_t input_ = 0, output_ = 0;
  bool hasPoint_ = false;
  int scrubField_ = -1;
  std::int64_t scrubStart_ = 0;
  double scrubOriginX_ = 0;
  bool scrubMoved_ = false;
};

}  // namespace brenlow

#pragma once

// The Stroke palette's choice buttons and the icons drawn in them: a 20 × 16
// bordered button, highlighted while selected, around a line-cap, line-join
// or stroke-alignment drawing. The toggle keeps no state; the palette says
// which one is selected.

#include <QAbstractButton>

#include <functional>
#include <string>

#include "Brenlow/windowing/painted_frame.h"

class QPainter;

namespace brenlow {

// Icons fill the size offered; y runs downwards.
struct WexoCapIconView {
  Qt::PenCapStyle cap = Qt::FlatCap;
  void draw(QPainter& painter, QSizeF size, const QPalette& palette) const;
};

struct WexoJoinIconView {
  Qt::PenJoinStyle join = Qt::MiterJoin;
  void draw(QPainter& painter, QSizeF size, const QPalette& palette) const;
};

// "inside" and "outside" are known; any other mode draws the centred band.
struct WexoStrokeAlignIconView {
  std::string mode;
  void draw(QPainter& painter, QSizeF size, const QPalette& palette) const;
};

class WexoStrokeIconToggle : public QAbstractButton {
 public:
  using Icon = std::function<void(QPainter&, QSizeF, const QPalette&)>;

  WexoStrokeIconToggle(bool selected, const std::string& help, Icon icon, QWidget* parent = nullptr);

  bool selected() const { return selected_; }
  void setSelected(bool selected);
  QSize sizeHint() const override { return {20, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool selected_ = false;
  Icon icon_;
  WexoPaintedFrame frame_;
};

}  // namespace brenlow

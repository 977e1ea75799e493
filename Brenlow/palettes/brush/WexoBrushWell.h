#pragma once

// The brush well: the first control of every brush-based options row. A flat
// 38 × 22 button whose face previews the shared brush (a dot sized by the
// diameter, solid or soft by the hardness); pressing it opens the brush
// popover below it, or closes it when it is shown. Behind the face lies the
// well's anchor, by which the one popover host places the popover; the anchor
// takes no clicks. Every well reads the same three brush options, so the
// pencil, brush, eraser, stamp and toning rows show one brush. Main thread only.

#include <QAbstractButton>

#include <cstdint>

#include "Brenlow/palettes/WexoDeferredRefresh.h"

namespace brenlow {

class WexoToolOptionsModel;

// The plain view the popover is shown at; transparent to the mouse. Entering
// and leaving a window attaches it to and detaches it from the popover host.
class WexoBrushWellAnchor : public QWidget {
 public:
  WexoBrushWellAnchor(WexoToolOptionsModel& options, QWidget* parent);
  ~WexoBrushWellAnchor() override;

  WexoToolOptionsModel& options() const { return options_; }

 protected:
  bool event(QEvent* event) override;

 private:
  WexoToolOptionsModel& options_;
};

class WexoBrushWell : public QAbstractButton {
 public:
  // Over the process's shared tool options.
  explicit WexoBrushWell(QWidget* parent = nullptr);
  WexoBrushWell(WexoToolOptionsModel& options, QWidget* parent);
  ~WexoBrushWell() override;

  WexoBrushWellAnchor* anchor() const { return anchor_; }
  // Reads the brush options again: face, tooltip and accessibility value.
  void refresh();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  WexoToolOptionsModel& options_;
  WexoBrushWellAnchor* anchor_ = nullptr;
  std::uint64_t observer_ = 0;
  // The notice comes before the value is stored: read it one turn later.
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
};

}  // namespace brenlow

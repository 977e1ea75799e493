#pragma once

// The place of the brush well at the head of the painting and toning rows:
// a plain button, 38 × 22, with the brush's tip and accessibility value.
// It stays disabled until the brush popover it opens exists; the eraser's
// Block mode also dims it to half opacity. Main thread only.

#include <QToolButton>

#include "Brenlow/models/controls/options_bar_rows.h"

class QGraphicsOpacityEffect;

namespace brenlow {

class WexoBrushWellSlot : public QToolButton {
 public:
  explicit WexoBrushWellSlot(QWidget* parent = nullptr);
  // No popover to open yet: the slot stays disabled.
  static constexpr bool kOpensPopover = false;

  // The well's control of the row: tip, accessibility value, dimming.
  void show_control(const WexoOptionsControl& control);
  bool dimmed() const;

 private:
  QGraphicsOpacityEffect* dim_ = nullptr;
};

}  // namespace brenlow

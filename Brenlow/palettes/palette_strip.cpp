#include "Brenlow/palettes/palette_strip.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSizePolicy>
#include <QVariant>

#include "Brenlow/controls/control_size.h"
#include "Brenlow/palettes/palette_bar_metrics.h"

namespace brenlow {

namespace {

constexpr const char* kStripProperty = "wexoPaletteStrip";

bool is_control(const QWidget* widget) {
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
         qobject_cast<const QLineEdit*>(widget);
}

void size_controls(QWidget* widget) {
  if (is_control(widget)) apply_control_size(widget, WexoControlSize::regular);
  for (QWidget* child : widget->findChildren<QWidget*>())
    if (is_control(child)) apply_control_size(child, WexoControlSize::regular);
}

// Gives controls that join the strip later the regular size too.
class StripControls : public QObject {
 public:
  explicit StripControls(QWidget* row) : QObject(row) { row->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    (void)watched;
    if (event->type() == QEvent::ChildPolished)
      if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) size_controls(child);
    return false;
  }
};

}  // namespace

QHBoxLayout* paletteStrip(QWidget* row) {
  row->setMinimumWidth(0);
  row->setFixedHeight(paletteBarHeight);
  row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* layout = qobject_cast<QHBoxLayout*>(row->layout());
  if (!layout && !row->layout()) layout = new QHBoxLayout(row);
  if (layout) {
    layout->setContentsMargins(paletteBarPadding, 0, paletteBarPadding, 0);
  } else {
    row->layout()->setContentsMargins(paletteBarPadding, 0, paletteBarPadding, 0);
  }
  size_controls(row);
  // Once per row, however often it is laid out.
  if (!row->property(kStripProperty).toBool()) {
    row->setProperty(kStripProperty, true);
    new StripControls(row);
  }
  return layout;
}

}  // namespace brenlow

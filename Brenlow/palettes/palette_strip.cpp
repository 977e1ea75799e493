/*
 * Gives one-line palette rows a common height, side padding and control size, and builds the small
 * icon buttons that go in them. paletteStrip fixes the row's size, finds or makes its layout,
 * sizes the controls already inside and leaves an event filter on the row for those that arrive
 * later. A property on the row records that the filter is there, so the same row can be passed in
 * again. paletteFooterButton works on a layout it is handed and needs no strip to exist first.
 */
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
#include <QToolButton>
#include <QVariant>

#include "Brenlow/controls/control_size.h"
#include "Brenlow/palettes/palette_bar_metrics.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

constexpr const char* kStripProperty = "wexoPaletteStrip";

bool is_control(const QWidget* widget) {
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
         qobject_cast<const QLineEdit*>(widget);
}

// Tests the widget itself as well as its descendants, because the filter below may hand over a
// bare control. findChildren searches recursively, so controls nested in plain containers are
// reached too.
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
    // ChildAdded would come too early: the child may still be under construction then, and the
    // casts in is_control would not see its final class.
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
  // A widget holds one layout at a time, so one is made only when there is none. A row with a
  // grid, say, leaves `layout` null and gets its margins through the base class below.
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
    // The row is the filter's parent and deletes it, so no pointer is kept.
    new StripControls(row);
  }
  return layout;
}

QToolButton* paletteFooterButton(QWidget* parent, QHBoxLayout* row, const char* icon, const char* glyph,
                                 const char* tip, const char* name) {
  auto* button = new QToolButton(parent);
  const QIcon themed = freedesktop_icon(icon);
  if (themed.isNull()) {
    button->setText(QString::fromUtf8(glyph));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  } else {
    button->setIcon(themed);
  }
  button->setToolTip(tip);
  button->setAutoRaise(true);
  button->setIconSize(QSize(16, 16));
  button->setFixedSize(22, 22);
  button->setObjectName(name);
  row->addWidget(button);
  return button;
}

}  // namespace brenlow

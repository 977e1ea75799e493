/*
 * Shows one effect as a row whose look is settled in the constructor: title, state and position
 * are passed in once, and a change appears when the gallery builds a new row. The buttons call
 * their actions directly, while a left press that reaches the row itself calls select.
 */
#include "Brenlow/dialogs/WexoFilterGalleryEffectRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

constexpr double kSelectedTint = 0.18;

// A plain symbol button; the text stands in when the theme lacks the icon.
QToolButton* symbol_button(const char* symbol, const QString& fallback, int width, const QString& tip,
                           std::function<void()> action, QWidget* parent) {
  auto* button = new QToolButton(parent);
  QIcon icon = system_symbol_icon(symbol);
  if (icon.isNull()) button->setText(fallback);
  else button->setIcon(icon);
  button->setAutoRaise(true);
  button->setFixedWidth(width + 4);
  button->setIconSize(QSize(12, 12));
  button->setToolTip(tip);
  // A button showing just an icon has no text for a screen reader, so the tip doubles as its name.
  button->setAccessibleName(tip);
  QObject::connect(button, &QToolButton::clicked, parent, [action = std::move(action)] {
    if (action) action();
  });
  return button;
}

}  // namespace

WexoFilterGalleryEffectRow::WexoFilterGalleryEffectRow(const std::string& title, bool enabled, bool selected,
                                                       bool first, bool last, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), selected_(selected) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 4, 6, 4);
  row->setSpacing(6);
  // The symbol shows the present state, the tip what a click will do: an enabled effect has the
  // open eye and "Hide this effect".
  eye_ = symbol_button(enabled ? "eye" : "eye.slash", enabled ? QString::fromUtf8("\u25C9") : QString::fromUtf8("\u25CB"),
                       18, enabled ? "Hide this effect" : "Show this effect", actions_.toggle, this);
  title_ = new QLabel(QString::fromStdString(title), this);
  if (!enabled) setSecondaryColour(title_);
  // Without text interaction the label lets mouse presses through to the row, so clicking the
  // title selects the effect.
  title_->setTextInteractionFlags(Qt::NoTextInteraction);
  up_ = symbol_button("chevron.up", QString::fromUtf8("\u25B2"), 16, "Apply earlier", actions_.moveUp, this);
  down_ = symbol_button("chevron.down", QString::fromUtf8("\u25BC"), 16, "Apply later", actions_.moveDown, this);
  trash_ = symbol_button("trash", QString::fromUtf8("\u2715"), 16, "Delete this effect", actions_.remove, this);
  up_->setEnabled(!first);
  down_->setEnabled(!last);
  row->addWidget(eye_);
  row->addWidget(title_, 1);
  row->addSpacing(4);
  row->addWidget(up_);
  row->addWidget(down_);
  row->addWidget(trash_);
  setAccessibleName(QString::fromStdString(title));
}

void WexoFilterGalleryEffectRow::mousePressEvent(QMouseEvent* event) {
  // The event is still used after the action returns, so select must not delete this row at once.
  if (event->button() == Qt::LeftButton && actions_.select) actions_.select();
  QWidget::mousePressEvent(event);
}

void WexoFilterGalleryEffectRow::paintEvent(QPaintEvent*) {
  // The tint is painted before the child widgets, so it lies behind the title and buttons.
  if (!selected_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QColor tint = palette().color(QPalette::Highlight);
  tint.setAlphaF(kSelectedTint);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(rect()), 4, 4);
  painter.fillPath(rounded, tint);
}

}  // namespace brenlow

/*
 * A line edit that draws its own rounded box and calls one callback when an entry is finished.
 * Return and loss of focus both lead to that callback, and Qt's modified flag, cleared before each
 * call, keeps one edit from being reported by both.
 */
#include "Brenlow/palettes/WexoDashField.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>

namespace brenlow {

WexoDashField::WexoDashField(std::function<void()> onCommit, QWidget* parent)
    : QLineEdit(parent), on_commit_(std::move(onCommit)) {
  setFrame(false);
  setAlignment(Qt::AlignCenter);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(10);
  setFont(mono);
  setTextMargins(0, 2, 0, 2);
  setFixedWidth(28);
  QPalette clear = palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  setPalette(clear);
  QObject::connect(this, &QLineEdit::returnPressed, this, [this] {
    setModified(false);
    if (on_commit_) on_commit_();
  });
}

void WexoDashField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Focus passing through an untouched field sends nothing.
  if (!isModified()) return;
  setModified(false);
  if (on_commit_) on_commit_();
}

void WexoDashField::paintEvent(QPaintEvent* event) {
  {
    // The inner scope ends this painter before the base class opens its own on the same widget.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    // The field's own Base is transparent, so the fill comes from the application palette.
    painter.setBrush(QApplication::palette().color(QPalette::Base));
    painter.drawRoundedRect(box, 3, 3);
  }
  QLineEdit::paintEvent(event);
}

}  // namespace brenlow

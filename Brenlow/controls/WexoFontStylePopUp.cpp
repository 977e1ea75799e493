/*
 * Provides a combo box of font faces tied to a bound selection, and the rounded plate that a text
 * control sits on. reconfigure() takes a new configuration, refills the list if the entry
 * signatures differ from the last build, then moves to the bound value with signals blocked. The
 * user's choice travels the other way, from `activated` through the entry's id into the binding.
 */
#include "Brenlow/controls/WexoFontStylePopUp.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

#include <algorithm>

#include "Brenlow/controls/control_size.h"
#include "Brenlow/models/text/font_style_entries.h"

namespace brenlow {

WexoFontStylePopUp::WexoFontStylePopUp(Config config, QWidget* parent) : QComboBox(parent) {
  setToolTip(QStringLiteral("Font style"));
  setAccessibleName(QStringLiteral("Font style"));
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(1);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // `activated` fires for user choices and not for setCurrentIndex(). The binding is read from
  // `config_` at that moment, so the latest configuration receives the write.
  QObject::connect(this, &QComboBox::activated, this, [this](int index) {
    const QVariant id = itemData(index);
    // An index without data yields an invalid variant and is skipped; an empty id is still a
    // string and is written.
    if (id.typeId() == QMetaType::QString) config_.selection(id.toString().toStdString());
  });
  reconfigure(std::move(config));
}

void WexoFontStylePopUp::reconfigure(Config config) {
  config_ = std::move(config);
  apply_control_size(this, config_.controlSize, config_.titleFontSize);
  setFrame(!config_.fixedHeight.has_value());
  if (config_.fixedHeight) setFixedHeight(static_cast<int>(*config_.fixedHeight));
  QSignalBlocker quiet(this);
  const std::vector<WexoFontStyleEntry> entries = fontStyleEntries(config_.members, config_.mixed);
  std::vector<std::string> signatures = fontStyleSignatures(entries);
  // `builds_` forces the first pass, where an empty entry list would otherwise equal the empty
  // `built_`.
  if (signatures != built_ || builds_ == 0) {
    clear();
    for (const WexoFontStyleEntry& entry : entries) {
      addItem(QString::fromStdString(entry.title), QString::fromStdString(entry.id));
    }
    built_ = std::move(signatures);
    ++builds_;
  }
  // With no matching id findData() returns -1, and the shown entry stays as it is.
  const int match = findData(QString::fromStdString(config_.selection()));
  if (match >= 0 && match != currentIndex()) setCurrentIndex(match);
}

QSize WexoFontStylePopUp::sizeHint() const {
  QSize hint = QComboBox::sizeHint();
  if (config_.fixedHeight) hint.setHeight(static_cast<int>(*config_.fixedHeight));
  return hint;
}

WexoTextPopUpChrome::WexoTextPopUpChrome(QWidget* content, double width, double height, double row, QWidget* parent)
    : QWidget(parent), content_(content), width_(width), height_(height), row_(row) {
  content_->setParent(this);
  // The row never cuts the plate: a row of 20 with a plate of 24 gives a widget 24 high.
  setFixedSize(static_cast<int>(width_), static_cast<int>(std::max(row_, height_)));
  const QRectF frame = plate();
  content_->setGeometry(frame.toRect());
  // The effect applies to the whole widget, so the content fades together with the plate.
  auto* fade = new QGraphicsOpacityEffect(this);
  fade->setOpacity(isEnabled() ? 1.0 : 0.5);
  setGraphicsEffect(fade);
}

QRectF WexoTextPopUpChrome::plate() const {
  // A plate of 22 in a row of 28 starts at 3, leaving equal space above and below.
  return QRectF(0, (height() - height_) / 2.0, width_, height_);
}

void WexoTextPopUpChrome::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
  // plate.
  shape.addRoundedRect(plate().adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  painter.fillPath(shape, palette().color(QPalette::Button));
  QPen hairline(palette().color(QPalette::Mid), 1);
  hairline.setCapStyle(Qt::FlatCap);
  hairline.setJoinStyle(Qt::MiterJoin);
  hairline.setMiterLimit(10);
  painter.strokePath(shape, hairline);
}

void WexoTextPopUpChrome::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect())) fade->setOpacity(isEnabled() ? 1.0 : 0.5);
  }
  QWidget::changeEvent(event);
}

}  // namespace brenlow

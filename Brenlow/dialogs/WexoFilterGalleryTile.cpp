/*
 * Draws a clickable box with a thumbnail or a spinner above an elided title. The spinner's timer
 * runs from construction and repaints the box on each beat until setThumbnail() receives a usable
 * image, after which paintEvent() takes the picture branch. sizeHint() and paintEvent() share the
 * box size, the spacing and the title font, so a change to one layout must be made in both.
 */
#include "Brenlow/dialogs/WexoFilterGalleryTile.h"

#include <QPainter>
#include <QPainterPath>

namespace brenlow {

namespace {

constexpr int kSpacing = 3;
constexpr int kTitlePointSize = 8;
constexpr int kSpinnerSteps = 12;

QFont title_font(const QFont& base) {
  QFont font = base;
  font.setPointSize(kTitlePointSize);
  return font;
}

}  // namespace

WexoFilterGalleryTile::WexoFilterGalleryTile(std::string filterId, const std::string& title, QWidget* parent)
    : QAbstractButton(parent), filterId_(std::move(filterId)) {
  const QString text = QString::fromStdString(title);
  setText(text);
  setToolTip("Add " + text + " to the stack");
  setAccessibleName(text);
  setCursor(Qt::PointingHandCursor);
  spinner_.setInterval(90);
  QObject::connect(&spinner_, &QTimer::timeout, this, [this] {
    spinnerStep_ = (spinnerStep_ + 1) % kSpinnerSteps;
    // The title does not change between beats, so just the box is repainted. A full turn takes 12
    // × 90 ms, a little over a second.
    update(0, 0, kWidth, kBoxHeight);
  });
  spinner_.start();
}

void WexoFilterGalleryTile::setThumbnail(const QImage& image) {
  thumbnail_ = image;
  // A null image leaves the timer alone, so a tile still waiting keeps spinning.
  if (!thumbnail_.isNull()) spinner_.stop();
  update();
}

QSize WexoFilterGalleryTile::sizeHint() const {
  return QSize(kWidth, kBoxHeight + kSpacing + QFontMetrics(title_font(font())).height());
}

void WexoFilterGalleryTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF box(0, 0, kWidth, kBoxHeight);
  QPainterPath rounded;
  rounded.addRoundedRect(box, 4, 4);
  QColor fill = palette().color(QPalette::WindowText);
  fill.setAlphaF(isDown() ? 0.16 : 0.08);
  painter.fillPath(rounded, fill);
  if (!thumbnail_.isNull()) {
    // The whole image is fitted and centred: 200 × 100 becomes 84 × 42, placed 11 points below the
    // top of the box.
    QSizeF fitted = QSizeF(thumbnail_.size()).scaled(box.size(), Qt::KeepAspectRatio);
    QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2, fitted.width(),
                  fitted.height());
    painter.save();
    painter.setClipPath(rounded);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, thumbnail_);
    painter.restore();
  } else {
    // A ring of fading ticks, one step further each timer beat.
    painter.save();
    painter.translate(box.center());
    for (int i = 0; i < kSpinnerSteps; ++i) {
      QColor tick = palette().color(QPalette::WindowText);
      // The tick at spinnerStep_ is the faintest, and the one before it the strongest. At step 3,
      // tick 3 gets 0.15 and tick 2 gets 0.15 + 0.6 × 11 / 12 = 0.70. Adding kSpinnerSteps first
      // keeps the remainder from going negative.
      tick.setAlphaF(0.15 + 0.6 * ((i + kSpinnerSteps - spinnerStep_) % kSpinnerSteps) / kSpinnerSteps);
      painter.setPen(QPen(tick, 1.5, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(0, -4), QPointF(0, -7));
      painter.rotate(360.0 / kSpinnerSteps);
    }
    painter.restore();
  }
  painter.setFont(title_font(font()));
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect titleRect(0, kBoxHeight + kSpacing, kWidth, height() - kBoxHeight - kSpacing);
  painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop,
                   painter.fontMetrics().elidedText(text(), Qt::ElideRight, kWidth));
}

}  // namespace brenlow

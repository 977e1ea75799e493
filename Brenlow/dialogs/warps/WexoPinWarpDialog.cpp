#include "Brenlow/dialogs/warps/WexoPinWarpDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/warps/WexoWarpViewInput.h"
#include "SkiaBridge/raster-facade/liquify_job.h"

namespace brenlow {

WexoPinWarpView::WexoPinWarpView(WexoPinWarpSession& session, QImage picture, QWidget* parent)
    : QWidget(parent), session_(session), picture_(std::move(picture)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(480, 360);
  pinsChanged();
}

QPointF WexoPinWarpView::toPicture(const QPointF& v) const {
  const auto& x = session_.view();
  return {(v.x() - x.panX) / x.zoom, (v.y() - x.panY) / x.zoom};
}

void WexoPinWarpView::pinsChanged() {
  preview_ = QImage();
  if (session_.previewIsLive() && !session_.pins().empty()) {
    std::vector<std::uint8_t> rgba;
    std::int32_t w = 0, h = 0;
    if (session_.renderPreview(&rgba, &w, &h, nullptr))
      preview_ = QImage(rgba.data(), w, h, 4 * w, QImage::Format_RGBA8888).copy();
  }
  update();
  if (onStateChange) onStateChange();
}

void WexoPinWarpView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), QColor::fromRgba(0xFF2A2A2C));
  if (!session_.hasPicture()) return;
  const auto& x = session_.view();
  p.translate(x.panX, x.panY);
  p.scale(x.zoom, x.zoom);
  const QRectF area(0, 0, session_.cols(), session_.rows());
  p.fillRect(area, QColor::fromRgba(0xFF484848));
  const double cell = 8 / std::max(x.zoom, 1e-6);
  const int across = std::min(4096, static_cast<int>(std::ceil(session_.cols() / cell)));
  const int down = std::min(4096, static_cast<int>(std::ceil(session_.rows() / cell)));
  for (int r = 0; r < down; ++r)
    for (int c = 0; c < across; ++c)
      if ((r + c) % 2 == 1) p.fillRect(QRectF(c * cell, r * cell, cell, cell).intersected(area), QColor::fromRgba(0xFF5A5A5A));
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(area, preview_.isNull() ? picture_ : preview_);
  p.setRenderHint(QPainter::Antialiasing);
  const double stroke = 1 / std::max(x.zoom, 1e-6);
  const photodoc::IRect& canvas = session_.canvas();
  if (!canvas.empty()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(0xC8FFFFFF), stroke));
    p.drawRect(QRectF(canvas.left, canvas.top, canvas.width(), canvas.height()));
    p.setPen(QPen(QColor::fromRgba(0x78000000), stroke));
    p.drawRect(QRectF(canvas.left - stroke, canvas.top - stroke, canvas.width() + 2 * stroke,
                      canvas.height() + 2 * stroke));
  }
  const double r = session_.glyphRadius();
  const auto& pins = session_.pins();
  for (std::size_t i = 0; i < pins.size(); ++i) {
    const auto& pin = pins[i];
    const QPointF at(pin.qx, pin.qy), from(pin.px, pin.py);
    if (at != from) {
      p.setPen(QPen(QColor::fromRgba(0x78000000), 1.5 * stroke));
      p.drawLine(from, at);
      p.setPen(QPen(QColor::fromRgba(0xC8FFFFFF), 1.5 * stroke));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(from, 0.55 * r, 0.55 * r);
    }
    const QRgb fill = static_cast<std::int32_t>(i) == session_.selected() ? 0xFFFFD60A
                      : pin.fixed                                         ? 0xFFF0F0F0
                                                                          : 0xFF3C8CFF;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(fill));
    p.drawEllipse(at, r, r);
    if (!pin.fixed) {
      p.setBrush(QColor::fromRgba(0xFF1E1E20));
      p.drawEllipse(at, 0.42 * r, 0.42 * r);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(0xDC141416), 1.5 * stroke));
    p.drawEllipse(at, r, r);
  }
}

void WexoPinWarpView::mousePressEvent(QMouseEvent* event) {
  setFocus();
  last_ = event->position();
  const auto mods = event->modifiers();
  if (space_ || ((mods & Qt::AltModifier) && (mods & Qt::ControlModifier))) {
    panning_ = true;
    return;
  }
  if (!session_.hasPicture() || event->button() != Qt::LeftButton) return;
  const QPointF q = toPicture(event->position());
  if (!session_.pointerDown(q.x(), q.y(), (mods & Qt::AltModifier) != 0)) {
    QApplication::beep();
    return;
  }
  pinsChanged();
}

void WexoPinWarpView::mouseMoveEvent(QMouseEvent* event) {
  if (panning_) {
    const QPointF d = event->position() - last_;
    session_.panBy(d.x(), d.y());
    fitPending_ = false;
    last_ = event->position();
    update();
    return;
  }
  if (!session_.isDragging()) return;
  const QPointF q = toPicture(event->position());
  session_.pointerDrag(q.x(), q.y());
  pinsChanged();
}

void WexoPinWarpView::mouseReleaseEvent(QMouseEvent*) {
  if (panning_) {
    panning_ = false;
    return;
  }
  if (!session_.isDragging()) return;
  session_.pointerUp();
  if (onStateChange) onStateChange();
}

void WexoPinWarpView::wheelEvent(QWheelEvent* event) {
  if (!session_.hasPicture()) return;
  warp_view_wheel(*event, session_);
  fitPending_ = false;
  update();
}

void WexoPinWarpView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
    if (session_.deleteSelected()) pinsChanged();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    session_.clearSelection();
    update();
    return;
  }
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    space_ = true;
    return;
  }
  if (!warp_view_zoom_key(*event, session_, *this)) {
    QWidget::keyPressEvent(event);
    return;
  }
  fitPending_ = false;
  update();
}

void WexoPinWarpView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) space_ = false;
  QWidget::keyReleaseEvent(event);
}

void WexoPinWarpView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (fitPending_ && width() > 10 && height() > 10) session_.zoomToFit(width(), height());
  update();
}

WexoPinWarpDialog::WexoPinWarpDialog(const skiabridge::WexoLiquifySource& source, Commit commit,
                                     std::function<void()> close, QWidget* parent)
    : QWidget(parent), commit_(std::move(commit)), close_(std::move(close)) {
  std::string error;
  session_.begin(source.rgba.data(), source.rgba.size(), source.cols, source.rows, source.canvasX, source.canvasY,
                 source.canvasW, source.canvasH, &error);
  QImage picture(source.rgba.data(), source.cols, source.rows, 4 * source.cols, QImage::Format_RGBA8888);
  view_ = new WexoPinWarpView(session_, picture.copy(), this);
  view_->onStateChange = [this] { refresh(); };

  auto* settings = new QGridLayout;
  int row = 0;
  auto* mode = new QComboBox(this);
  mode->addItems({tr("Rigid"), tr("Similarity"), tr("Affine")});
  mode->setCurrentIndex(session_.mode());
  connect(mode, &QComboBox::currentIndexChanged, this, [this](int v) {
    if (session_.setMode(v)) view_->pinsChanged();
  });
  settings->addWidget(new QLabel(tr("Mode:"), this), row, 0);
  settings->addWidget(mode, row++, 1);
  auto* alpha = new QDoubleSpinBox(this);
  alpha->setRange(0.5, 2);
  alpha->setSingleStep(0.1);
  alpha->setValue(session_.alpha());
  connect(alpha, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (session_.setAlpha(v)) view_->pinsChanged();
  });
  settings->addWidget(new QLabel(tr("Falloff:"), this), row, 0);
  settings->addWidget(alpha, row++, 1);
  auto* edge = new QComboBox(this);
  edge->addItems({tr("Wrap Around"), tr("Repeat Edge Pixels"), tr("Transparent")});
  edge->setCurrentIndex(session_.edgeMode());
  connect(edge, &QComboBox::currentIndexChanged, this, [this](int v) {
    if (session_.setEdgeMode(v)) view_->pinsChanged();
  });
  settings->addWidget(new QLabel(tr("Edges:"), this), row, 0);
  settings->addWidget(edge, row++, 1);
  const auto button = [&](const QString& title, std::function<void()> action) {
    auto* b = new QPushButton(title, this);
    connect(b, &QPushButton::clicked, this, [this, action] {
      action();
      view_->pinsChanged();
    });
    settings->addWidget(b, row++, 0, 1, 2);
    return b;
  };
  button(tr("Reset Pins"), [this] { session_.resetPins(); });
  button(tr("Remove All Pins"), [this] { session_.removeAllPins(); });
  undo_ = button(tr("Undo"), [this] { session_.undoPinChange(); });
  redo_ = button(tr("Redo"), [this] { session_.redoPinChange(); });
  count_ = new QLabel(this);
  count_->setWordWrap(true);
  settings->addWidget(count_, row++, 0, 1, 2);
  settings->setRowStretch(row, 1);

  message_ = new QLabel(this);
  message_->setWordWrap(true);
  message_->setStyleSheet("color: #e0473c");
  message_->setVisible(!error.empty());
  message_->setText(QString::fromStdString(error));

  WexoAdjustDialogFooter::Config config;
  config.onOK = [this] { confirm(); };
  config.onCancelOrReset = [this] {
    if (close_) close_();
  };
  auto* footer = new WexoAdjustDialogFooterWidget(config, nullptr, this);

  auto* body = new QHBoxLayout;
  body->addWidget(view_, 1);
  body->addLayout(settings);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(body, 1);
  outer->addWidget(message_);
  outer->addWidget(footer);
  refresh();
}

void WexoPinWarpDialog::refresh() {
  undo_->setEnabled(session_.canUndo());
  redo_->setEnabled(session_.canRedo());
  const std::size_t n = session_.pins().size();
  QString text = tr("%n pin(s)", nullptr, static_cast<int>(n));
  if (n > WexoPinWarpSession::kMaxLivePins) text += "\n" + tr("Too many pins for the live preview");
  count_->setText(text);
}

void WexoPinWarpDialog::confirm() {
  std::string error;
  if (commit_ && commit_(session_.filterArguments(), &error)) {
    if (close_) close_();
    return;
  }
  message_->setText(QString::fromStdString(error.empty() ? "The Pin Warp result could not be applied." : error));
  message_->setVisible(true);
}

}  // namespace brenlow

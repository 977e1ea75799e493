/*
 * Lays out the name dialog and wires it to a shared WexoNameDialogView, which holds the text and
 * decides what commit and cancel do. Typing writes straight into the model, so commit() needs no
 * argument and finds the current name there. Return and OK commit, Cancel and Escape cancel; the
 * widget itself closes nothing.
 */
#include "Brenlow/dialogs/WexoNameDialogWidget.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace brenlow {

namespace {

constexpr int kPreviewSide = 48;

// The picture stretched to 48 × 48 (its proportions not kept) on the text
// background, in a rounded frame.
QPixmap preview_pixmap(const WexoNameDialogView::Preview& preview, const QPalette& palette) {
  QPixmap out(kPreviewSide, kPreviewSide);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  // Inset by half a pixel so that the 1-pixel outline covers whole pixels: the frame runs from 0.5
  // to 47.5.
  frame.addRoundedRect(QRectF(0.5, 0.5, kPreviewSide - 1, kPreviewSide - 1), 3, 3);
  painter.fillPath(frame, palette.color(QPalette::Base));
  // A picture with no size or too few bytes is left out, and just the background and frame are
  // drawn. The product is taken in size_t, as large sides could overflow int.
  const bool whole = preview.width > 0 && preview.height > 0 &&
                     preview.rgba.size() >= std::size_t(preview.width) * std::size_t(preview.height) * 4;
  if (whole) {
    // QImage wraps these bytes without copying them, so the preview must stay alive until
    // drawImage is done. Rows are tightly packed, 4 bytes a pixel.
    const QImage image(reinterpret_cast<const uchar*>(preview.rgba.data()), preview.width, preview.height,
                       preview.width * 4, QImage::Format_RGBA8888);
    painter.setClipPath(frame);
    painter.drawImage(QRectF(0, 0, kPreviewSide, kPreviewSide), image);
    // With the clip still on, the outer half of the outline would be cut away.
    painter.setClipping(false);
  }
  QColor stroke = palette.color(QPalette::PlaceholderText);
  stroke.setAlphaF(0.4);
  painter.setPen(QPen(stroke, 1));
  painter.drawPath(frame);
  return out;
}

}  // namespace

WexoNameDialogWidget::WexoNameDialogWidget(std::shared_ptr<WexoNameDialogView> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  auto* stack = new QVBoxLayout(this);
  stack->setSpacing(14);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFixedWidth(300);

  auto* row = new QHBoxLayout();
  row->setSpacing(10);
  // Without a picture preview_ stays null, so callers of preview() must check it.
  if (model_->preview) {
    preview_ = new QLabel(this);
    preview_->setObjectName("wexo.define.preview");
    preview_->setAccessibleName("wexo.define.preview");
    preview_->setFixedSize(kPreviewSide, kPreviewSide);
    preview_->setPixmap(preview_pixmap(*model_->preview, palette()));
    row->addWidget(preview_);
  }
  row->addWidget(new QLabel(QString::fromStdString(model_->label), this));
  field_ = new QLineEdit(QString::fromStdString(model_->text), this);
  field_->setObjectName("wexo.define.name");
  field_->setAccessibleName("wexo.define.name");
  field_->setFixedWidth(model_->fieldWidth());
  row->addWidget(field_);
  row->addStretch(1);
  stack->addLayout(row);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  ok_ = new QPushButton(tr("OK"), this);
  ok_->setObjectName("wexo.define.ok");
  ok_->setAccessibleName("wexo.define.ok");
  cancel->setMinimumWidth(68);
  ok_->setMinimumWidth(68);
  ok_->setDefault(true);
  ok_->setAutoDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(ok_);
  stack->addLayout(buttons);

  // The handlers hold the model by shared pointer and do not touch the widget, so the model
  // outlives a commit or cancel that tears the dialog down.
  const auto m = model_;
  connect(field_, &QLineEdit::textChanged, this, [m](const QString& text) { m->text = text.toStdString(); });
  connect(field_, &QLineEdit::returnPressed, this, [m] { m->commit(); });
  connect(ok_, &QPushButton::clicked, this, [m] { m->commit(); });
  connect(cancel, &QPushButton::clicked, this, [m] { m->cancel(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [m] { m->cancel(); });
  // The suggested name starts selected, so the first key typed replaces it.
  field_->selectAll();
  field_->setFocus();
}

}  // namespace brenlow

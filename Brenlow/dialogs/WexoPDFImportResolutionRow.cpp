/*
 * Lays out the row at fixed positions and leaves all parsing and wording to the model. The field's
 * text is the only record of the resolution: dpi() and the hint both read it afresh.
 */
#include "Brenlow/dialogs/WexoPDFImportResolutionRow.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace brenlow {

WexoPDFImportResolutionRow::WexoPDFImportResolutionRow(double dpi, QObject* parent) : QObject(parent) {
  view_ = new QWidget;
  view_->setFixedSize(480, 28);
  auto* label = new QLabel(tr("Resolution:"), view_);
  label->setGeometry(0, 6, 90, 17);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  field_ = new QLineEdit(view_);
  field_->setGeometry(96, 3, 64, 22);
  // Whole numbers only; the range is enforced when the value is read, so
  // that typing past 9600 still shows what becomes of it.
  field_->setValidator(new QIntValidator(0, 999999, field_));
  field_->setText(QString::fromStdString(WexoPDFImportResolutionRowModel::fieldText(dpi)));
  auto* unit = new QLabel(tr("pixels/inch"), view_);
  unit->setGeometry(166, 6, 90, 17);
  hint_ = new QLabel(view_);
  hint_->setGeometry(260, 6, 212, 17);
  hint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  hint_->setForegroundRole(QPalette::PlaceholderText);
  // Connected after the first setText(), so the starting value draws no hint; the owner sets the
  // page and calls updateHint() for that.
  connect(field_, &QLineEdit::textChanged, this, [this] { updateHint(); });
}

// The view may have been adopted and deleted by a dialog; the QPointer is then null and the delete
// does nothing.
WexoPDFImportResolutionRow::~WexoPDFImportResolutionRow() { delete view_.data(); }

void WexoPDFImportResolutionRow::setPagePoints(double width, double height) {
  model_.pageWidth = width;
  model_.pageHeight = height;
}

void WexoPDFImportResolutionRow::updateHint() {
  hint_->setText(QString::fromStdString(model_.hint(field_->text().toStdString())));
}

double WexoPDFImportResolutionRow::dpi() const {
  return WexoPDFImportResolutionRowModel::fieldDPI(field_->text().toStdString());
}

}  // namespace brenlow

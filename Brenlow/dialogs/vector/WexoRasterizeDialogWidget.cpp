/*
 * Builds the ppi and background choices of a rasterize request over a model it owns. A preset or
 * background pick goes to the model at once, while a typed ppi goes there when the field commits.
 * OK commits the field once more before it runs the model's ok(). After a preset pick or a commit
 * the field is filled again from the model, so the text on screen follows the model and not the
 * other way round.
 */
#include "Brenlow/dialogs/vector/WexoRasterizeDialogWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "Brenlow/dialogs/vector/vector_dialog_rows.h"

namespace brenlow {

WexoRasterizeDialogWidget::WexoRasterizeDialogWidget(std::function<void()> onCancel,
                                                     std::function<void(double, bool)> onOK, QWidget* parent)
    : QWidget(parent), model_(std::move(onCancel), std::move(onOK)) {
  std::vector<std::string> titles;
  int chosen = 0;
  for (const auto& row : WexoRasterizeDialog::resolutions()) {
    // The size before the append is the index this row is about to get. With no match the first
    // row stays chosen.
    if (row.resolution == model_.resolution()) chosen = static_cast<int>(titles.size());
    titles.emplace_back(row.title);
  }
  QWidget* resolution = makeVectorChoiceRow("Resolution:", titles, chosen, [this](int i) {
    model_.setResolution(WexoRasterizeDialog::resolutions()[static_cast<std::size_t>(i)].resolution);
    show_state();
  });
  field_ = new QLineEdit();
  field_->setObjectName("wexo.rasterize.ppi");
  connect(field_, &QLineEdit::editingFinished, this, [this] { commit_field(); });
  field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  field_->setFixedWidth(70);
  auto* custom = new QWidget();
  auto* row = new QHBoxLayout(custom);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(makeVectorIndent());
  row->addWidget(field_);
  auto* unit = new QLabel("ppi");
  unit->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(unit);
  row->addStretch(1);
  QWidget* background = makeVectorChoiceRow("Background:", {"Transparent", "White"}, model_.whiteBackground() ? 1 : 0,
                                            [this](int i) { model_.setWhiteBackground(i == 1); });
  WexoVectorDialogParts parts;
  parts.heading = "Rasterize";
  parts.width = 340;
  parts.rows = {resolution, custom, makeVectorDivider(), background};
  parts.texts = {"The selection is replaced by an image of the same size; only its pixel density changes."};
  parts.onCancel = [this] { model_.cancel(); };
  // The field may still hold uncommitted text, so it is read before the model hands its values on.
  parts.onOK = [this] {
    commit_field();
    model_.ok();
  };
  fillWithVectorDialogFrame(this, parts);
  show_state();
}

void WexoRasterizeDialogWidget::commit_field() {
  long long typed = 0;
  // Text in a disabled field is left unread, so committing cannot put a custom ppi over a chosen
  // preset.
  if (model_.customFieldEnabled() && readLocaleInteger(field_, &typed)) model_.setCustomPPI(static_cast<double>(typed));
  show_state();
}

void WexoRasterizeDialogWidget::show_state() {
  showLocaleNumber(field_, model_.customPPI(), 0, 0);
  field_->setEnabled(model_.customFieldEnabled());
}

}  // namespace brenlow

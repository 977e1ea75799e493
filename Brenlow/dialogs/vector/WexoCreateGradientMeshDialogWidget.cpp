/*
 * Edits the rows, columns, appearance and highlight of a gradient mesh, with the model as the
 * holder of the values. commit_fields() reads the text fields into the model, while the steppers
 * and the appearance pop-up set it directly. Each of these paths ends in show_state(), which
 * rewrites the fields and the description from the model, so controls that depend on one another
 * stay in step.
 */
#include "Brenlow/dialogs/vector/WexoCreateGradientMeshDialogWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "Brenlow/dialogs/vector/vector_dialog_rows.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

// The fixed width lets the Appearance and Highlight controls start at the same horizontal
// position.
QLabel* boxed_label(const char* text, int width) {
  auto* label = new QLabel(QString::fromStdString(utilities::localized(text)));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setFixedWidth(width);
  return label;
}

QLabel* secondary(const QString& text) {
  auto* label = new QLabel(text);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

}  // namespace

WexoCreateGradientMeshDialogWidget::WexoCreateGradientMeshDialogWidget(std::string seed,
                                                                       std::function<void()> onCancel,
                                                                       WexoCreateGradientMeshDialog::OK onOK,
                                                                       QWidget* parent)
    : QWidget(parent), model_(std::move(seed), std::move(onCancel), std::move(onOK)) {
  using Mesh = WexoCreateGradientMeshDialog;
  // Builds both count rows from one body; the rows flag picks which model count the stepper reads
  // and sets. The field member is passed by reference so that the member itself can be filled in.
  const auto count_row = [this](const char* label, QLineEdit*& field, const char* name, bool rows) {
    return makeVectorCountRow(this, label, field, name, [this] { commit_fields(); }, [this, rows](int delta) {
      const std::int64_t now = rows ? model_.rows() : model_.cols();
      // A step past either end stays at the limit: from 20, the maximum, a delta of 1 gives 21,
      // which is clamped back to 20.
      const std::int64_t next = std::clamp<std::int64_t>(now + delta, Mesh::kMinCount, Mesh::kMaxCount);
      rows ? model_.setRows(next) : model_.setCols(next);
      show_state();
    });
  };
  QWidget* rows_row = count_row("Rows:", rows_, "wexo.mesh.rows", true);
  QWidget* cols_row = count_row("Columns:", cols_, "wexo.mesh.cols", false);

  auto* appearance_row = new QWidget();
  auto* appearance_layout = new QHBoxLayout(appearance_row);
  appearance_layout->setContentsMargins(0, 0, 0, 0);
  appearance_layout->setSpacing(8);
  appearance_layout->addWidget(boxed_label("Appearance:", 76));
  appearance_ = new QComboBox();
  appearance_->setObjectName("wexo.mesh.appearance");
  // Items go in table order, so an item's index in the pop-up is also its index in appearances().
  for (const auto& row : Mesh::appearances())
    appearance_->addItem(QString::fromStdString(utilities::localized(row.title)));
  // The model's appearance is selected before the connect below. Adding the first item already
  // moves the index from -1 to 0, so an earlier connection would overwrite the model with the
  // first row.
  for (std::size_t i = 0; i < Mesh::appearances().size(); ++i)
    if (Mesh::appearances()[i].appearance == model_.appearance()) appearance_->setCurrentIndex(static_cast<int>(i));
  connect(appearance_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // The index is -1 when no item is current, and the cast below would turn that into a huge one.
    if (i < 0) return;
    model_.setAppearance(Mesh::appearances()[static_cast<std::size_t>(i)].appearance);
    show_state();
  });
  appearance_layout->addWidget(appearance_);
  appearance_layout->addStretch(1);

  auto* highlight_row = new QWidget();
  auto* highlight_layout = new QHBoxLayout(highlight_row);
  highlight_layout->setContentsMargins(0, 0, 0, 0);
  highlight_layout->setSpacing(8);
  highlight_layout->addWidget(boxed_label("Highlight:", 76));
  highlight_ = new QLineEdit();
  highlight_->setObjectName("wexo.mesh.highlight");
  highlight_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  highlight_->setFixedWidth(60);
  connect(highlight_, &QLineEdit::editingFinished, this, [this] { commit_fields(); });
  highlight_layout->addWidget(highlight_);
  highlight_layout->addWidget(secondary("%"));
  highlight_layout->addStretch(1);
  highlight_layout->addWidget(secondary(QString::fromStdString(utilities::localized("From:"))));
  QWidget* swatch = makeVectorSwatch();
  // The seed's colour is read once here; show_state() does not touch the swatch.
  setVectorSwatchColour(swatch, colorFromHex(model_.seed()));
  highlight_layout->addWidget(swatch);

  description_ = makeVectorNote("");
  description_->setObjectName("wexo.mesh.description");
  WexoVectorDialogParts parts;
  parts.heading = "Create Gradient Mesh";
  parts.width = 380;
  parts.rows = {rows_row, cols_row, makeVectorDivider(), appearance_row, highlight_row, description_};
  setCommitFooter(parts, &model_, [this] { commit_fields(); });
  fillWithVectorDialogFrame(this, parts);
  show_state();
}

// Each field is read on its own, so unreadable text in one leaves that model value alone without
// holding back the others. The closing show_state() then replaces such text with the stored value.
void WexoCreateGradientMeshDialogWidget::commit_fields() {
  long long whole = 0;
  if (readLocaleInteger(rows_, &whole)) model_.setRows(whole);
  if (readLocaleInteger(cols_, &whole)) model_.setCols(whole);
  // A disabled highlight field is skipped, so the text it happens to show is not stored.
  if (highlight_->isEnabled() && readLocaleInteger(highlight_, &whole)) model_.setHighlight(static_cast<double>(whole));
  show_state();
}

void WexoCreateGradientMeshDialogWidget::show_state() {
  showLocaleNumber(rows_, static_cast<double>(model_.rows()), 0, 0);
  showLocaleNumber(cols_, static_cast<double>(model_.cols()), 0, 0);
  showLocaleNumber(highlight_, model_.highlight(), 0, 0);
  // commit_fields() tests this enabled state, so it has to follow each appearance change: after a
  // switch to Flat, the field goes off and later commits pass it by.
  highlight_->setEnabled(model_.highlightFieldEnabled());
  description_->setText(QString::fromStdString(model_.description()));
}

}  // namespace brenlow

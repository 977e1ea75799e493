/*
 * Builds the form for text set along a path and binds it to a model held by value. The alignment
 * box and the flip box write to the model as soon as they change, while both number fields go
 * through commit_fields when an edit ends. That function writes what can be read and then shows
 * the model's values again, so the fields end up with what the model kept. Once the widgets exist,
 * the constructor gathers them in a parts struct for the shared dialog frame.
 */
#include "Brenlow/dialogs/vector/WexoTypeOnPathOptionsDialogWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "Brenlow/dialogs/vector/type_dialog_fields.h"
#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

QLabel* path_row_label(const char* text, int width) {
  auto* label = new QLabel(localizedQText(text));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setFixedWidth(width);
  return label;
}

QWidget* path_row(const char* label, std::initializer_list<QWidget*> items) {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(path_row_label(label, 96));
  for (QWidget* item : items) layout->addWidget(item);
  layout->addStretch(1);
  return row;
}

QLabel* path_secondary(const QString& text) {
  auto* label = new QLabel(text);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// The left margin of 104 is the 96 of a row label plus the 8 of row spacing, so the note starts
// under the controls.
QWidget* path_note(const char* text) {
  auto* label = path_secondary(localizedQText(text));
  QFont small = label->font();
  small.setPixelSize(10);
  label->setFont(small);
  label->setWordWrap(true);
  label->setContentsMargins(104, 0, 0, 0);
  return label;
}

QLineEdit* path_number_field(const char* name, double value) {
  auto* field = new QLineEdit();
  field->setObjectName(name);
  field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  field->setFixedWidth(70);
  showLocalNumber(field, platform::format_trimmed(value, 2));
  return field;
}

}  // namespace

WexoTypeOnPathOptionsDialogWidget::WexoTypeOnPathOptionsDialogWidget(
    std::function<void()> onCancel, std::function<void(const WexoTypeOnPathOptionsValues&)> onOK,
    const WexoTypeOnPathOptionsValues& values, QWidget* parent)
    : QWidget(parent), model_(std::move(onCancel), std::move(onOK), values) {
  auto* effect = new QComboBox();
  effect->setObjectName("wexo.typeonpath.effect");
  effect->addItem(localizedQText("Rainbow"), QStringLiteral("rainbow"));
  effect->setFixedWidth(140);
  // With one choice there is nothing to pick, so the box is disabled and is not connected to the
  // model.
  effect->setEnabled(false);

  align_ = new QComboBox();
  align_->setObjectName("wexo.typeonpath.align");
  align_->setFixedWidth(140);
  for (const WexoTypeOnPathOptionsDialog::Choice& c : WexoTypeOnPathOptionsDialog::alignments()) {
    align_->addItem(localizedQText(std::string(c.title)), QString::fromUtf8(c.value.data(), static_cast<int>(c.value.size())));
  }
  // findData gives -1 when the model's alignment is not among the choices, and max turns that into
  // 0, the first entry. The connection follows this line, so choosing the starting entry does not
  // write to the model.
  align_->setCurrentIndex(std::max(0, align_->findData(QString::fromStdString(model_.align()))));
  connect(align_, &QComboBox::currentIndexChanged, this,
          [this] { model_.setAlign(align_->currentData().toString().toStdString()); });

  spacing_ = path_number_field("wexo.typeonpath.spacing", model_.spacing());
  offset_ = path_number_field("wexo.typeonpath.offset", model_.offset());
  // editingFinished comes on Return and on loss of focus. Both fields share one commit, so ending
  // an edit in one reads the other too.
  for (QLineEdit* field : {spacing_, offset_}) {
    connect(field, &QLineEdit::editingFinished, this, [this] { commit_fields(); });
  }

  flip_ = new QCheckBox(localizedQText("Flip"));
  flip_->setObjectName("wexo.typeonpath.flip");
  // Set before the connection below, so the starting state does not reach setFlip.
  flip_->setChecked(model_.flip());
  flip_->setEnabled(model_.canFlip());
  connect(flip_, &QCheckBox::toggled, this, [this](bool on) { model_.setFlip(on); });
  auto* flip_spacer = new QLabel();
  flip_spacer->setFixedWidth(96);
  auto* flip_row = new QWidget();
  auto* flip_layout = new QHBoxLayout(flip_row);
  flip_layout->setContentsMargins(0, 0, 0, 0);
  flip_layout->setSpacing(8);
  flip_layout->addWidget(flip_spacer);
  flip_layout->addWidget(flip_);
  flip_layout->addStretch(1);

  QString offset_unit = localizedQText("px");
  if (std::optional<std::int64_t> length = model_.shownPathLength()) {
    // The number goes in after localization, so a translation can place it freely: a length of 250
    // gives "px  (path length 250 px)" in English.
    offset_unit = localizedQText("px  (path length %lld px)");
    offset_unit.replace(QStringLiteral("%lld"), QString::number(*length));
  }

  WexoVectorDialogParts parts;
  parts.heading = "Type on a Path Options";
  parts.width = 380;
  parts.rows = {path_row("Effect:", {effect}),
                path_note("Skew, 3D Ribbon, Stair Step and Gravity are not yet supported."),
                path_row("Align to Path:", {align_}),
                path_row("Spacing:", {spacing_, path_secondary(localizedQText("px"))}),
                path_row("Offset:", {offset_, path_secondary(offset_unit)}),
                flip_row};
  if (!model_.canFlip()) parts.rows.push_back(path_note("Flip is unavailable: the underlying path could not be reversed."));
  setCommitFooter(parts, &model_, [this] { commit_fields(); });
  fillWithVectorDialogFrame(this, parts);
}

void WexoTypeOnPathOptionsDialogWidget::commit_fields() {
  // Text that reads as no number skips its setter, and the model's value then comes back into the
  // field. With a spacing of 3, typing "abc" shows 3 again.
  if (std::optional<double> v = readLocalNumber(spacing_->text())) model_.setSpacing(*v);
  if (std::optional<double> v = readLocalNumber(offset_->text())) model_.setOffset(*v);
  showLocalNumber(spacing_, platform::format_trimmed(model_.spacing(), 2));
  showLocalNumber(offset_, platform::format_trimmed(model_.offset(), 2));
}

}  // namespace brenlow

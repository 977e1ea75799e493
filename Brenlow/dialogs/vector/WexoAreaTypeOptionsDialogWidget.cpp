/*
 * Lets the user edit the size, inset spacing, vertical alignment and first baseline of area type,
 * with model_ holding the values while the dialog is open. Text typed in a field reaches the model
 * through commit(), and show_values() then writes the model's lengths back into the fields, since
 * one entry can alter others when the insets are linked. fields_ maps a length to its line edit
 * and is filled by make_field() while the rows are built. The compact form has fewer rows, so what
 * belongs to the missing ones needs a check before use.
 */
#include "Brenlow/dialogs/vector/WexoAreaTypeOptionsDialogWidget.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string>

#include "Brenlow/dialogs/vector/type_dialog_fields.h"
#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

using AreaLength = WexoAreaTypeOptionsDialog::Length;

QLabel* area_label(const char* text, int width) {
  auto* label = new QLabel(localizedQText(text));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setFixedWidth(width);
  return label;
}

// Passes pointer and size, since a string_view need not end in a null byte. A width of 0 leaves
// the label at its natural size.
QLabel* area_unit_label(std::string_view unit, int width = 0) {
  auto* label = new QLabel(QString::fromUtf8(unit.data(), static_cast<int>(unit.size())));
  label->setForegroundRole(QPalette::PlaceholderText);
  if (width > 0) label->setFixedWidth(width);
  return label;
}

// The rows come in without a parent; adding them to the layout of box makes box their parent and
// owner.
QWidget* area_section(const char* heading, std::initializer_list<QWidget*> rows) {
  auto* box = new QWidget();
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* title = new QLabel(localizedQText(heading));
  QFont semibold = title->font();
  semibold.setWeight(QFont::DemiBold);
  title->setFont(semibold);
  column->addWidget(title);
  for (QWidget* row : rows) column->addWidget(row);
  return box;
}

QWidget* area_divider() {
  auto* line = new QFrame();
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// Shows translated titles but keeps the untranslated value as item data, which is what the
// handlers pass to the model. If the current value is not among the choices, findData() gives -1,
// raised to 0 so that the first choice is selected.
QComboBox* area_choice_menu(const char* name, std::span<const WexoAreaTypeOptionsDialog::Choice> choices,
                       const std::string& current) {
  auto* menu = new QComboBox();
  menu->setObjectName(name);
  menu->setFixedWidth(140);
  for (const WexoAreaTypeOptionsDialog::Choice& c : choices) {
    menu->addItem(localizedQText(std::string(c.title)), QString::fromUtf8(c.value.data(), static_cast<int>(c.value.size())));
  }
  menu->setCurrentIndex(std::max(0, menu->findData(QString::fromStdString(current))));
  return menu;
}

}  // namespace

WexoAreaTypeOptionsDialogWidget::WexoAreaTypeOptionsDialogWidget(bool compact, std::function<void()> onCancel,
                                                                 WexoAreaTypeOptionsDialog::OK onOK,
                                                                 const WexoAreaTypeOptionsValues& values,
                                                                 utilities::WexoSetupUnits unit, QWidget* parent)
    : QWidget(parent), model_(compact, std::move(onCancel), std::move(onOK), values, unit) {
  const std::string_view abbreviation = model_.unitAbbreviation();
  WexoVectorDialogParts parts;
  parts.heading = model_.title();
  parts.width = 460;

  // The compact form leaves out this row and, further down, the first baseline, so fields_ then
  // has no entry for width, height or fixedMin.
  if (!compact) {
    parts.rows.push_back(makeVectorPlainRow({area_label("Width:", 96), make_field(AreaLength::width, "wexo.areatype.width", 70),
                                 area_unit_label(abbreviation), area_label("Height:", 56),
                                 make_field(AreaLength::height, "wexo.areatype.height", 70), area_unit_label(abbreviation)}));
    parts.rows.push_back(area_divider());
  }

  // Fixed widths for label, field and unit make the two rows of a column line up.
  const auto inset_row = [&](const char* label, AreaLength length, const char* name) {
    return makeVectorPlainRow({area_label(label, 60), make_field(length, name, 64), area_unit_label(abbreviation, 22)}, 6);
  };
  const auto inset_column = [](QWidget* first, QWidget* second) {
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(first, 0, Qt::AlignRight);
    layout->addWidget(second, 0, Qt::AlignRight);
    return column;
  };
  QWidget* top_bottom = inset_column(inset_row("Top:", AreaLength::insetTop, "wexo.areatype.top"),
                                     inset_row("Bottom:", AreaLength::insetBottom, "wexo.areatype.bottom"));
  link_ = new QToolButton();
  link_->setObjectName("wexo.areatype.link");
  link_->setAutoRaise(true);
  link_->setAccessibleName(localizedQText("Link inset values"));
  connect(link_, &QToolButton::clicked, this, [this] {
    // Takes over typed text first: a tool button does not take the focus on a click, so the field
    // being edited may not have reported its end, and show_values() would overwrite it. Committing
    // before toggleLink() applies the text under the old link state.
    for (AreaLength l : {AreaLength::insetTop, AreaLength::insetRight, AreaLength::insetBottom, AreaLength::insetLeft}) commit(l);
    model_.toggleLink();
    show_values();
  });
  QWidget* left_right = inset_column(inset_row("Left:", AreaLength::insetLeft, "wexo.areatype.left"),
                                     inset_row("Right:", AreaLength::insetRight, "wexo.areatype.right"));
  parts.rows.push_back(area_section("Inset Spacing", {makeVectorPlainRow({top_bottom, link_, left_right}, 10)}));
  parts.rows.push_back(area_divider());

  QComboBox* valign = area_choice_menu("wexo.areatype.valign", WexoAreaTypeOptionsDialog::verticalAlignments(),
                                  model_.vAlign());
  // Connected after the menu has selected its starting row, so only later changes reach the model.
  connect(valign, &QComboBox::currentIndexChanged, this,
          [this, valign] { model_.setVAlign(valign->currentData().toString().toStdString()); });
  auto* limit_field = new QLineEdit(localNumberText("0"));
  limit_field->setFixedWidth(56);
  limit_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  limit_field->setEnabled(false);
  auto* limit_label = area_unit_label("");
  limit_label->setText(localizedQText("Paragraph Spacing Limit:"));
  QWidget* limit_row = makeVectorPlainRow({limit_label, limit_field, area_unit_label(abbreviation)});
  limit_row->setToolTip(localizedQText("Not implemented: Justify spreads the free space evenly across the lines."));
  parts.rows.push_back(area_section("Vertical Justification", {makeVectorPlainRow({area_label("Align:", 96), valign}), limit_row}));

  if (!compact) {
    mode_ = area_choice_menu("wexo.areatype.firstbaseline", WexoAreaTypeOptionsDialog::firstBaselines(), model_.mode());
    min_label_ = new QLabel(localizedQText("Min:"));
    // The mode decides whether the minimum can be edited, so show_values() follows to update that
    // field and its label.
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
      model_.setMode(mode_->currentData().toString().toStdString());
      show_values();
    });
    parts.rows.push_back(makeVectorPlainRow({area_label("First Baseline:", 96), mode_, min_label_,
                                 make_field(AreaLength::fixedMin, "wexo.areatype.min", 56), area_unit_label(abbreviation)}));
  }

  parts.onCancel = [this] { model_.cancel(); };
  // Commits the fields before ok(), so that a number typed last counts even if its field has not
  // yet reported the end of editing.
  parts.onOK = [this] {
    for (const auto& entry : fields_) commit(entry.first);
    model_.ok();
  };
  fillWithVectorDialogFrame(this, parts);
  // Needs link_ and the fields to exist; it gives them their first contents.
  show_values();
}

// Creates the line edit for one length and registers it under that key; a second field for the
// same length would replace the first in fields_. When editing ends, by Return or loss of focus,
// the text is committed and all fields are shown anew.
QLineEdit* WexoAreaTypeOptionsDialogWidget::make_field(AreaLength length, const char* name, int width) {
  auto* field = new QLineEdit();
  field->setObjectName(name);
  field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  field->setFixedWidth(width);
  connect(field, &QLineEdit::editingFinished, this, [this, length] {
    commit(length);
    show_values();
  });
  fields_[length] = field;
  return field;
}

// The length must have a field, since at() throws for a missing key; the callers pass insets,
// which both forms have, or a length already registered. With 12.3456 stored and 12.35 shown, an
// untouched field returns early and 12.3456 stays.
void WexoAreaTypeOptionsDialogWidget::commit(AreaLength length) {
  QLineEdit* field = fields_.at(length);
  // Only typing changes a length: a field showing the stored value rounded
  // to two digits must not write the rounding back.
  if (!field->isModified()) return;
  // Cleared before parsing, so the same text is not written twice, at the end of editing and again
  // on OK. Text that cannot be read as a number leaves the model as it was, and the next
  // show_values() puts the stored value back.
  field->setModified(false);
  if (std::optional<double> typed = readLocalNumber(field->text())) model_.setTyped(length, *typed);
}

void WexoAreaTypeOptionsDialogWidget::show_values() {
  for (const auto& [length, field] : fields_) showLocalNumber(field, model_.fieldText(length));
  const bool linked = model_.insetChained();
  link_->setIcon(freedesktop_icon(linked ? "insert-link" : "list-add"));
  link_->setText(linked ? QStringLiteral("🔗") : QStringLiteral("+"));
  // Must come after setIcon(). The text is set in both states as a fallback: if no icon was found,
  // the button shows the sign instead.
  link_->setToolButtonStyle(link_->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  link_->setForegroundRole(linked ? QPalette::Highlight : QPalette::PlaceholderText);
  link_->setToolTip(localizedQText(linked ? "Insets are linked — typing one sets all four" : "Insets are independent"));
  // In the compact form mode_ is null and fixedMin has no field, so at() would throw there.
  if (mode_) {
    const bool fixed = model_.minimumEnabled();
    fields_.at(AreaLength::fixedMin)->setEnabled(fixed);
    min_label_->setForegroundRole(fixed ? QPalette::WindowText : QPalette::PlaceholderText);
  }
}

}  // namespace brenlow

/*
 * Builds the widgets of five small path dialogs and wires the controls of each to its model. The
 * constructors follow one order: lay out a column, fill the controls from the model, then connect
 * the signals that write edits back, so the filling itself never reaches the setters. Field text
 * is passed on unparsed, and buttons and Return call the model's cancel, commit or none; no window
 * is closed here. The lambdas hold the model as a raw pointer, which stays valid because the
 * widget's model_ shares ownership of it.
 */
#include "Brenlow/dialogs/WexoPathDialogWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "Brenlow/dialogs/kit/dialog_styles.h"

namespace brenlow {

namespace {

// Installs the column as the widget's layout straight away. Controls created without a parent
// therefore become children of the widget, and are deleted with it, as soon as they are added.
QVBoxLayout* path_dialog_stack(QWidget* widget, int width) {
  auto* stack = new QVBoxLayout(widget);
  stack->setSpacing(10);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  widget->setFixedWidth(width);
  return stack;
}

// Label (right-aligned, `label_width` wide), control, then the unit.
void path_dialog_row(QVBoxLayout* stack, const char* label, int label_width, QWidget* control,
                     const char* unit = nullptr) {
  // The fixed caption width lines up the controls of successive rows, as with the 70 passed for
  // both rows of the clipping dialog. The trailing stretch takes the spare width, which keeps the
  // control and its unit next to the caption.
  auto* row = new QHBoxLayout();
  auto* caption = new QLabel(QObject::tr(label));
  caption->setFixedWidth(label_width);
  caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(caption);
  row->addWidget(control);
  if (unit) row->addWidget(new QLabel(QObject::tr(unit)));
  row->addStretch(1);
  stack->addLayout(row);
}

// The text is set before keep_text connects to the field, so the starting value is not reported as
// an edit.
QLineEdit* path_dialog_field(const std::string& text, int width = 60) {
  auto* field = new QLineEdit(QString::fromStdString(text));
  field->setFixedWidth(width);
  return field;
}

// The colour comes from the palette's placeholder role, so the note follows the theme. Wrapping
// keeps a long note inside the dialog's fixed width.
QLabel* path_dialog_note(const char* text) {
  auto* label = new QLabel(QObject::tr(text));
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSizeF(10);
  label->setFont(font);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// Cancel (Escape) and OK (Return) at the right; `none`, when given, first.
QPushButton* path_dialog_buttons(QWidget* owner, QVBoxLayout* stack, const std::function<void()>& cancel,
                                 const std::function<void()>& ok, QPushButton* none = nullptr) {
  return cancelOkRow(owner, stack, cancel, ok, none);
}

// Passes the whole text to `set` after each change, including changes made by code, because it
// listens to textChanged and not textEdited. `owner` is the connection's context, so the calls
// stop once either the field or the owner is destroyed.
void keep_text(QLineEdit* field, QWidget* owner, const std::function<void(std::string)>& set) {
  QObject::connect(field, &QLineEdit::textChanged, owner, [set](const QString& text) { set(text.toStdString()); });
}

}  // namespace

WexoPathMakeSelectionDialogWidget::WexoPathMakeSelectionDialogWidget(
    std::shared_ptr<WexoPathMakeSelectionDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* stack = path_dialog_stack(this, 300);
  WexoPathMakeSelectionDialog* m = model_.get();
  feather_ = path_dialog_field(m->featherText());
  path_dialog_row(stack, "Feather Radius:", 110, feather_, "pixels");
  anti_alias_ = new QCheckBox(tr("Anti-aliased"));
  anti_alias_->setChecked(m->antiAlias());
  stack->addWidget(anti_alias_);
  auto* line = new QFrame();
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  stack->addWidget(line);
  auto* heading = new QLabel(tr("Operation"));
  QFont font = heading->font();
  font.setPointSizeF(11);
  font.setWeight(QFont::DemiBold);
  heading->setFont(font);
  stack->addWidget(heading);
  auto* group = new QButtonGroup(this);
  // The group id of each radio button is the numeric value of its combine option, so an id can go
  // straight to setOperation. The values must not be -1, which QButtonGroup takes as a request to
  // assign an id of its own. If the model's operation matches no option, all buttons start
  // unchecked.
  for (const auto& [combine, label] : pathCombineOptions()) {
    auto* choice = new QRadioButton(tr(label.c_str()));
    const auto index = static_cast<std::int64_t>(combine);
    choice->setChecked(index == m->operation());
    group->addButton(choice, static_cast<int>(index));
    stack->addWidget(choice);
    operations_.push_back(choice);
  }
  ok_ = path_dialog_buttons(this, stack, [m] { m->cancel(); }, [m] { m->commit(); });
  keep_text(feather_, this, [m](std::string t) { m->setFeatherText(std::move(t)); });
  connect(anti_alias_, &QCheckBox::toggled, this, [m](bool on) { m->setAntiAlias(on); });
  // One change is reported twice: going from id 0 to id 2 gives 0 off and 2 on. Only the "on"
  // report is stored, so the order of the two does not matter.
  connect(group, &QButtonGroup::idToggled, this, [m](int id, bool on) {
    if (on) m->setOperation(id);
  });
  connect(feather_, &QLineEdit::returnPressed, this, [m] { m->commit(); });
}

WexoPathToleranceDialogWidget::WexoPathToleranceDialogWidget(std::shared_ptr<WexoPathToleranceDialog> model,
                                                             QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* stack = path_dialog_stack(this, 300);
  WexoPathToleranceDialog* m = model_.get();
  tolerance_ = path_dialog_field(m->toleranceText());
  path_dialog_row(stack, "Tolerance:", 80, tolerance_, "pixels");
  stack->addWidget(path_dialog_note("0.5 follows the selection closely; 10 gives a much simpler path."));
  ok_ = path_dialog_buttons(this, stack, [m] { m->cancel(); }, [m] { m->commit(); });
  keep_text(tolerance_, this, [m](std::string t) { m->setToleranceText(std::move(t)); });
  connect(tolerance_, &QLineEdit::returnPressed, this, [m] { m->commit(); });
  // Selects the starting value so that the first key typed replaces it.
  tolerance_->selectAll();
}

WexoPathStrokeDialogWidget::WexoPathStrokeDialogWidget(std::shared_ptr<WexoPathStrokeDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* stack = path_dialog_stack(this, 280);
  WexoPathStrokeDialog* m = model_.get();
  width_ = path_dialog_field(m->widthText());
  path_dialog_row(stack, "Brush width:", 90, width_, "pixels");
  ok_ = path_dialog_buttons(this, stack, [m] { m->cancel(); }, [m] { m->commit(); });
  keep_text(width_, this, [m](std::string t) { m->setWidthText(std::move(t)); });
  connect(width_, &QLineEdit::returnPressed, this, [m] { m->commit(); });
  width_->selectAll();
}

// Unlike the tolerance and stroke dialogs, this one keeps the OK button in step with the model
// while the user types.
WexoPathNameDialogWidget::WexoPathNameDialogWidget(std::shared_ptr<WexoPathNameDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* stack = path_dialog_stack(this, 280);
  WexoPathNameDialog* m = model_.get();
  name_ = path_dialog_field(m->name(), 160);
  path_dialog_row(stack, "Name:", 60, name_);
  ok_ = path_dialog_buttons(this, stack, [m] { m->cancel(); }, [m] { m->commit(); });
  // The model must take the new name before okEnabled() is asked, or OK would reflect the previous
  // text. `this` is captured because ok_ is read when the text changes.
  keep_text(name_, this, [this, m](std::string t) {
    m->setName(std::move(t));
    ok_->setEnabled(m->okEnabled());
  });
  connect(name_, &QLineEdit::returnPressed, this, [m] { m->commit(); });
  // The starting text raised no textChanged, so the button's first state has to be set by hand.
  ok_->setEnabled(m->okEnabled());
  name_->selectAll();
}

WexoPathClippingDialogWidget::WexoPathClippingDialogWidget(std::shared_ptr<WexoPathClippingDialog> model,
                                                           QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* stack = path_dialog_stack(this, 320);
  WexoPathClippingDialog* m = model_.get();
  path_ = new QComboBox();
  path_->setFixedWidth(150);
  // The item just added is at count() - 1. With names A, B, C and the model on B, the match comes
  // when the count is 2, so index 1 is made current. If a name occurs twice, the last match is
  // shown.
  for (const std::string& name : m->names()) {
    path_->addItem(QString::fromStdString(name));
    if (name == m->name()) path_->setCurrentIndex(path_->count() - 1);
  }
  path_dialog_row(stack, "Path:", 70, path_);
  flatness_ = path_dialog_field(m->flatnessText());
  path_dialog_row(stack, "Flatness:", 70, flatness_, "device pixels");
  stack->addWidget(path_dialog_note("Leave the flatness empty to use the printer's default."));
  none_ = new QPushButton(tr("None"));
  ok_ = path_dialog_buttons(this, stack, [m] { m->cancel(); }, [m] { m->commit(); }, none_);
  connect(none_, &QPushButton::clicked, this, [m] { m->none(); });
  // Connected after the loop above; otherwise adding the first item, which makes it current, would
  // already overwrite the model's name.
  connect(path_, &QComboBox::currentTextChanged, this, [this, m](const QString& text) {
    m->setName(text.toStdString());
    ok_->setEnabled(m->okEnabled());
  });
  keep_text(flatness_, this, [m](std::string t) { m->setFlatnessText(std::move(t)); });
  // Return in the field does not pass through the OK button, so a disabled button would not stop
  // it; the model is asked directly.
  connect(flatness_, &QLineEdit::returnPressed, this, [m] {
    if (m->okEnabled()) m->commit();
  });
  ok_->setEnabled(m->okEnabled());
}

}  // namespace brenlow

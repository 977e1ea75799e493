/*
 * Builds the Fill, Stroke and Path Fill forms from one set of helpers and ties each to its own
 * model. Controls are first filled from the model and only then connected, so building a form does
 * not write to the model. After that a change goes to the model at once, and typed numbers pass
 * through it and come back filtered. OK and Return both end in the form's commit, which hands over
 * the field texts once more and gives the model an alert function to call when a number is not
 * acceptable. Cancel goes straight to the model.
 */
#include "Brenlow/dialogs/WexoFillStrokeDialogWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "Brenlow/dialogs/kit/dialog_styles.h"

namespace brenlow {

namespace {

// The common frame of the three forms. The width is fixed at 320, so a wrapped note changes only
// the height of a form.
QVBoxLayout* fill_stroke_stack(QWidget* widget) {
  auto* stack = new QVBoxLayout(widget);
  stack->setSpacing(14);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  widget->setFixedWidth(320);
  return stack;
}

QLabel* fill_stroke_heading(const char* text) {
  auto* label = new QLabel(QObject::tr(text));
  QFont font = label->font();
  font.setPointSizeF(11);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  // A palette role instead of a fixed colour lets the dimmed text follow a light or dark
  // appearance.
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QLabel* fill_stroke_caption(const char* text) {
  auto* label = new QLabel(QObject::tr(text));
  // One width for the captions lines up the controls of successive rows.
  label->setFixedWidth(70);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

QFrame* fill_stroke_divider() {
  auto* line = new QFrame();
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QLabel* fill_stroke_note(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  QFont small = label->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  label->setFont(small);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// Each entry carries its value as a qlonglong in the item data, and the handlers cast
// `currentData` back to the enum, so the order of the options is free. If no option equals
// `current`, the first entry stays selected, as QComboBox selects it when it is added to an empty
// box.
template <typename Value>
QComboBox* fill_stroke_popup(const std::vector<std::pair<Value, std::string>>& options, Value current,
                             const char* id) {
  auto* box = new QComboBox();
  box->setFixedWidth(180);
  box->setObjectName(id);
  box->setAccessibleName(id);
  for (const auto& [value, label] : options) {
    box->addItem(QObject::tr(label.c_str()), static_cast<qlonglong>(value));
    if (value == current) box->setCurrentIndex(box->count() - 1);
  }
  return box;
}

// The items are the caption at 0, the control at 1 and the stretch at 2; `fill_stroke_field`
// relies on these positions.
QHBoxLayout* fill_stroke_row(QWidget* caption, QWidget* control) {
  auto* row = new QHBoxLayout();
  row->addWidget(caption);
  row->addWidget(control);
  row->addStretch(1);
  return row;
}

// A labelled number field: 60 wide, right-aligned, its text kept to three
// numeric characters by `filter`.
QLineEdit* fill_stroke_field(QVBoxLayout* stack, const char* label, const char* unit, const std::string& text,
                             const char* id) {
  auto* field = new QLineEdit(QString::fromStdString(text));
  field->setObjectName(id);
  field->setAccessibleName(id);
  field->setFixedWidth(60);
  field->setAlignment(Qt::AlignRight);
  auto* row = fill_stroke_row(fill_stroke_caption(label), field);
  // Index 2 puts the unit right after the field and pushes the stretch to 3. Appended instead, it
  // would land at the far right of the row.
  row->insertWidget(2, new QLabel(QObject::tr(unit)));
  stack->addLayout(row);
  return field;
}

// Returns the OK button so that a form can enable and disable it; the Cancel button comes back
// through the last argument just to be given the same minimum width.
QPushButton* fill_stroke_buttons(QWidget* owner, QVBoxLayout* stack, const char* ok_id,
                                 const std::function<void()>& cancel, const std::function<void()>& ok) {
  QPushButton* cancel_button = nullptr;
  QPushButton* ok_button = cancelOkRow(owner, stack, cancel, ok, nullptr, &cancel_button);
  cancel_button->setMinimumWidth(68);
  ok_button->setMinimumWidth(68);
  ok_button->setObjectName(ok_id);
  ok_button->setAccessibleName(ok_id);
  return ok_button;
}

// Keeps the field's text filtered by `set` and read back from the model.
void bind_filtered(QLineEdit* field, QWidget* owner, const std::function<void(const std::string&)>& set,
                   const std::function<std::string()>& get) {
  // `set` and `get` are copied into the handler, as it outlives this call. `textEdited` is not
  // emitted by setText, so writing the kept text back does not run the handler again.
  QObject::connect(field, &QLineEdit::textEdited, owner, [field, set, get](const QString& text) {
    set(text.toStdString());
    const QString kept = QString::fromStdString(get());
    // The text is replaced only when the model kept something else, because setText moves the
    // cursor to the end. If the model keeps 100 of a typed 1000, the field returns to 100; an
    // accepted edit in the middle leaves the cursor alone.
    if (kept != field->text()) field->setText(kept);
  });
}

// The alert asking for a number; afterwards the field at fault, when there
// is one, takes the focus with its text selected.
WexoNumberAlert number_alert(QWidget* owner, std::vector<QLineEdit*> fields) {
  // The returned function holds its own copy of the field list. The model names a field by its
  // position in that list, so the order given in each commit matters.
  return [owner, fields](const std::string& message, int field) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(message), QString::fromStdString(message),
                    QMessageBox::Ok, owner);
    // Blocks in a nested event loop until the alert is dismissed; the field is dealt with only
    // afterwards.
    box.exec();
    // A negative index, or one past the list, means no field to go back to: the message is shown
    // and the focus is left as it is.
    if (field < 0 || field >= static_cast<int>(fields.size())) return;
    QLineEdit* target = fields[static_cast<std::size_t>(field)];
    // Put off to the next turn of the event loop, so that the closing alert does not take the
    // focus back. With the field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, target, [target] {
      if (QWidget* w = target->window()) {
        w->raise();
        w->activateWindow();
      }
      target->setFocus(Qt::OtherFocusReason);
      target->selectAll();
    });
  };
}

}  // namespace

// Fills the controls, connects them and then lets refresh settle the note and the OK button, which
// depend on the model.
WexoFillDialogWidget::WexoFillDialogWidget(std::shared_ptr<WexoFillDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* stack = fill_stroke_stack(this);
  const WexoFillDialogValues& v = model_->values();
  stack->addWidget(fill_stroke_heading("Contents"));
  use_ = fill_stroke_popup(fillUseOptions(), v.use, "wexo.fill.use");
  stack->addLayout(fill_stroke_row(fill_stroke_caption("Use:"), use_));
  // Left empty here; refresh gives it its text and decides whether it shows.
  note_ = fill_stroke_note({});
  stack->addWidget(note_);
  stack->addWidget(fill_stroke_divider());
  stack->addWidget(fill_stroke_heading("Blending"));
  mode_ = fill_stroke_popup(fillModeOptions(), v.mode, "wexo.fill.mode");
  stack->addLayout(fill_stroke_row(fill_stroke_caption("Mode:"), mode_));
  opacity_ = fill_stroke_field(stack, "Opacity:", "%", model_->opacityText(), "wexo.fill.opacity");
  preserve_ = new QCheckBox(tr("Preserve Transparency"));
  preserve_->setObjectName("wexo.fill.preserve");
  preserve_->setChecked(v.preserveTransparency);
  stack->addWidget(preserve_);
  // A plain pointer is enough for the handlers, since `model_` holds the model as long as the
  // widget lives.
  WexoFillDialog* m = model_.get();
  ok_ = fill_stroke_buttons(this, stack, "wexo.fill.ok", [m] { m->cancel(); }, [this] { commit(); });

  // The chosen use can change both the note and whether OK is allowed, so this handler refreshes
  // the form; the mode and transparency handlers only pass their value on.
  connect(use_, &QComboBox::currentIndexChanged, this, [this, m](int) {
    m->setUse(static_cast<WexoDivuzFillUse>(use_->currentData().toLongLong()));
    refresh();
  });
  connect(mode_, &QComboBox::currentIndexChanged, this,
          [this, m](int) { m->setMode(static_cast<WexoDivuzFillMode>(mode_->currentData().toLongLong())); });
  connect(preserve_, &QCheckBox::toggled, this, [m](bool on) { m->setPreserveTransparency(on); });
  bind_filtered(opacity_, this, [m](const std::string& t) { m->setOpacityText(t); },
                [m] { return m->opacityText(); });
  connect(opacity_, &QLineEdit::returnPressed, this, [this] { commit(); });
  refresh();
  // Selected so that the first typing replaces the old number.
  opacity_->selectAll();
}

// Brings the note, the OK button and the height in line with the model after a change of use.
void WexoFillDialogWidget::refresh() {
  const std::optional<std::string> text = model_->note();
  note_->setVisible(text.has_value());
  note_->setText(text ? QString::fromStdString(*text) : QString());
  ok_->setEnabled(model_->okEnabled());
  // Showing or hiding the note changes the height needed, while the width stays at 320.
  adjustSize();
}

void WexoFillDialogWidget::commit() {
  // Typing still in the field counts.
  model_->setOpacityText(opacity_->text().toStdString());
  // The opacity field is the only one listed, so it is index 0 for the alert.
  model_->commit(number_alert(this, {opacity_}));
}

// Works like the fill form, but has two number fields and a set of radio buttons, and no state
// that has to be refreshed later.
WexoStrokeDialogWidget::WexoStrokeDialogWidget(std::shared_ptr<WexoStrokeDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* stack = fill_stroke_stack(this);
  const WexoStrokeDialogValues& v = model_->values();
  WexoStrokeDialog* m = model_.get();
  stack->addWidget(fill_stroke_heading("Stroke"));
  width_ = fill_stroke_field(stack, "Width:", "pixels", model_->widthText(), "wexo.stroke.width");
  auto* location_row = new QHBoxLayout();
  auto* location_caption = fill_stroke_caption("Location:");
  // The caption stands beside a column of several buttons, so it is aligned with the first of them
  // and not with the middle.
  location_caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
  location_row->addWidget(location_caption, 0, Qt::AlignTop);
  auto* choices = new QVBoxLayout();
  choices->setSpacing(4);
  for (const auto& [location, name] : strokeLocationOptions()) {
    auto* choice = new QRadioButton(QString::fromStdString(name));
    // The name in lower case ends the identifier: Inside would give "wexo.stroke.location.inside".
    // Renaming an option therefore changes the identifier too.
    const std::string id = "wexo.stroke.location." + QString::fromStdString(name).toLower().toStdString();
    choice->setObjectName(QString::fromStdString(id));
    choice->setChecked(location == v.location);
    // A plain copy for the handler, as a C++17 lambda cannot capture a structured binding.
    const WexoDivuzStrokeLocation value = location;
    // A change of choice toggles two buttons, one off and one on; only the one turned on writes
    // its location.
    connect(choice, &QRadioButton::toggled, this, [m, value](bool on) {
      if (on) m->setLocation(value);
    });
    choices->addWidget(choice);
    locations_.push_back(choice);
  }
  location_row->addLayout(choices);
  location_row->addStretch(1);
  // Joining the stack gives the buttons this widget as their common parent, and Qt treats radio
  // buttons with one parent as an exclusive group.
  stack->addLayout(location_row);
  stack->addWidget(fill_stroke_divider());
  stack->addWidget(fill_stroke_heading("Blending"));
  mode_ = fill_stroke_popup(fillModeOptions(), v.mode, "wexo.stroke.mode");
  stack->addLayout(fill_stroke_row(fill_stroke_caption("Mode:"), mode_));
  opacity_ = fill_stroke_field(stack, "Opacity:", "%", model_->opacityText(), "wexo.stroke.opacity");
  stack->addWidget(fill_stroke_note(tr("The stroke uses the foreground colour of the toolbox.")));
  // The returned OK button is not kept, because this form does not switch it on or off.
  fill_stroke_buttons(this, stack, "wexo.stroke.ok", [m] { m->cancel(); }, [this] { commit(); });

  connect(mode_, &QComboBox::currentIndexChanged, this,
          [this, m](int) { m->setMode(static_cast<WexoDivuzFillMode>(mode_->currentData().toLongLong())); });
  bind_filtered(width_, this, [m](const std::string& t) { m->setWidthText(t); }, [m] { return m->widthText(); });
  bind_filtered(opacity_, this, [m](const std::string& t) { m->setOpacityText(t); },
                [m] { return m->opacityText(); });
  connect(width_, &QLineEdit::returnPressed, this, [this] { commit(); });
  connect(opacity_, &QLineEdit::returnPressed, this, [this] { commit(); });
  width_->selectAll();
}

// Hands over both texts before the model is asked to commit, so it judges what the fields show
// now. For the alert, index 0 is the width and 1 the opacity.
void WexoStrokeDialogWidget::commit() {
  model_->setWidthText(width_->text().toStdString());
  model_->setOpacityText(opacity_->text().toStdString());
  model_->commit(number_alert(this, {width_, opacity_}));
}

// Adds a pattern line and an anti-alias choice to the controls of the fill form.
WexoPathFillDialogWidget::WexoPathFillDialogWidget(std::shared_ptr<WexoPathFillDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  QVBoxLayout* stack = fill_stroke_stack(this);
  const WexoPathFillDialogValues& v = model_->values();
  WexoPathFillDialog* m = model_.get();
  stack->addWidget(fill_stroke_heading("Contents"));
  use_ = fill_stroke_popup(pathFillUseOptions(), v.use, "wexo.pathfill.use");
  stack->addLayout(fill_stroke_row(fill_stroke_caption("Use:"), use_));
  // Read once while the form is built; choosing another use does not change this line.
  const std::optional<std::string> line = model_->patternLine();
  pattern_ = fill_stroke_note(line ? QString::fromStdString(*line) : QString());
  // The name is given only when there is a pattern, so looking the label up by it finds nothing
  // otherwise.
  if (model_->hasPattern()) pattern_->setObjectName("wexo.pathfill.patternName");
  pattern_->setVisible(line.has_value());
  stack->addWidget(pattern_);
  stack->addWidget(fill_stroke_divider());
  stack->addWidget(fill_stroke_heading("Blending"));
  mode_ = fill_stroke_popup(fillModeOptions(), v.mode, "wexo.pathfill.mode");
  stack->addLayout(fill_stroke_row(fill_stroke_caption("Mode:"), mode_));
  opacity_ = fill_stroke_field(stack, "Opacity:", "%", model_->opacityText(), "wexo.pathfill.opacity");
  preserve_ = new QCheckBox(tr("Preserve Transparency"));
  preserve_->setObjectName("wexo.pathfill.preserve");
  preserve_->setChecked(v.preserveTransparency);
  stack->addWidget(preserve_);
  stack->addWidget(fill_stroke_divider());
  stack->addWidget(fill_stroke_heading("Rendering"));
  anti_alias_ = new QCheckBox(tr("Anti-aliased"));
  anti_alias_->setObjectName("wexo.pathfill.antiAlias");
  anti_alias_->setChecked(v.antiAlias);
  stack->addWidget(anti_alias_);
  ok_ = fill_stroke_buttons(this, stack, "wexo.pathfill.ok", [m] { m->cancel(); }, [this] { commit(); });

  // Here a change of use affects only the OK button, so there is no refresh method; the same check
  // runs once more at the end of the constructor for the initial use.
  connect(use_, &QComboBox::currentIndexChanged, this, [this, m](int) {
    m->setUse(static_cast<WexoDivuzFillUse>(use_->currentData().toLongLong()));
    ok_->setEnabled(m->okEnabled());
  });
  connect(mode_, &QComboBox::currentIndexChanged, this,
          [this, m](int) { m->setMode(static_cast<WexoDivuzFillMode>(mode_->currentData().toLongLong())); });
  connect(preserve_, &QCheckBox::toggled, this, [m](bool on) { m->setPreserveTransparency(on); });
  connect(anti_alias_, &QCheckBox::toggled, this, [m](bool on) { m->setAntiAlias(on); });
  bind_filtered(opacity_, this, [m](const std::string& t) { m->setOpacityText(t); },
                [m] { return m->opacityText(); });
  connect(opacity_, &QLineEdit::returnPressed, this, [this] { commit(); });
  ok_->setEnabled(m->okEnabled());
  opacity_->selectAll();
}

// Hands the shown opacity to the model first, then commits; a rejected number can send the focus
// back to that field as index 0.
void WexoPathFillDialogWidget::commit() {
  model_->setOpacityText(opacity_->text().toStdString());
  model_->commit(number_alert(this, {opacity_}));
}

}  // namespace brenlow

/*
 * Connects a shared number-box model to a line edit, a unit label and two stepper buttons, and
 * adds a labelled row around one such box. Typing, steps, commits, reverts and focus changes are
 * passed to the model, whose observer runs show_model() to bring the widgets back in line with it.
 * Submitting also hands the focus to the canvas through a callback shared by the whole process.
 */
#include "Brenlow/controls/WexoNumberBoxWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/controls/WexoNumericFieldEditing+Monitors.h"
#include "Brenlow/controls/WexoNumericFieldMarkerView.h"
#include "Brenlow/controls/a11y_tag.h"
#include "Brenlow/controls/control_size.h"
#include "Brenlow/controls/numeric_field_parts.h"
#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {

namespace {

// Set while a document controller lives.
std::function<void()>& canvas_focuser() {
  // One slot serves each box in the process. The reference lets the same function read and replace
  // it.
  static std::function<void()> focuser;
  return focuser;
}

QToolButton* stepper_button(Qt::ArrowType arrow, const char* tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRaise(true);
  button->setFixedSize(11, 8);
  // Clicking a stepper leaves the focus in the text field, so a step does not trigger focusLost()
  // during an edit.
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolTip(QString::fromUtf8(tip));
  return button;
}

WexoStepModifiers step_modifiers(Qt::KeyboardModifiers mods) {
  return {mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::AltModifier)};
}

}  // namespace

WexoNumberBoxWidget::WexoNumberBoxWidget(WexoNumberBox::Config config, QWidget* parent)
    : WexoNumberBoxWidget(std::move(config), utilities::CRPrefUIObj::shared(), parent) {}

WexoNumberBoxWidget::WexoNumberBoxWidget(WexoNumberBox::Config config, utilities::CRPrefUIObj& pref, QWidget* parent)
    : WexoNumberBoxWidget(std::make_shared<WexoNumberBox>(std::move(config), pref), parent) {}

// The other constructors end up here. The model is shared and may outlive the widget, so what the
// widget registers with it must cope with the widget being gone.
WexoNumberBoxWidget::WexoNumberBoxWidget(std::shared_ptr<WexoNumberBox> model, QWidget* parent)
    : QFrame(parent), model_(std::move(model)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(5, 2, 5, 2);
  row->setSpacing(2);

  // The marker is not added to the layout; place_marker() positions it.
  marker_ = new WexoNumericFieldMarkerView(this);
  field_ = new QLineEdit(this);
  field_->setFrame(false);
  field_->setPlaceholderText(QString());
  style_numeric_text_field(field_, this);
  row->addWidget(field_, 1);

  unit_ = new QLabel(this);
  set_design_font_size(unit_, 10);
  unit_->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(unit_);

  auto* stepper = new QVBoxLayout();
  stepper->setContentsMargins(0, 0, 0, 0);
  stepper->setSpacing(0);
  up_ = stepper_button(Qt::UpArrow, "Increase", this);
  down_ = stepper_button(Qt::DownArrow, "Decrease", this);
  stepper->addWidget(up_);
  stepper->addWidget(down_);
  row->addLayout(stepper);
  // The clicked signal carries no modifiers, so they are read from the application at that moment.
  QObject::connect(up_, &QToolButton::clicked, this,
                   [this] { model_->step(step_modifiers(QApplication::keyboardModifiers()), +1); });
  QObject::connect(down_, &QToolButton::clicked, this,
                   [this] { model_->step(step_modifiers(QApplication::keyboardModifiers()), -1); });

  // textEdited is not emitted for setText(), so the refresh in show_model() does not loop back
  // into the model.
  QObject::connect(field_, &QLineEdit::textEdited, this,
                   [this](const QString& text) { model_->set_text(text.toStdString()); });
  // The destructor does not reset this callback, so it holds a guarded pointer to the marker and
  // answers with no text once the marker is destroyed.
  model_->liveEditorText = [marker = QPointer<WexoNumericFieldMarkerView>(marker_)]() -> std::optional<std::string> {
    if (!marker) return std::nullopt;
    std::optional<QString> live = WexoNumericFieldEditing::liveEditorText(marker);
    if (!live) return std::nullopt;
    return live->toStdString();
  };
  observer_ = model_->add_observer([this] { show_model(); });
  show_model();
}

WexoNumberBoxWidget::~WexoNumberBoxWidget() {
  // A model that lives on would otherwise call show_model() on a destroyed widget.
  model_->remove_observer(observer_);
  // The field is deleted later, by the base class, when this class's part of the object is already
  // gone; its last events must not be filtered here.
  field_->removeEventFilter(this);
}

void WexoNumberBoxWidget::show_model() {
  // Called after every keystroke: only what changed reaches Qt.
  const WexoNumberBox::Config& config = model_->config();
  const QString text = QString::fromStdString(model_->text());
  // Setting even the same text would move the cursor to the end and clear the field's undo
  // history, disturbing the user's typing.
  if (field_->text() != text) field_->setText(text);
  const QString unit = QString::fromStdString(model_->displayUnit());
  if (unit_->text() != unit) unit_->setText(unit);
  // isVisibleTo() is used because isVisible() is false while the box itself is hidden. Equality
  // means a mismatch: a hidden label with the unit "px" compares false with false and is then
  // shown.
  if (unit_->isVisibleTo(this) == unit.isEmpty()) unit_->setVisible(!unit.isEmpty());
  // Both buttons are switched together, so checking one is enough.
  if (up_->isVisibleTo(this) != config.showsStepper) {
    up_->setVisible(config.showsStepper);
    down_->setVisible(config.showsStepper);
  }
  if (config.boxWidth) {
    // With a set width the box is fixed and the field stretches inside it. The second test catches
    // a maximum that already matches while the minimum does not.
    if (maximumWidth() != static_cast<int>(*config.boxWidth) || minimumWidth() != maximumWidth()) {
      setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
      setFixedWidth(static_cast<int>(*config.boxWidth));
      field_->setMinimumWidth(0);
      field_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
  } else if (field_->minimumWidth() != 48 || field_->maximumWidth() != 48) {
    // Without a set width the roles swap: the field is fixed at 48 and the box takes its width
    // from its contents.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    field_->setFixedWidth(48);
  }
  if (std::optional<WexoA11yTag> tag = model_->a11yTag().applied()) {
    if (objectName().toStdString() != tag->id || accessibleName().toStdString() != tag->label ||
        accessibleDescription().toStdString() != tag->value)
      apply_a11y_tag(this, *tag);
  }
  // The request can still be set on later refreshes; the focus test avoids asking again.
  if (model_->tabFocusRequested() && !field_->hasFocus()) field_->setFocus(Qt::TabFocusReason);
}

void WexoNumberBoxWidget::place_marker() {
  if (!marker_) return;
  // The marker copies the field's rectangle and goes below its siblings, so it does not cover the
  // text.
  marker_->setGeometry(field_->geometry());
  marker_->lower();
}

void WexoNumberBoxWidget::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  place_marker();
}

void WexoNumberBoxWidget::paintEvent(QPaintEvent*) {
  // The layout can move the field without resizing the box, for instance when the unit label
  // appears, so the marker is placed again here.
  place_marker();
  paint_numeric_field_box(this);
}

bool WexoNumberBoxWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_) return QFrame::eventFilter(watched, event);
  return numeric_field_event(
      event, {.step = [this](int direction,
                             Qt::KeyboardModifiers modifiers) { model_->step(step_modifiers(modifiers), direction); },
              .revert =
                  [this] {
                    // The model reverts first because clearFocus() sends a focus-out, which runs
                    // focusLost(); by then the edit is already undone.
                    model_->revert();
                    field_->clearFocus();
                  },
              .submit =
                  [this] {
                    // As with revert, the commit comes before the focus-out that clearFocus()
                    // causes.
                    model_->commit();
                    field_->clearFocus();
                    // The focus moves once the current event is finished. The context is the
                    // application and the target is static, so the call still happens if the box
                    // is destroyed in the meantime.
                    QTimer::singleShot(0, qApp, &WexoNumberBoxWidget::focusCanvas);
                  },
              .focus_in = [this] { model_->focusGained(); },
              .focus_out = [this] { model_->focusLost(); }});
}

void WexoNumberBoxWidget::focusCanvas() {
  // Calling an empty std::function would throw, so without a focuser nothing happens.
  if (canvas_focuser()) canvas_focuser()();
}

// Passing an empty function removes the current focuser.
void WexoNumberBoxWidget::setCanvasFocuser(std::function<void()> focuser) { canvas_focuser() = std::move(focuser); }

WexoPaletteFieldWidget::WexoPaletteFieldWidget(const WexoPaletteField::Config& config, utilities::CRPrefUIObj& pref,
                                               QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  auto* label = new QLabel(QString::fromStdString(config.label), this);
  set_design_font_size(label, 11);
  label->setForegroundRole(QPalette::PlaceholderText);
  // The fixed width and right alignment make the boxes of stacked rows start at the same x.
  label->setFixedWidth(18);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(label, 0, Qt::AlignVCenter);
  box_ = new WexoNumberBoxWidget(WexoPaletteField::box_config(config), pref, this);
  row->addWidget(box_, 0, Qt::AlignVCenter);
}

}  // namespace brenlow
